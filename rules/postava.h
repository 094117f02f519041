#pragma once

#include <string>

namespace rules {

// The character record: 36 texts, numbered 1..36 in declaration order.
struct Postava {
    std::string Jmeno, Povolani, Subpovolani, Zivoty, Magenergie,
        Sila, SilaBonus, Odolnost, OdolnostBonus, Obratnost, ObratnostBonus,
        Rasa, Uroven{"IIIIII"}, Inteligence, InteligenceBonus, Charisma, CharismaBonus,
        Pohyblivost, PohyblivostBonus, Velikost, Vyska, Vaha, Zkusenost, Penize,
        Nosnost, OC, PohyblivostMirne, PohyblivostMirneBonus,
        PohyblivostStredni, PohyblivostStredniBonus, PohyblivostVelke, PohyblivostVelkeBonus,
        PostrehObjektyNahodny, PostrehObjektyHledani, PostrehMechanNahodny, PostrehMechanHledani;

    static constexpr int fieldCount = 36;

    // Throws std::out_of_range outside 1..36.
    std::string& field(int number);
    const std::string& field(int number) const;

    bool operator==(const Postava&) const = default;
};

} // namespace rules
