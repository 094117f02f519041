/*
 * Carries out a parsed command-line request: execute hands each request kind to a method of
 * Commands. Those methods read characters from a file, a link or standard input, make or change
 * them, and write the result through a Sink. Every problem is reported through fail, which returns
 * an exit code. Characters going out as text, JSON Lines or PDF stream through CharacterWriter one
 * at a time. A .tolem output instead gets one character file or a whole party file, built in
 * memory and refused above character::largestFile. Party changes read everything first, then save
 * the file through storage::saveAtomically, and only then print what changed.
 */
#include "cli/commands.h"

#include "character/link.h"
#include "character/link_deflate.h"
#include "character/party.h"
#include "character/party_file.h"
#include "character/party_summary.h"
#include "character/sheet_text_lines.h"
#include "character/shown_text.h"
#include "cli/byte_room.h"
#include "cli/json_lines.h"
#include "cli/locale_text.h"
#include "cli/pdf_pages.h"
#include "cli/sink.h"
#include "cli/table_command.h"
#include "rules/character_run.h"
#include "rules/mersenne_source.h"
#include "rules/rolls.h"
#include "sheet/party_summary_page.h"
#include "storage/atomic_file.h"
#include "storage/character_storage.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

namespace cli {

namespace {

// The seeded sequence when a seed is given, else the program's own.
class Chance {
public:
    // A seed gives Chance its own MersenneSource, so a seeded run repeats the same sequence
    // whatever `fresh` holds. The reference to `fresh` must outlive the Chance.
    Chance(const std::optional<std::uint64_t>& seed, rules::RandomSource& fresh) : fresh_(fresh)
    {
        if (seed)
            seeded_.emplace(*seed);
    }
    // The cast gives both branches of ?: one type, the common base.
    rules::RandomSource& source() { return seeded_ ? static_cast<rules::RandomSource&>(*seeded_) : fresh_; }

private:
    rules::RandomSource& fresh_;
    std::optional<rules::MersenneSource> seeded_;
};

// Characters one after another into one sink, in the requested format; none
// is kept once written.
class CharacterWriter {
public:
    // Only text output calls readOnTerminal. JSON and PDF set up the sink with its file alone.
    CharacterWriter(const Output& output, const LocaleText& localeText) : output_(output), sink_(output.file)
    {
        if (output.format == Format::Text)
            sink_.readOnTerminal(localeText);
    }

    // pdf_ is made only when the sink opened without a refusal and the format is Pdf. add must
    // follow a successful open, or the Pdf case reaches an empty optional.
    QString open()
    {
        const QString refusal = sink_.open();
        if (refusal.isEmpty() && output_.format == Format::Pdf)
            pdf_.emplace(sink_);
        return refusal;
    }

    // What opening the file mended of an earlier save cut short, or empty.
    QString notice() const { return sink_.notice(); }

    // False once nothing more can be written: the rest would be thrown away.
    bool add(const rules::Postava& postava, const rules::RunInput& run)
    {
        // JSON and text go into the sink's buffer and are announced with wrote(). PDF pages go
        // through pdf_, which holds the sink.
        switch (output_.format) {
        case Format::Json:
            jsonLines_.append(postava, run, sink_.buffer());
            sink_.wrote();
            break;
        case Format::Text:
            // Each text sheet after the first starts with a form feed, so the sheets stay apart on
            // separate pages. written_ keeps the first sheet without one.
            if (written_)
                sink_.buffer() += '\f';
            {
                // The room reserves mostBytes for the sheet and cuts off the unused rest when it
                // is destroyed. The braces close it before wrote(), so the sink never sees the
                // reserved tail.
                ByteRoom room(sink_.buffer(), qsizetype(character::text::mostBytes(postava)));
                character::text::writeSheetText(room, postava);
            }
            sink_.wrote();
            break;
        case Format::Pdf:
            pdf_->add(postava);
            break;
        }
        written_ = true;
        // written_ is set even when the sink failed, so a later text sheet still gets its
        // separator.
        return !sink_.failed();
    }

