/*
 * Holds party-member helpers that need no file format. They read a sheet's Životy as a number,
 * apply the game master's typed changes to it, match characters by name, race and profession, and
 * create or refresh members with random hexadecimal ids.
 */
#include "character/party.h"

#include <algorithm>
#include <charconv>
#include <random>

namespace character {

namespace {

// The whole text must be one int: from_chars accepts a leading '-' but not '+' or blanks. "12x",
// "" and values out of int range give nothing.
std::optional<int> wholeNumber(std::string_view text)
{
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// Only space, tab, CR and LF are trimmed.
std::string_view trimmed(std::string_view text)
{
    const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!text.empty() && space(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && space(text.back()))
        text.remove_suffix(1);
    return text;
}

} // namespace

int maximumLife(const SavedCharacter& character)
{
    // " 12 " gives 12, while "abc" and "-5" give 0.
    return std::max(0, wholeNumber(trimmed(character.postava.Zivoty)).value_or(0));
}

std::string subprofession(const SavedCharacter& character)
{
    const std::string& text = character.postava.Subpovolani;
    // all_of is true for an empty text as well, so both "" and "---" count as none.
    return std::all_of(text.begin(), text.end(), [](char c) { return c == '-'; }) ? std::string() : text;
}

std::optional<int> changedLife(int life, int most, std::string_view typed)
{
    constexpr std::string_view minusSign = "\u2212";
    typed = trimmed(typed);
    int sign = 0;
    if (typed.starts_with('+')) {
        sign = 1;
        typed.remove_prefix(1);
    } else if (typed.starts_with('-')) {
        sign = -1;
        typed.remove_prefix(1);
    } else if (typed.starts_with(minusSign)) {
        sign = -1;
        typed.remove_prefix(minusSign.size());
    }
    // Trimming again allows "- 3". A second sign, as in "+-3", reaches wholeNumber as a negative
    // number and is refused.
    const std::optional<int> number = wholeNumber(trimmed(typed));
    if (!number || *number < 0)
        return std::nullopt;
    // Computed in long long, so a life near INT_MAX plus a large number cannot overflow before
    // clamping. With life 5 and most 10, "+3" gives 8, "-20" gives 0 and "15" gives 10.
    const long long wanted = sign == 0 ? *number : life + static_cast<long long>(sign) * *number;
    // A negative `most` is raised to 0 first, so the bounds are never reversed.
    return int(std::clamp<long long>(wanted, 0, std::max(0, most)));
}

bool sameCharacter(const SavedCharacter& a, const SavedCharacter& b)
{
    return a.postava.Jmeno == b.postava.Jmeno && a.postava.Rasa == b.postava.Rasa
           && a.postava.Povolani == b.postava.Povolani;
}

PartyMember* findSame(Party& party, const SavedCharacter& character)
{
    const auto found = std::find_if(party.members.begin(), party.members.end(), [&](const PartyMember& member) {
        return sameCharacter(member.character, character);
    });
    return found == party.members.end() ? nullptr : &*found;
}

void updateMember(PartyMember& member, SavedCharacter character, bool keepPlay)
{
    member.character = std::move(character);
    const int most = maximumLife(member.character);
    if (keepPlay) {
        // The note stays, and the wounds stay unless the new maximum is lower. A life of 9 with a
        // new maximum of 7 becomes 7.
        member.life = std::min(member.life, most);
    } else {
        member.life = most;
        member.note.clear();
    }
}

std::string newMemberId()
{
    std::random_device entropy;
    constexpr std::string_view digits = "0123456789abcdef";
    std::string id;
    // Four 32-bit draws, each written as eight hex digits starting from the low nibble, give 32
    // characters.
    for (int word = 0; word < 4; ++word) {
        std::uint32_t bits = entropy();
        for (int i = 0; i < 8; ++i, bits >>= 4)
            id += digits[bits & 0xF];
    }
    return id;
}

bool giveIds(Party& party)
{
    bool given = false;
    for (PartyMember& member : party.members)
        if (member.id.empty()) {
            // Ids come from the system's entropy; a clash among a handful of 128-bit ids is only paranoia.
            do
                member.id = newMemberId();
            while (std::count_if(party.members.begin(), party.members.end(),
                                 [&](const PartyMember& other) { return other.id == member.id; })
                   > 1);
            given = true;
        }
    return given;
}

PartyMember newMember(SavedCharacter character)
{
    PartyMember member{newMemberId(), std::move(character), 0, {}};
    member.life = maximumLife(member.character);
    return member;
}

} // namespace character
