/*
 * Runs the table until SIGINT or SIGTERM. It loads the party file if one exists, loads the site,
 * picks an address, starts the server on the requested port or near the remembered one, and prints
 * the address and a QR code. Each arriving character is appended by PartyKeeper, which saves the
 * whole party atomically and takes the member back if saving fails; the server is then told
 * Accepted or Refused. A signal reaches the event loop as one byte on a non-blocking pipe, whose
 * notifier closes the server and ends the loop.
 */
#include "cli/table_command.h"

#include "character/party_file.h"
#include "character/shown_text.h"
#include "storage/atomic_file.h"
#include "storage/character_storage.h"
#include "table/address_choice.h"
#include "table/table_server.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSocketNotifier>

#include <qrcodegen.hpp>

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace cli {

namespace {

void say(const QString& text, std::FILE* stream = stdout)
{
    // Flushed at once so each line shows up immediately, even through a pipe.
    const QByteArray bytes = (text + u'\n').toUtf8();
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stream);
    std::fflush(stream);
}

int fail(const QString& message)
{
    say(QStringLiteral("tolem: ") + message, stderr);
    return exitFile;
}

QString shown(const std::string& text)
{
    return QString::fromStdString(character::shownText(text));
}

QString shown(const QString& text)
{
    return shown(text.toStdString());
}

// The code in Unicode half blocks, two rows of modules a line, with its quiet
// zone; on a terminal in black on white whatever the terminal's colours.
QString qrText(const QString& address, bool terminal)
{
    const QByteArray bytes = address.toUtf8();
    // Medium error correction; the address is encoded as UTF-8 text.
    const qrcodegen::QrCode code = qrcodegen::QrCode::encodeText(bytes.constData(), qrcodegen::QrCode::Ecc::MEDIUM);
    constexpr int quiet = 4;
    const int size = code.getSize();
    // qrcodegen's getModule reports light for coordinates outside the symbol, which is what draws
    // the quiet zone.
    const auto dark = [&](int x, int y) { return code.getModule(x, y); };
    QString text;
    // Each text line covers rows y and y + 1. For a 25-module code, rows run from -4 to 28, which
    // gives 17 lines; the last line's lower row is 29, outside and light.
    for (int y = -quiet; y < size + quiet; y += 2) {
        if (terminal)
            text += QStringLiteral("\x1b[30;107m");
        for (int x = -quiet; x < size + quiet; ++x) {
            const bool top = dark(x, y), bottom = dark(x, y + 1);
            text += top && bottom ? u'█' : top ? u'▀' : bottom ? u'▄' : u' ';
        }
        if (terminal)
            text += QStringLiteral("\x1b[0m");
        text += u'\n';
    }
    return text;
}

// SIGINT and SIGTERM, told to the event loop through a pipe.
int signalPipe[2] = {-1, -1};

void onSignal(int)
{
    const char byte = 1;
    // write is allowed in a signal handler; the pipe is non-blocking, so a full pipe drops the
    // byte instead of blocking.
    [[maybe_unused]] const auto written = ::write(signalPipe[1], &byte, 1);
}

// "The same character" in a party: the same name, race and profession.
bool sameCharacter(const character::SavedCharacter& a, const character::SavedCharacter& b)
{
    // Only these three fields are compared; two members can match while differing elsewhere.
    return a.postava.Jmeno == b.postava.Jmeno && a.postava.Rasa == b.postava.Rasa
           && a.postava.Povolani == b.postava.Povolani;
}

QString described(const character::SavedCharacter& saved)
{
    return QStringLiteral("„%1“ (%2, %3)")
        .arg(shown(saved.postava.Jmeno), shown(saved.postava.Rasa), shown(saved.postava.Povolani));
}

class PartyKeeper {
public:
    PartyKeeper(QString file, std::vector<character::SavedCharacter> party)
        : file_(std::move(file)), party_(std::move(party))
    {}

    // Saved with the new member, or a Czech reason why not (the file as it was).
    QString add(const character::SavedCharacter& saved)
    {
        // The member is pushed first so the saved bytes include it, and popped on refusal so
        // memory matches the file again.
        party_.push_back(saved);
        const std::string bytes = character::partyFile(party_);
        QString refusal;
        // An oversized party is refused without touching the file.
        if (bytes.size() > character::largestFile)
            refusal = QStringLiteral("družina by byla větší než 1 MiB");
        else
            refusal = storage::saveAtomically(file_, QByteArray::fromStdString(bytes));
        if (!refusal.isEmpty())
            party_.pop_back();
        return refusal;
    }

    const std::vector<character::SavedCharacter>& party() const { return party_; }

private:
    QString file_;
    std::vector<character::SavedCharacter> party_;
};

} // namespace

