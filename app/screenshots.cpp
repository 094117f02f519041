// Renders the program's windows offscreen into PNG files for the README.
// Usage: tolem_screenshots [output directory] [window name...]

#include "app/fonts.h"
#include "app/program.h"
#include "character/character_file.h"
#include "character/party.h"
#include "hosting/table_window.h"
#include "party/party_window.h"
#include "rules/character_run.h"
#include "rules/mersenne_source.h"
#include "sharing/link_window.h"
#include "table/table_server.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <array>
#include <cstdio>

namespace {

// A window's control, which must be there: the screenshots follow the layout tables.
template <typename T>
T* control(const QWidget* window, const char* name)
{
    T* found = window->findChild<T*>(name);
    if (!found)
        qFatal("%s: no %s named %s", qPrintable(window->objectName()), T::staticMetaObject.className(), name);
    return found;
}

QPushButton* button(const QWidget* window, const char* name)
{
    return control<QPushButton>(window, name);
}

void fillMainWindow(app::Program& program, const char* name, const char* race, const char* profession,
                    const char* level)
{
    ui::MainWindow& main = program.mainWindow();
    control<QLineEdit>(&main, "Text1")->setText(QString::fromUtf8(name));
    control<QComboBox>(&main, "Combo1")->setEditText(QString::fromUtf8(race));
    control<QComboBox>(&main, "Combo2")->setEditText(QString::fromUtf8(profession));
    control<QComboBox>(&main, "Combo3")->setEditText(QString::fromUtf8(level));
}

QWidget* openMain(app::Program& program)
{
    return &program.mainWindow();
}

// A sixth-level character all the way through: generate, pick, "Podívat".
QWidget* openSheet(app::Program& program)
{
    fillMainWindow(program, "Lesana", "Elf", "Hraničář", "6.úroveň");
    button(&program.mainWindow(), "Command1")->click();
    button(&program.flow().subpovolaniWindow(), "Command2")->click();
    button(program.flow().confirmationWindow(), "Command1")->click();
    return &program.sheetWindow();
}

// Where the web edition of the screenshots is published: the menu offers links.
const QString siteAddress = QStringLiteral("https://tolem.example.org/");

// The same sheet with its context menu open, as after a right click on its background.
QWidget* openContextMenu(app::Program& program)
{
    program.sharing().setSiteAddress(siteAddress);
    auto* sheet = static_cast<ui::SheetWindow*>(openSheet(program));
    sheet->findChild<QMenu*>("sheetMenu")->popup(sheet->clientArea()->mapToGlobal(QPoint(110, 262)));
    return sheet;
}

// The sheet's character as a QR code, its link and the copy button.
QWidget* openLink(app::Program& program)
{
    program.sharing().setSiteAddress(siteAddress);
    openSheet(program);
    program.sharing().showLink();
    return program.sharing().linkWindow();
}

// The window, with any menu that is open over it.
QPixmap grabWithPopup(QWidget* window)
{
    QPixmap shot = window->grab();
    if (QWidget* popup = QApplication::activePopupWidget()) {
        QPainter painter(&shot);
        painter.drawPixmap(window->mapFromGlobal(popup->mapToGlobal(QPoint(0, 0))), popup->grab());
    }
    return shot;
}

// The sub-profession offer of a sixth-level Kouzelník.
QWidget* openSubpovolani(app::Program& program)
{
    fillMainWindow(program, "Radek", "Člověk", "Kouzelník", "6.úroveň");
    button(&program.mainWindow(), "Command1")->click();
    return &program.flow().subpovolaniWindow();
}

QWidget* openConfirmation(app::Program& program)
{
    fillMainWindow(program, "Radek", "Člověk", "Kouzelník", "1.úroveň");
    button(&program.mainWindow(), "Command1")->click();
    return program.flow().confirmationWindow();
}

// One throw of the ten-sided die.
QWidget* openDice(app::Program& program)
{
    program.toolWindows().showDice();
    QWidget* window = program.toolWindows().dice();
    button(window, "Command2")->click();
    return window;
}

// The hit points of a monster of vitality 4.
QWidget* openMonster(app::Program& program)
{
    program.toolWindows().showMonster();
    QWidget* window = program.toolWindows().monster();
    control<QLineEdit>(window, "Text1")->setText("4");
    button(window, "Command1")->click();
    return window;
}

QWidget* openTable(app::Program& program)
{
    program.toolWindows().showExperienceTable();
    return program.toolWindows().experienceTable();
}

QWidget* openHelp(app::Program& program)
{
    program.toolWindows().showHelp();
    return program.toolWindows().help();
}

QWidget* openAbout(app::Program& program)
{
    program.toolWindows().showAbout();
    return program.toolWindows().about();
}

// A party of four in play: wounds, a note, the name the game master gave it.
character::Party silverDragon()
{
    character::Party party;
    party.name = "Stříbrný drak";
    const rules::RunInput members[] = {
        {"Radek", "Člověk", "Kouzelník", "6.úroveň"},
        {"Bořek", "Trpaslík", "Válečník", "1.úroveň"},
        {"Eliška", "Elf", "Hraničář", "1.úroveň"},
        {"Drobek", "Hobit", "Zloděj", "1.úroveň"},
    };
    rules::MersenneSource random(7);
    for (const rules::RunInput& input : members) {
        const auto pair = rules::subpovolaniFor(input.profession);
        const std::optional<std::string_view> chosen =
            input.level == "6.úroveň" && pair ? std::optional<std::string_view>(pair->first) : std::nullopt;
        party.members.push_back(character::newMember({rules::runCharacter(input, chosen, random).postava, input}));
    }
    party.members[1].life = 3;
    party.members[1].note = "Otráven šípem, léčit do rána";
    party.members[3].note = "Dluží hostinskému 3 zl";
    return party;
}

QWidget* openParty(app::Program& program)
{
    party::PartyWindow* window = program.parties().newParty();
    window->load(silverDragon(), {});
    return window;
}

// The same party on the command line, as a terminal shows it: the program itself run in a scratch folder.
QWidget* openPartyCommands(app::Program& program)
{
    static QTemporaryDir folder;
    const auto write = [](const QString& path, const std::string& bytes) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly)
               && file.write(bytes.data(), qint64(bytes.size())) == qint64(bytes.size());
    };
    rules::MersenneSource random(11);
    const rules::RunInput zora{"Zora", "Kudůk", "Kouzelník", "1.úroveň"};
    if (!write(folder.filePath("drak.tolem"), character::partyFile(silverDragon()))
        || !write(folder.filePath("zora.tolem"),
                  character::characterFile({rules::runCharacter(zora, std::nullopt, random).postava, zora})))
        return nullptr;
    const QStringList commands[] = {
        {"druzina", "pridej", "drak.tolem", "zora.tolem"},
        {"druzina", "odeber", "drak.tolem", "Drobek"},
        {"druzina", "drak.tolem"},
    };
    const QString prompt = QStringLiteral("<span style=\"color: #8fd18f\">$</span> <b>%1</b>\n");
    QString shown;
    for (const QStringList& arguments : commands) {
        QProcess tolem;
        tolem.setWorkingDirectory(folder.path());
        tolem.setProcessChannelMode(QProcess::MergedChannels);
        tolem.start(QCoreApplication::applicationDirPath() + "/tolem", arguments);
        if (!tolem.waitForFinished(30000) || tolem.exitCode() != 0)
            return nullptr;
        shown += prompt.arg(("tolem " + arguments.join(' ')).toHtmlEscaped())
                 + QString::fromUtf8(tolem.readAll()).toHtmlEscaped();
    }
    auto* terminal = new QLabel("<pre>" + shown + prompt.arg(QString()) + "</pre>", &program.mainWindow(), Qt::Window);
    terminal->setTextFormat(Qt::RichText);
    terminal->setFont(QFont("DejaVu Sans Mono", 10));
    terminal->setStyleSheet("QLabel { background: #1e1f22; color: #d8dade; padding: 4px 12px; }");
    terminal->resize(terminal->sizeHint());
    return terminal;
}

