/*
 * Lays out a party's summary as pages of text lines, membersPerSummaryPage members a page.
 * partySummaryPages gives each page a title with the party's name and a count line, then the block
 * appendMember builds for each member: identity, Životy, key values, attributes and an optional
 * note. The note is wrapped by wrapped() and cut to three lines. Every finished line passes
 * through flattened, so controls show as spaces. partySummaryText joins the pages with form feeds.
 * Widths are counted in UTF-8 characters by skipping continuation bytes, both for wrapping and for
 * the note's cut.
 */
#include "character/party_summary.h"

#include "character/party.h"
#include "character/utf8.h"

#include <algorithm>

namespace character {

namespace {

// A note longer than this many wrapped lines is cut and ends in an ellipsis.
constexpr std::size_t longestNoteLines = 3;
constexpr std::string_view indent = "   ";

// Counts every byte that is not a continuation byte (10xxxxxx), so "Síla" is five bytes but width
// 4.
std::size_t width(std::string_view text)
{
    std::size_t count = 0;
    for (const char c : text)
        count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return count;
}

// One line of a note: its breaks and other controls as spaces.
std::string flattened(std::string_view text)
{
    std::string out;
    for (std::size_t at = 0; at < text.size();) {
        const char32_t c = utf8::next(text, at);
        // C0 controls, DEL, C1 controls and the line and paragraph separators U+2028 and U+2029
        // become one space each; every other code point is written back as read.
        utf8::append(out, c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0) || c == 0x2028 || c == 0x2029 ? U' ' : c);
    }
    return out;
}

// Words onto lines of at most `room` characters; a word longer than a line is cut.
std::vector<std::string> wrapped(std::string_view text, std::size_t room)
{
    // Starts with one empty line, so an empty or all-space text still yields a single empty line.
    std::vector<std::string> lines(1);
    std::size_t at = 0;
    while (at < text.size()) {
        while (at < text.size() && text[at] == ' ')
            ++at;
        std::size_t end = text.find(' ', at);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view word = text.substr(at, end - at);
        at = end;
        while (!word.empty()) {
            const std::size_t used = width(lines.back());
            // When the line already holds a word, one character of the room goes to the joining
            // space.
            const std::size_t free = room - used - (used > 0 ? 1 : 0);
            if (width(word) <= free) {
                if (used > 0)
                    lines.back() += ' ';
                lines.back() += word;
                word = {};
            } else if (used > 0) {
                lines.emplace_back();
            } else {
                // Only a word wider than an empty line reaches here: it is cut into full lines,
                // e.g. room 85 and a 200-character word give 85, 85 and then 30 characters.
                const std::string_view piece = utf8::first(word, room);
                lines.back() += piece;
                word.remove_prefix(piece.size());
                lines.emplace_back();
            }
        }
    }
    // A cut ending exactly at the word's end leaves an empty line behind; it is dropped unless it
    // is the only line.
    if (lines.size() > 1 && lines.back().empty())
        lines.pop_back();
    return lines;
}

// A value the sheet leaves blank (a warrior's Magenergie) still reads as a value.
std::string value(const std::string& text)
{
    // An en dash takes the place of an empty value.
    return text.empty() ? "–" : text;
}

// The bonus follows the value after " / " and is left out entirely when empty.
std::string withBonus(const std::string& text, const std::string& bonus)
{
    return bonus.empty() ? value(text) : value(text) + " / " + bonus;
}

// One member's block: a numbered name line, then race, profession, subprofession and level, then
// life and resources, then the five attributes, an optional note, and a blank line that separates
// it from the next member.
void appendMember(std::vector<std::string>& page, std::size_t number, const PartyMember& member)
{
    const rules::Postava& p = member.character.postava;
    // The number is the member's position in the whole party, so the first member on page two is
    // 9.
    page.push_back(std::to_string(number) + ". " + (p.Jmeno.empty() ? "(beze jména)" : flattened(p.Jmeno)));
    std::string who = std::string(indent) + p.Rasa + ", " + p.Povolani;
    if (const std::string sub = subprofession(member.character); !sub.empty())
        who += " (" + sub + ")";
    who += ", " + member.character.run.level;
    page.push_back(who);
    page.push_back(std::string(indent) + "Životy " + std::to_string(member.life) + " / "
                   + std::to_string(maximumLife(member.character)) + "  Magenergie " + value(p.Magenergie) + "  OČ "
                   + value(p.OC) + "  Pohyblivost " + value(p.Pohyblivost) + "  Zkušenost " + value(p.Zkusenost)
                   + "  Peníze " + value(p.Penize));
    page.push_back(std::string(indent) + "Síla " + withBonus(p.Sila, p.SilaBonus) + "  Obratnost "
                   + withBonus(p.Obratnost, p.ObratnostBonus) + "  Odolnost " + withBonus(p.Odolnost, p.OdolnostBonus)
                   + "  Inteligence " + withBonus(p.Inteligence, p.InteligenceBonus) + "  Charisma "
                   + withBonus(p.Charisma, p.CharismaBonus));
    if (!member.note.empty()) {
        // Note lines are indented, so they wrap at summaryWidth minus the indent: 88 - 3 = 85
        // characters.
        std::vector<std::string> lines = wrapped("Poznámka: " + flattened(member.note), summaryWidth - indent.size());
        if (lines.size() > longestNoteLines) {
            lines.resize(longestNoteLines);
            std::string& last = lines.back();
            // Drops whole characters from the end of the third line, stepping back over
            // continuation bytes to a lead byte, until the ellipsis fits; a full 85-character line
            // keeps 84 characters plus "…".
            while (width(last) + 1 > summaryWidth - indent.size()) {
                std::size_t cut = last.size() - 1;
                while (cut > 0 && (static_cast<unsigned char>(last[cut]) & 0xC0) == 0x80)
                    --cut;
                last.resize(cut);
            }
            last += "…";
        }
        for (const std::string& line : lines)
            page.push_back(std::string(indent) + line);
    }
    // Each member's trailing blank line is removed again at a page's end.
    page.emplace_back();
}

} // namespace

