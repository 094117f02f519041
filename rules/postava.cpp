#include "rules/postava.h"

#include <array>
#include <stdexcept>

namespace rules {

namespace {

using Member = std::string Postava::*;

// clang-format off
constexpr std::array<Member, Postava::fieldCount> fieldMembers{
    &Postava::Jmeno, &Postava::Povolani, &Postava::Subpovolani, &Postava::Zivoty,
    &Postava::Magenergie, &Postava::Sila, &Postava::SilaBonus, &Postava::Odolnost,
    &Postava::OdolnostBonus, &Postava::Obratnost, &Postava::ObratnostBonus, &Postava::Rasa,
    &Postava::Uroven, &Postava::Inteligence, &Postava::InteligenceBonus, &Postava::Charisma,
    &Postava::CharismaBonus, &Postava::Pohyblivost, &Postava::PohyblivostBonus,
    &Postava::Velikost, &Postava::Vyska, &Postava::Vaha, &Postava::Zkusenost, &Postava::Penize,
    &Postava::Nosnost, &Postava::OC, &Postava::PohyblivostMirne, &Postava::PohyblivostMirneBonus,
    &Postava::PohyblivostStredni, &Postava::PohyblivostStredniBonus, &Postava::PohyblivostVelke,
    &Postava::PohyblivostVelkeBonus, &Postava::PostrehObjektyNahodny,
    &Postava::PostrehObjektyHledani, &Postava::PostrehMechanNahodny,
    &Postava::PostrehMechanHledani,
};
// clang-format on

Member memberFor(int number)
{
    if (number < 1 || number > Postava::fieldCount)
        throw std::out_of_range("Postava has fields 1..36");
    return fieldMembers[static_cast<std::size_t>(number - 1)];
}

} // namespace

std::string& Postava::field(int number)
{
    return this->*memberFor(number);
}

const std::string& Postava::field(int number) const
{
    return this->*memberFor(number);
}

} // namespace rules