    // A PDF that could not be finished has abandoned the sink, which then says why.
    QString finish()
    {
        // The PDF is finished first because it writes into the sink that finish then closes.
        if (pdf_)
            pdf_->finish();
        return sink_.finish();
    }

private:
    const Output& output_;
    Sink sink_;
    JsonLines jsonLines_;
    std::optional<PdfPages> pdf_;
    bool written_ = false;
};

// A .tolem file holds one character; several make the party file, which every reader takes.
bool intoPartyFile(const Output& output, std::size_t count)
{
    // A party file is written only for more than one character, JSON format and an output suffix
    // matching character::suffix in any case. For example, three characters into "druzina.TOLEM"
    // qualify. One character goes to intoCharacterFile instead.
    return count > 1 && output.format == Format::Json
           && QFileInfo(output.file).suffix().compare(QString::fromUtf8(character::suffix), Qt::CaseInsensitive) == 0;
}

storage::CharactersRead readLink(const std::string& link)
{
    // A link holds one character. On failure, the list is empty and the error is the link
    // reader's.
    character::ReadResult read = character::readCharacterLink(link);
    if (!read.character)
        return {{}, QString::fromStdString(read.error)};
    return {{std::move(*read.character)}, {}};
}

// A link, a character file or a party file on standard input, held to the
// limits of each: no more is read than the longest of them allows.
storage::CharactersRead readStandardInput()
{
    // Stands in messages for the file name that standard input lacks.
    const QString name = QStringLiteral("standardní vstup");
    QFile input;
    if (!input.open(stdin, QIODevice::ReadOnly))
        return {{}, QStringLiteral("Standardní vstup nelze číst.")};
    // A pipe hands over what has been written so far: read on to its end or the limit.
    const qint64 most = qint64(std::max(character::longestLinkText, character::largestFile)) + 1;
    QByteArray bytes;
    // read may hand over less than asked, so reading repeats. An empty chunk means the input has
    // ended.
    while (bytes.size() < most) {
        const QByteArray chunk = input.read(most - bytes.size());
        if (chunk.isEmpty())
            break;
        bytes += chunk;
    }
    // A read error counts only when nothing arrived. Anything read is still parsed.
    if (bytes.isEmpty() && input.error() != QFileDevice::NoError)
        return {{}, QStringLiteral("Standardní vstup nelze číst: %1").arg(input.errorString())};
    const std::string text = bytes.toStdString();
    // A link goes to readLink before the file-size check below, which applies only to file
    // contents.
    if (character::looksLikeLink(text))
        return readLink(text);
    if (text.size() > character::largestFile)
        return {{}, QString::fromStdString(character::tooBig(name.toStdString()))};
    character::CharactersRead read = character::parseCharacters(text, name.toStdString());
    return {std::move(read.characters), QString::fromStdString(read.error)};
}

// A link's character, or every character of a character or party file, or of what standard input ("-") holds.
storage::CharactersRead readFileOrLink(const QString& fileOrLink)
{
    // "-" selects standard input. A text that does not look like a link is taken as a file name.
    if (fileOrLink == QLatin1String("-"))
        return readStandardInput();
    if (!character::looksLikeLink(fileOrLink.toStdString()))
        return storage::readCharactersFile(fileOrLink);
    return readLink(fileOrLink.toStdString());
}

// One character into a .tolem file: the bytes the windows save.
bool intoCharacterFile(const Output& output, std::size_t count)
{
    // The single-character counterpart of intoPartyFile: exactly one character, in JSON, to a
    // .tolem name.
    return count == 1 && output.format == Format::Json
           && QFileInfo(output.file).suffix().compare(QString::fromUtf8(character::suffix), Qt::CaseInsensitive) == 0;
}

// A link's character as a party of one, or a character or party file with its play state.
storage::PartyRead readPartyOrLink(const QString& fileOrLink)
{
    // A file keeps its play state. A link's character becomes a new one-member party through
    // newMember.
    if (!character::looksLikeLink(fileOrLink.toStdString()))
        return storage::readPartyFile(fileOrLink);
    character::ReadResult read = character::readCharacterLink(fileOrLink.toStdString());
    if (!read.character)
        return {{}, QString::fromStdString(read.error), false};
    storage::PartyRead party;
    party.party.members.push_back(character::newMember(std::move(*read.character)));
    return party;
}

// A party file that keeps a name or its members' play state, which a copy keeps too.
std::optional<character::Party> partyInPlay(const QString& fileOrLink)
{
    // Standard input and links are never re-read here. A read error, a single-character file, or a
    // party with no name and no member id also gives nullopt, and export then writes a fresh party
    // from the plain characters.
    if (fileOrLink == QLatin1String("-") || character::looksLikeLink(fileOrLink.toStdString()))
        return std::nullopt;
    storage::PartyRead read = storage::readPartyFile(fileOrLink);
    const auto played = [](const character::PartyMember& member) { return !member.id.empty(); };
    if (!read.error.isEmpty() || !read.isParty
        || (read.party.name.empty() && std::none_of(read.party.members.begin(), read.party.members.end(), played)))
        return std::nullopt;
    return std::move(read.party);
}

QString shown(const std::string& text)
{
    return QString::fromStdString(character::shownText(text));
}

QString memberName(const character::PartyMember& member)
{
    // An empty name shows as "(beze jména)". Any other name goes through shownText.
    return member.character.postava.Jmeno.empty() ? QStringLiteral("(beze jména)")
                                                  : shown(member.character.postava.Jmeno);
}

// The commands, with their messages for a person in the locale's code set.
class Commands {
public:
    explicit Commands(const LocaleText& localeText) : localeText_(localeText) {}