int serveTable(const ServeTable& request)
{
    // argc and argv are declared before the application so they outlive it, as QCoreApplication
    // keeps references to them.
    int argc = 1;
    char name[] = "tolem";
    char* argv[] = {name, nullptr};
    QCoreApplication application(argc, argv);

    // The party first: a file that is there but cannot be read is never written over.
    std::vector<character::SavedCharacter> members;
    // A missing file starts an empty party, written on the first save; an existing file that
    // yields no characters stops the table.
    if (QFileInfo::exists(request.partyFile)) {
        storage::CharactersRead read = storage::readCharactersFile(request.partyFile);
        if (read.characters.empty())
            return fail(read.error
                        + QStringLiteral(" Stůl do ní postavy neukládá; zvolte jiný soubor volbou --druzina."));
        members = std::move(read.characters);
    }
    PartyKeeper keeper(request.partyFile, std::move(members));

    const QString folder = table::siteFolder();
    QString error;
    std::optional<table::Site> site = table::Site::load(folder, &error);
    if (!site)
        return fail(error);

    QHostAddress address(request.address);
    if (request.address.isEmpty()) {
        const QList<table::TableAddress> offered = table::tableAddresses();
        if (offered.isEmpty())
            return fail(table::noAddressMessage()
                        + QStringLiteral(" Na počítači bez sítě stůl poběží volbou --adresa 127.0.0.1."));
        // The first address offered is taken.
        address = offered.front().address;
    }

    table::TableServer server(std::move(*site));
    QString notice;
    // An explicit port must be had as asked; otherwise a port near the remembered one is tried,
    // and notice tells of any change.
    const table::TableServer::Opened opened = request.port
                                                  ? server.listen(address, *request.port)
                                                  : server.listenNear(address, table::rememberedPort(), &notice);
    if (opened.failure != table::TableServer::Failure::None)
        return fail(opened.message);
    // The port actually bound is remembered for next time.
    table::rememberPort(server.port());

    if (::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return fail(QStringLiteral("Ctrl+C nelze zachytit: %1.").arg(qt_error_string(errno)));
    QSocketNotifier stop(signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&stop, &QSocketNotifier::activated, &application, [&] {
        server.close();
        say(QStringLiteral("Stůl ukončen."));
        QCoreApplication::exit(exitOk);
    });
    // The handlers go in only after the pipe and its notifier exist, so a signal's byte always has
    // a reader.
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);

    QObject::connect(
        &server, &table::TableServer::characterArrived, &application,
        [&](const QByteArray& id, const character::SavedCharacter& saved) {
            // Checked before adding, since afterwards the newcomer would match itself.
            const bool duplicate =
                std::any_of(keeper.party().begin(), keeper.party().end(),
                            [&](const character::SavedCharacter& member) { return sameCharacter(member, saved); });
            if (const QString refusal = keeper.add(saved); !refusal.isEmpty()) {
                server.decide(id, table::Outcome::Refused);
                say(QStringLiteral("Postavu %1 nelze uložit do družiny: %2").arg(described(saved), refusal), stderr);
                return;
            }
            server.decide(id, table::Outcome::Accepted);
            // The party's size after adding is the newcomer's place: a third member prints 3.
            say(duplicate ? QStringLiteral("Přišla postava %1; stejnou už družina má, přidána jako další "
                                           "člen (%2. v družině).")
                                .arg(described(saved))
                                .arg(keeper.party().size())
                          : QStringLiteral("Přišla postava %1, uložena do družiny (%2. v družině).")
                                .arg(described(saved))
                                .arg(keeper.party().size()));
        });

    if (!notice.isEmpty())
        say(notice);
    if (address.isLoopback())
        say(QStringLiteral("Adresa %1 je jen pro tento počítač: telefony se k ní nepřipojí.").arg(address.toString()));
    say(QStringLiteral("Stůl běží. Telefony u stolu otevřou adresu\n  %1\nnebo načtou tento kód:\n")
            .arg(server.pageAddress()));
    // Colour codes only on a terminal; a pipe or file gets plain blocks.
    say(qrText(server.pageAddress(), ::isatty(STDOUT_FILENO)));
    say(QStringLiteral("Postavy se ukládají do družiny „%1“. Ukončíte klávesami Ctrl+C.")
            .arg(shown(request.partyFile)));
    const int code = application.exec();
    // Default handlers are restored before the pipe is closed, so a late signal does not write to
    // a closed descriptor.
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    ::close(signalPipe[0]);
    ::close(signalPipe[1]);
    return code;
}

} // namespace cli