std::vector<std::vector<std::string>> partySummaryPages(const Party& party)
{
    const std::size_t count = party.members.size();
    // There is at least one page even with no members; 17 members give (17 + 7) / 8 = 3 pages of
    // 8, 8 and 1.
    const std::size_t pageCount = std::max<std::size_t>(1, (count + membersPerSummaryPage - 1) / membersPerSummaryPage);
    std::vector<std::vector<std::string>> pages;
    for (std::size_t page = 0; page < pageCount; ++page) {
        std::vector<std::string> lines;
        std::string title = "Družina";
        if (!party.name.empty())
            title += " " + flattened(party.name);
        lines.push_back(title);
        lines.push_back("Postav: " + std::to_string(count) + ", strana " + std::to_string(page + 1) + " z "
                        + std::to_string(pageCount));
        lines.emplace_back();
        // Only the last page can hold fewer than membersPerSummaryPage members.
        const std::size_t last = std::min(count, (page + 1) * membersPerSummaryPage);
        for (std::size_t i = page * membersPerSummaryPage; i < last; ++i)
            appendMember(lines, i + 1, party.members[i]);
        // Removes the blank separator left after the page's last member.
        while (!lines.empty() && lines.back().empty())
            lines.pop_back();
        // What a hand-made file puts in a value must not break a line or act on a terminal.
        for (std::string& line : lines)
            line = flattened(line);
        pages.push_back(std::move(lines));
    }
    return pages;
}

// A form feed goes only between pages, never after the last one; every line, including the last,
// ends with '\n'.
std::string partySummaryText(const Party& party)
{
    std::string out;
    const std::vector<std::vector<std::string>> pages = partySummaryPages(party);
    for (std::size_t i = 0; i < pages.size(); ++i) {
        if (i > 0)
            out += '\f';
        for (const std::string& line : pages[i])
            out += line + '\n';
    }
    return out;
}

} // namespace character