    // Every message passes here: whatever control character a file name or a
    // value brought into it is shown, not sent to the terminal.
    int fail(const QString& message, int code) const
    {
        // Each line goes through shownText on its own, so the breaks between lines stay real
        // breaks instead of being written out as \n.
        QString shown;
        for (const QString& line : message.split(u'\n'))
            shown += (shown.isEmpty() ? QString() : QStringLiteral("\n"))
                     + QString::fromStdString(character::shownText(line.toStdString()));
        // The message gets the "tolem: " prefix and a final newline, then localeText turns it into
        // the locale's code set before it is written to stderr.
        const QByteArray text = localeText_(QStringLiteral("tolem: %1\n").arg(shown).toUtf8());
        std::fwrite(text.constData(), 1, static_cast<std::size_t>(text.size()), stderr);
        return code;
    }

    // A line about an earlier save cut short and mended, on the way.
    void tell(const QString& notice) const
    {
        // fail is used only to print. The code 0 it returns is dropped.
        if (!notice.isEmpty())
            fail(notice, 0);
    }

    // A party too big for the reader would be a file nothing opens again.
    int refuseParty(std::size_t count, const QString& file)
    {
        // The file name is cut to its last 40 characters, where a path says most.
        return fail(
            QStringLiteral("Družina %1 postav se do souboru „%2“ nevejde (nejvýše 1 MiB). Zapište ji do souboru "
                           "JSON Lines (například --vystup druzina.jsonl), jako text (.txt) nebo jako PDF (.pdf).")
                .arg(count)
                .arg(QString::fromStdString(character::shownEnd(file.toStdString(), 40))),
            exitUsage);
    }

    int writeParty(const std::vector<character::SavedCharacter>& characters, const QString& file)
    {
        // The whole party file is built and measured before anything is opened, so a refused party
        // leaves no file behind.
        const std::string bytes = character::partyFile(characters);
        if (bytes.size() > character::largestFile)
            return refuseParty(characters.size(), file);
        return writeOut(QByteArray::fromStdString(bytes), file);
    }

