#include "cli/commands.h"

#include "character/link.h"
#include "character/link_deflate.h"
#include "character/party_file.h"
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
#include "storage/character_storage.h"

#include <QFileInfo>
#include <QStringList>

#include <cstdio>
#include <optional>
#include <vector>

namespace cli {

namespace {

// The seeded sequence when a seed is given, else the program's own.
class Chance {
public:
    Chance(const std::optional<std::uint64_t>& seed, rules::RandomSource& fresh) : fresh_(fresh)
    {
        if (seed)
            seeded_.emplace(*seed);
    }
    rules::RandomSource& source() { return seeded_ ? static_cast<rules::RandomSource&>(*seeded_) : fresh_; }

private:
    rules::RandomSource& fresh_;
    std::optional<rules::MersenneSource> seeded_;
};

// Characters one after another into one sink, in the requested format; none
// is kept once written.
class CharacterWriter {
public:
    CharacterWriter(const Output& output, const LocaleText& localeText) : output_(output), sink_(output.file)
    {
        if (output.format == Format::Text)
            sink_.readOnTerminal(localeText);
    }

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
        switch (output_.format) {
        case Format::Json:
            jsonLines_.append(postava, run, sink_.buffer());
            sink_.wrote();
            break;
        case Format::Text:
            if (written_)
                sink_.buffer() += '\f';
            {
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
        return !sink_.failed();
    }

    // A PDF that could not be finished has abandoned the sink, which then says why.
    QString finish()
    {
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
    return count > 1 && output.format == Format::Json
           && QFileInfo(output.file).suffix().compare(QString::fromUtf8(character::suffix), Qt::CaseInsensitive) == 0;
}

// A link's character, or every character of a character or party file.
storage::CharactersRead readFileOrLink(const QString& fileOrLink)
{
    if (!character::looksLikeLink(fileOrLink.toStdString()))
        return storage::readCharactersFile(fileOrLink);
    character::ReadResult read = character::readCharacterLink(fileOrLink.toStdString());
    if (!read.character)
        return {{}, QString::fromStdString(read.error)};
    return {{std::move(*read.character)}, {}};
}

// The commands, with their messages for a person in the locale's code set.
class Commands {
public:
    explicit Commands(const LocaleText& localeText) : localeText_(localeText) {}

    // Every message passes here: whatever control character a file name or a
    // value brought into it is shown, not sent to the terminal.
    int fail(const QString& message, int code) const
    {
        QString shown;
        for (const QString& line : message.split(u'\n'))
            shown += (shown.isEmpty() ? QString() : QStringLiteral("\n"))
                     + QString::fromStdString(character::shownText(line.toStdString()));
        const QByteArray text = localeText_(QStringLiteral("tolem: %1\n").arg(shown).toUtf8());
        std::fwrite(text.constData(), 1, static_cast<std::size_t>(text.size()), stderr);
        return code;
    }

    // A line about an earlier save cut short and mended, on the way.
    void tell(const QString& notice) const
    {
        if (!notice.isEmpty())
            fail(notice, 0);
    }

    // A party too big for the reader would be a file nothing opens again.
    int refuseParty(std::size_t count, const QString& file)
    {
        return fail(
            QStringLiteral("Družina %1 postav se do souboru „%2“ nevejde (nejvýše 1 MiB). Zapište ji do souboru "
                           "JSON Lines (například --vystup druzina.jsonl), jako text (.txt) nebo jako PDF (.pdf).")
                .arg(count)
                .arg(QString::fromStdString(character::shownEnd(file.toStdString(), 40))),
            exitUsage);
    }

    int writeParty(const std::vector<character::SavedCharacter>& characters, const QString& file)
    {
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
        CharacterWriter writer(request.output, localeText_);
        const QString refusal = writer.open();
        tell(writer.notice());
        if (!refusal.isEmpty())
            return fail(refusal, exitFile);
        for (int i = 0; i < request.count; ++i) {
            // Made in place and gone after it is written.
            const rules::Generated generated = rules::runCharacter(request.input, subprofession, chance.source());
            const rules::Postava& postava = generated.postava;
            if (!writer.add(postava, request.input))
                break;
        }
        if (const QString refusal = writer.finish(); !refusal.isEmpty())
            return fail(refusal, exitFile);
        return exitOk;
    }

    int exportFile(const Export& request)
    {
        const auto read = readFileOrLink(request.file);
        tell(read.notice);
        if (read.characters.empty())
            return fail(read.error, exitFile);
        if (intoPartyFile(request.output, read.characters.size()))
            return writeParty(read.characters, request.output.file);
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
        const auto read = storage::readCharactersFile(request.file);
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

private:
    const LocaleText& localeText_;
};

template <class... Handlers>
struct Overloaded : Handlers... {
    using Handlers::operator()...;
};

} // namespace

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
                          [](const ServeTable& tableRequest) { return serveTable(tableRequest); },
                      },
                      request);
}

bool needsWidgets(const Request& request)
{
    if (const auto* generateRequest = std::get_if<Generate>(&request))
        return generateRequest->output.format == Format::Pdf;
    if (const auto* exportRequest = std::get_if<Export>(&request))
        return exportRequest->output.format == Format::Pdf;
    return false;
}

} // namespace cli
