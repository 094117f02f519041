/*
 * Gives numbered access to the 36 record fields through the postavaFields member-pointer table,
 * number n selecting entry n-1; both field overloads share the bounds check.
 */
#include "rules/postava.h"

#include <stdexcept>
#include <string>

namespace rules {

namespace {

std::string Postava::*memberFor(int number)
{
    if (number < 1 || number > Postava::fieldCount)
        throw std::out_of_range("Postava has fields 1.." + std::to_string(Postava::fieldCount));
    return postavaFields[static_cast<std::size_t>(number - 1)].member;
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