    int generate(const Generate& request, rules::RandomSource& fresh)
    {
        Chance chance(request.seed, fresh);
        const std::optional<std::string_view> subprofession =
            request.subprofession ? std::optional<std::string_view>(*request.subprofession) : std::nullopt;
        // Party output needs all characters together, so they are kept. Any other output streams
        // them one by one.
        if (intoPartyFile(request.output, std::size_t(request.count))) {
            std::vector<character::SavedCharacter> party;
            std::size_t bytes = 0;
            for (int i = 0; i < request.count; ++i) {
                party.push_back(
                    {rules::runCharacter(request.input, subprofession, chance.source()).postava, request.input});
                // Stops early: a million characters would be held in memory only to be refused.
                bytes += character::characterFile(party.back(), character::Layout::Compact).size() + 1;
                if (bytes > character::largestFile)
                    return refuseParty(std::size_t(request.count), request.output.file);
            }
            return writeParty(party, request.output.file);
        }
        // The writer is opened before the first character is made, so an unusable output refuses
        // before any work is done.
        CharacterWriter writer(request.output, localeText_);
        const QString refusal = writer.open();
        tell(writer.notice());
        if (!refusal.isEmpty())
            return fail(refusal, exitFile);
        for (int i = 0; i < request.count; ++i) {
            // Made in place and gone after it is written.
            const rules::Generated generated = rules::runCharacter(request.input, subprofession, chance.source());
            const rules::Postava& postava = generated.postava;
            // Stops once the sink has failed, but finish still runs and its refusal says why.
            if (!writer.add(postava, request.input))
                break;
        }
        if (const QString refusal = writer.finish(); !refusal.isEmpty())
            return fail(refusal, exitFile);
        return exitOk;
    }

    int exportSummary(const Export& request)
    {
        const storage::PartyRead read = readPartyOrLink(request.file);
        tell(read.notice);
        if (!read.error.isEmpty())
            return fail(read.error, exitFile);
        if (request.output.format == Format::Pdf) {
            // An empty PDF is taken as the conversion failing.
            const QByteArray pdf = sheet::partySummaryPdf(read.party);
            if (pdf.isEmpty())
                return fail(QStringLiteral("Přehled družiny se nepodařilo převést do PDF."), exitFile);
            return writeOut(pdf, request.output.file);
        }
        return writeOut(QByteArray::fromStdString(character::partySummaryText(read.party)), request.output.file);
    }

    int exportFile(const Export& request)
    {
        if (request.summary)
            return exportSummary(request);
        // An empty character list means the read failed. Any notice is told before the error.
        const auto read = readFileOrLink(request.file);
        tell(read.notice);
        if (read.characters.empty())
            return fail(read.error, exitFile);
        if (intoPartyFile(request.output, read.characters.size())) {
            // A party in play is copied whole, so its name, ids, life and notes survive instead of
            // being rebuilt from the bare characters.
            if (const std::optional<character::Party> played = partyInPlay(request.file)) {
                const std::string bytes = character::partyFile(*played);
                if (bytes.size() > character::largestFile)
                    return refuseParty(played->members.size(), request.output.file);
                return writeOut(QByteArray::fromStdString(bytes), request.output.file);
            }
            return writeParty(read.characters, request.output.file);
        }
        // One character into .tolem is written as storage::characterBytes gives it.
        if (intoCharacterFile(request.output, read.characters.size()))
            return writeOut(storage::characterBytes(read.characters.front()), request.output.file);
        CharacterWriter writer(request.output, localeText_);
        const QString refusal = writer.open();
        tell(writer.notice());
        if (!refusal.isEmpty())
            return fail(refusal, exitFile);
        for (const character::SavedCharacter& saved : read.characters)
            if (!writer.add(saved.postava, saved.run))
                break;
        if (const QString refusal = writer.finish(); !refusal.isEmpty())
            return fail(refusal, exitFile);
        return exitOk;
    }

    // An empty file name means standard output. forReading is set only for PrintText, so only
    // printed help text is prepared for the terminal.
    int writeOut(const QByteArray& bytes, const QString& file = {}, bool forReading = false)
    {
        Sink sink(file);
        if (forReading)
            sink.readOnTerminal(localeText_);
        const QString refusal = sink.open();
        tell(sink.notice());
        if (!refusal.isEmpty())
            return fail(refusal, exitFile);
        sink.write(bytes);
        if (const QString refusal = sink.finish(); !refusal.isEmpty())
            return fail(refusal, exitFile);
        return exitOk;
    }