// A character a phone at the table sends, as the page posts it.
void sendToTable(const table::TableServer& server, const character::SavedCharacter& character)
{
    const QByteArray body = QByteArray::fromStdString(character::characterFile(character));
    QTcpSocket socket;
    socket.connectToHost(server.address(), server.port());
    socket.write("POST " + QByteArray(table::apiPath) + " HTTP/1.1\r\nHost: " + server.address().toString().toLatin1()
                 + ':' + QByteArray::number(server.port()) + "\r\n" + table::tokenHeader + ": " + server.token()
                 + "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
    for (int round = 0; round < 500 && socket.state() != QAbstractSocket::UnconnectedState; ++round)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QCoreApplication::processEvents();
}

// The table on a computer without a network, three phones' characters in, one of them accepted.
QWidget* openStul(app::Program& program)
{
    // The window shows nothing of the page: a stand-in, whether or not the web edition was built.
    static QTemporaryDir site;
    QFile page(site.filePath(QStringLiteral("index.html")));
    if (!page.open(QIODevice::WriteOnly) || page.write("<!doctype html><title>Tolem</title>\n") <= 0)
        return nullptr;
    page.close();
    qputenv("TOLEM_SITE", site.path().toUtf8());
    party::PartyWindow* party = program.parties().newParty();
    program.openTable(party);
    hosting::TableWindow* window = program.tableWindow();
    window->setAddressSource([] { return QList<table::TableAddress>{}; });
    window->start(QHostAddress::LocalHost, table::firstPort);
    if (!window->server() || !window->server()->isListening())
        return nullptr;
    const rules::RunInput phones[] = {
        {"Zora", "Kudůk", "Kouzelník", "1.úroveň"},
        {"Bořek", "Trpaslík", "Válečník", "1.úroveň"},
        {"Eliška", "Elf", "Hraničář", "1.úroveň"},
    };
    rules::MersenneSource random(11);
    for (const rules::RunInput& input : phones)
        sendToTable(*window->server(), {rules::runCharacter(input, std::nullopt, random).postava, input});
    window->accept(0);
    window->arrivals()->setCurrentCell(1, 0);
    window->activateWindow();
    return window;
}

struct Shot {
    const char* name; // file name without ".png"
    QWidget* (*open)(app::Program&);
};

// Each shot starts from a fresh program, so their order does not matter.
constexpr std::array shots{
    Shot{"main", openMain},
    Shot{"sheet", openSheet},
    Shot{"context-menu", openContextMenu},
    Shot{"link", openLink},
    Shot{"subprofession", openSubpovolani},
    Shot{"confirmation", openConfirmation},
    Shot{"dice", openDice},
    Shot{"monster", openMonster},
    Shot{"table", openTable},
    Shot{"help", openHelp},
    Shot{"about", openAbout},
    Shot{"party", openParty},
    Shot{"party-commands", openPartyCommands},
    Shot{"stul", openStul},
};

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    app::registerFontSubstitutes();
    // Nothing of the user's own: no party kept from a real session is offered.
    QStandardPaths::setTestModeEnabled(true);

    const QStringList arguments = application.arguments().mid(1);
    const QDir output(arguments.value(0, "docs/screenshots"));
    const QStringList wanted = arguments.mid(1);
    QStringList known;
    for (const Shot& shot : shots)
        known << shot.name;
    for (const QString& name : wanted) {
        if (!known.contains(name)) {
            std::fprintf(stderr, "usage: screenshots [FOLDER [NAME...]]: unknown window '%s' (known: %s)\n",
                         qPrintable(name), qPrintable(known.join(' ')));
            return 2;
        }
    }
    if (!output.mkpath(".")) {
        std::fprintf(stderr, "cannot create %s\n", qPrintable(output.path()));
        return 1;
    }

    int failures = 0;
    for (const Shot& shot : shots) {
        if (!wanted.isEmpty() && !wanted.contains(shot.name))
            continue;
        rules::MersenneSource random(20240611);
        app::Program program(random);
        program.start();
        QWidget* window = shot.open(program);
        QApplication::processEvents();
        const QString file = output.filePath(QString(shot.name) + ".png");
        if (!window || !grabWithPopup(window).save(file)) {
            std::fprintf(stderr, "%s: not saved\n", qPrintable(file));
            ++failures;
            continue;
        }
        std::printf("%s\n", qPrintable(file));
    }
    return failures == 0 ? 0 : 1;
}
