#pragma once

// The Czech game terms the code keeps, for a reader new to the game:
//   Postava        the character, and the record of its sheet
//   Jméno          name
//   Rasa           race (Elf, Hobit, Kudůk, Kroll, Člověk = human, Barbar, Trpaslík = dwarf)
//   Povolání       profession (Válečník = warrior, Hraničář = ranger, Kouzelník = wizard,
//                  Alchymista = alchemist, Zloděj = thief)
//   Subpovolání    the sub-profession a sixth-level character chooses out of two
//   Úroveň         level; a character is made at the first or the sixth
//   Životy         hit points
//   Magenergie     magic energy, for the professions that cast
//   Síla, Odolnost, Obratnost, Inteligence, Charisma
//                  strength, constitution, dexterity, intelligence, charisma; each with a bonus
//   Pohyblivost    mobility, also under a light (mírné), medium (střední) and heavy (velké) load
//   Velikost       size class (A, B, C); Výška height in cm, Váha weight in kg
//   Zkušenost      experience points; Peníze money
//   Nosnost        carrying capacity, in mn
//   OČ             defence number (obranné číslo)
//   Postřeh        perception: noticing (náhodný) and searching (hledání), for objects
//                  (objekty) and mechanisms (mechanismy)

#include <string>

namespace rules {

// The character record: 36 texts, numbered 1..36 in declaration order.
struct Postava {
    std::string Jmeno, Povolani, Subpovolani, Zivoty, Magenergie, Sila, SilaBonus, Odolnost, OdolnostBonus, Obratnost,
        ObratnostBonus, Rasa, Uroven{"IIIIII"}, Inteligence, InteligenceBonus, Charisma, CharismaBonus, Pohyblivost,
        PohyblivostBonus, Velikost, Vyska, Vaha, Zkusenost, Penize, Nosnost, OC, PohyblivostMirne,
        PohyblivostMirneBonus, PohyblivostStredni, PohyblivostStredniBonus, PohyblivostVelke, PohyblivostVelkeBonus,
        PostrehObjektyNahodny, PostrehObjektyHledani, PostrehMechanNahodny, PostrehMechanHledani;

    static constexpr int fieldCount = 36;

    // Throws std::out_of_range outside 1..36.
    std::string& field(int number);
    const std::string& field(int number) const;

    bool operator==(const Postava&) const = default;
};

} // namespace rules