    // A link a line: one for a character file, one per character for a party.
    int makeLink(const MakeLink& request)
    {
        // A link reads as one character, so a link given in yields one link line again, with the
        // requested address.
        const auto read = readFileOrLink(request.file);
        tell(read.notice);
        if (read.characters.empty())
            return fail(read.error, exitFile);
        std::string links;
        for (const character::SavedCharacter& saved : read.characters)
            links += character::characterLink(request.address.toStdString(), saved) + '\n';
        return writeOut(QByteArray::fromStdString(links));
    }

    // Line by line into standard output, as the characters are.
    int throwDice(const ThrowDice& request, rules::RandomSource& fresh)
    {
        Chance chance(request.seed, fresh);
        Sink sink({});
        sink.open();
        // The loop ends once the sink has failed, so no more throws are made for output that would
        // be lost.
        for (int i = 0; i < request.count && !sink.failed(); ++i) {
            // Appended in place: a temporary per throw would pile up under a
            // sanitizer's quarantine as if the throws were kept.
            const std::string text = rules::diceText(rules::throwDice(request.expression, chance.source()));
            sink.buffer().append(text.data(), qsizetype(text.size())).append('\n');
            sink.wrote();
        }
        if (const QString refusal = sink.finish(); !refusal.isEmpty())
            return fail(refusal, exitFile);
        return exitOk;
    }

    // A vitality whose first result cannot be computed leaves standard output empty.
    int monsterHitPoints(const MonsterHitPoints& request, rules::RandomSource& fresh)
    {
        Chance chance(request.seed, fresh);
        Sink sink({});
        sink.open();
        for (int i = 0; i < request.count && !sink.failed(); ++i) {
            // A refused vitality closes the sink first. Lines from earlier throws may already be
            // out. The sink's own refusal is not reported, since the vitality's message is.
            const auto hitPoints = rules::monsterHitPoints(request.vitality, chance.source());
            if (!hitPoints) {
                sink.finish();
                return fail(QString::fromStdString(
                                rules::vitalityRefusal(request.vitality, character::shownPiece(request.vitality))),
                            exitUsage);
            }
            sink.buffer().append(hitPoints->data(), qsizetype(hitPoints->size()));
            sink.buffer() += '\n';
            sink.wrote();
        }
        if (const QString refusal = sink.finish(); !refusal.isEmpty())
            return fail(refusal, exitFile);
        return exitOk;
    }

    // One line a member: what a script needs to pick it again (its number and id) and what a reader looks for.
    int listParty(const PartyCommand& request)
    {
        const storage::PartyRead read = storage::readPartyFile(request.file);
        tell(read.notice);
        if (!read.error.isEmpty())
            return fail(read.error, exitFile);
        const character::Party& party = read.party;
        // A header with the name (or just "Družina") and the member count, then one line per
        // member numbered from 1. removeFromParty accepts these numbers.
        QString text =
            party.name.empty() ? QStringLiteral("Družina") : QStringLiteral("Družina %1").arg(shown(party.name));
        text += QStringLiteral(" (postav: %1)\n").arg(party.members.size());
        for (std::size_t i = 0; i < party.members.size(); ++i) {
            const character::PartyMember& member = party.members[i];
            const rules::Postava& postava = member.character.postava;
            // For example: "1. Name (race, profession, level), životy 5 / 12, id —", followed by
            // ": note" when the member has a note.
            text += QStringLiteral("%1. %2 (%3, %4, %5), životy %6 / %7, id %8")
                        .arg(i + 1)
                        .arg(memberName(member), shown(postava.Rasa), shown(postava.Povolani),
                             shown(member.character.run.level))
                        .arg(member.life)
                        .arg(character::maximumLife(member.character))
                        .arg(member.id.empty() ? QStringLiteral("—") : QString::fromStdString(member.id));
            if (!member.note.empty())
                text += QStringLiteral(": ") + shown(member.note);
            text += u'\n';
        }
        return writeOut(text.toUtf8());
    }

    // A party read for a change: the file's party, or a new one where there is no file yet.
    std::optional<character::Party> partyToChange(const QString& file, bool mayBeNew, int& code)
    {
        // A missing file starts an empty party. A dangling symlink is reported missing by exists()
        // but still counts as a symlink, so it is read and its error is reported rather than
        // replaced.
        if (mayBeNew && !QFileInfo::exists(file) && !QFileInfo(file).isSymLink())
            return character::Party{};
        storage::PartyRead read = storage::readPartyFile(file);
        tell(read.notice);
        if (!read.error.isEmpty()) {
            code = fail(read.error, exitFile);
            return std::nullopt;
        }
        // A single-character file is refused, and the message names the command that starts a
        // party with it.
        if (!read.isParty) {
            code = fail(QStringLiteral("Soubor „%1“ je soubor postavy, ne družiny; družinu s ní založíte příkazem "
                                       "tolem druzina pridej NOVA.tolem %1")
                            .arg(shown(file.toStdString())),
                        exitFile);
            return std::nullopt;
        }
        return std::move(read.party);
    }

    int saveParty(character::Party& party, const QString& file)
    {
        // Ids are given before measuring, since they are part of the saved bytes.
        character::giveIds(party);
        const std::string bytes = character::partyFile(party);
        if (bytes.size() > character::largestFile)
            return refuseParty(party.members.size(), file);
        QString notice;
        const QString error = storage::saveAtomically(file, QByteArray::fromStdString(bytes), &notice);
        tell(notice);
        if (!error.isEmpty())
            return fail(error, exitFile);
        return exitOk;
    }

    int addToParty(const PartyCommand& request)
    {
        int code = exitOk;
        std::optional<character::Party> party = partyToChange(request.file, true, code);
        if (!party)
            return code;
        // Everything is read before anything changes: one refused item leaves the file as it was.
        std::vector<character::PartyMember> arriving;
        // Any item that fails to read ends the command before the party is touched.
        for (const QString& item : request.items) {
            storage::PartyRead read = readPartyOrLink(item);
            if (!read.error.isEmpty())
                return fail(read.error, exitFile);
            for (character::PartyMember& member : read.party.members)
                arriving.push_back(std::move(member));
        }
        QString said;
        for (character::PartyMember& member : arriving) {
            character::PartyMember* same = character::findSame(*party, member.character);
            if (same && request.update) {
                same->character = std::move(member.character);
                // Life is kept but capped at the new maximum. With life 14 and a new maximum of
                // 12, life becomes 12.
                same->life = std::min(same->life, character::maximumLife(same->character));
                said += QStringLiteral("Aktualizována: %1\n").arg(memberName(*same));
                continue;
            }
            if (same)
                said += QStringLiteral("Přidána znovu (už v družině byla; --aktualizuj by ji aktualizovala): %1\n")
                            .arg(memberName(member));
            else
                said += QStringLiteral("Přidána: %1\n").arg(memberName(member));
            // An id the party already has (the same file added twice) gets a new one.
            if (member.id.empty() || std::ranges::count(party->members, member.id, &character::PartyMember::id) > 0)
                member.id = character::newMemberId();
            party->members.push_back(std::move(member));
        }
        if (const int saved = saveParty(*party, request.file); saved != exitOk)
            return saved;
        return writeOut(said.toUtf8());
    }

    int removeFromParty(const PartyCommand& request)
    {
        int code = exitOk;
        std::optional<character::Party> party = partyToChange(request.file, false, code);
        if (!party)
            return code;
        // Members are marked and removed only after every item is resolved. Numbers therefore
        // refer to the listed order even when several are given, and a member named twice is
        // removed once.
        std::vector<bool> removed(party->members.size(), false);
        for (const QString& item : request.items) {
            std::vector<std::size_t> found;
            bool number = false;
            // An item is first tried as a member number from 1. A number outside the range, such
            // as "7" in a party of 3, is looked up as an id and then a name.
            const std::size_t index = std::size_t(item.toULongLong(&number));
            if (number && index >= 1 && index <= party->members.size()) {
                found.push_back(index - 1);
            } else {
                // Names are searched only when no id matched. Ids come from newMemberId and are
                // kept unique on adding.
                for (std::size_t i = 0; i < party->members.size(); ++i)
                    if (party->members[i].id == item.toStdString())
                        found.push_back(i);
                if (found.empty())
                    for (std::size_t i = 0; i < party->members.size(); ++i)
                        if (party->members[i].character.postava.Jmeno == item.toStdString())
                            found.push_back(i);
            }
            if (found.empty())
                return fail(QStringLiteral("V družině „%1“ není „%2“ (číslo člena, id ani jméno).")
                                .arg(shown(request.file.toStdString()), shown(item.toStdString())),
                            exitUsage);
            // A name shared by several members is refused, and the message lists their numbers so
            // a number can be given instead.
            if (found.size() > 1) {
                QStringList numbers;
                for (const std::size_t i : found)
                    numbers << QString::number(i + 1);
                return fail(QStringLiteral("Jméno „%1“ má v družině více členů (č. %2); zadejte číslo nebo id.")
                                .arg(shown(item.toStdString()), numbers.join(QStringLiteral(", "))),
                            exitUsage);
            }
            removed[found.front()] = true;
        }
        QString said;
        // The name is kept and only unmarked members are moved, in their order.
        character::Party kept{party->name, {}};
        for (std::size_t i = 0; i < party->members.size(); ++i) {
            if (removed[i])
                said += QStringLiteral("Odebrána: %1\n").arg(memberName(party->members[i]));
            else
                kept.members.push_back(std::move(party->members[i]));
        }
        if (const int saved = saveParty(kept, request.file); saved != exitOk)
            return saved;
        return writeOut(said.toUtf8());
    }

    int partyCommand(const PartyCommand& request)
    {
        // List falls out of the switch into listParty, which also serves any other action.
        switch (request.action) {
        case PartyCommand::Action::Add:
            return addToParty(request);
        case PartyCommand::Action::Remove:
            return removeFromParty(request);
        case PartyCommand::Action::List:
            break;
        }
        return listParty(request);
    }

private:
    const LocaleText& localeText_;
};

template <class... Handlers>
struct Overloaded : Handlers... {
    using Handlers::operator()...;
};

} // namespace

// Each request kind goes to its own handler. ServeTable runs through serveTable without Commands,
// and OpenWindows returns exitUsage here.
int execute(const Request& request, rules::RandomSource& fresh, const LocaleText& localeText)
{
    Commands commands(localeText);
    return std::visit(Overloaded{
                          [](const OpenWindows&) { return exitUsage; },
                          [&](const PrintText& print) { return commands.writeOut(print.text, {}, true); },
                          [&](const UsageError& error) { return commands.fail(error.message, exitUsage); },
                          [&](const Generate& generateRequest) { return commands.generate(generateRequest, fresh); },
                          [&](const Export& exportRequest) { return commands.exportFile(exportRequest); },
                          [&](const MakeLink& linkRequest) { return commands.makeLink(linkRequest); },
                          [&](const ThrowDice& diceRequest) { return commands.throwDice(diceRequest, fresh); },
                          [&](const MonsterHitPoints& hitPointsRequest) {
                              return commands.monsterHitPoints(hitPointsRequest, fresh);
                          },
                          [&](const PartyCommand& partyRequest) { return commands.partyCommand(partyRequest); },
                          [](const ServeTable& tableRequest) { return serveTable(tableRequest); },
                      },
                      request);
}

// Only Generate or Export with PDF output answer true. This includes a party summary exported as
// PDF.
bool needsWidgets(const Request& request)
{
    if (const auto* generateRequest = std::get_if<Generate>(&request))
        return generateRequest->output.format == Format::Pdf;
    if (const auto* exportRequest = std::get_if<Export>(&request))
        return exportRequest->output.format == Format::Pdf;
    return false;
}

} // namespace cli
