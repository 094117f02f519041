/*
 * Builds every window of the program and wires their signals together over one shared random
 * source. Main-window buttons lead to the tool windows, character sharing leads to the party desk,
 * and both can open the table window, which is created only on first use. start shows the main
 * window and offers kept parties. end closes the tool windows, the table, the parties and the
 * generation windows, hides the main window and emits quitRequested. An application-wide event
 * filter routes Qt's quit event into end.
 */
#include "app/program.h"

#include "formkit/present_window.h"
#include "packaging/site_address.h"

#include <QCoreApplication>
#include <QEvent>

namespace app {

// Members are built in declaration order, so main_ and flow_ already exist when sharing_ and
// parties_ are given them.
Program::Program(rules::RandomSource& random, QObject* parent)
    : QObject(parent), flow_(main_, random), tools_(random), sharing_(main_, flow_), parties_(flow_, main_)
{
    sharing_.setPartyOpener([this](const QString& path, QWidget* over) { parties_.openFile(path, over); });
    connect(&sharing_, &sharing::CharacterSharing::addToPartyRequested, &parties_, &party::PartyDesk::addCharacter);
    connect(&sharing_, &sharing::CharacterSharing::partyRequested, &parties_, &party::PartyDesk::showParty);
    connect(&sharing_, &sharing::CharacterSharing::tableRequested, this, [this] { openTable(nullptr); });
    connect(&parties_, &party::PartyDesk::tableRequested, this, &Program::openTable);
    sharing_.setSiteAddress(QString::fromUtf8(tolem::siteAddress.data(), qsizetype(tolem::siteAddress.size())));
    connect(&main_, &ui::MainWindow::aboutClicked, &tools_, &tools::ToolWindows::showAbout);
    connect(&main_, &ui::MainWindow::diceRequested, &tools_, &tools::ToolWindows::showDice);
    connect(&main_, &ui::MainWindow::experienceTableRequested, &tools_, &tools::ToolWindows::showExperienceTable);
    connect(&main_, &ui::MainWindow::monsterRequested, &tools_, &tools::ToolWindows::showMonster);
    connect(&main_, &ui::MainWindow::helpRequested, &tools_, &tools::ToolWindows::showHelp);
    connect(&main_, &ui::MainWindow::quitClicked, this, &Program::end);
    // The end of the desktop session asks the application to quit, which Qt
    // would pass on as close requests that the sub-profession window refuses.
    if (QCoreApplication* application = QCoreApplication::instance())
        application->installEventFilter(this);
}

Program::~Program() = default;

void Program::openTable(party::PartyWindow* party)
{
    // Without a party, the table keeps the party it already shows; failing that,
    // parties_.showParty() supplies one.
    if (!party)
        party = table_ && table_->party() ? table_->party() : parties_.showParty();
    // The table window is built once and reused; the lambda lets it fetch a party from the desk
    // later.
    if (!table_)
        table_ = std::make_unique<hosting::TableWindow>([this] { return parties_.showParty(); });
    table_->open(party);
}

void Program::start()
{
    formkit::presentWindow(main_);
    parties_.offerKept();
}

void Program::bringForward()
{
    main_.show();
    main_.raise();
    main_.activateWindow();
}

bool Program::openCharacterFile(const QString& path)
{
    return sharing_.openFile(path, &main_);
}

bool Program::openCharacterLink(const QString& link)
{
    return sharing_.openLink(link, &main_);
}

bool Program::eventFilter(QObject* watched, QEvent* event)
{
    // Returning true swallows the Quit event, so no window gets a close request it could refuse;
    // end() runs instead.
    if (watched == QCoreApplication::instance() && event->type() == QEvent::Quit) {
        end();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void Program::end()
{
    tools_.closeAll();
    // The phones learn that what still waits was dropped.
    if (table_)
        table_->close();
    // Unsaved parties stay kept aside and are offered at the next start.
    parties_.closeAll();
    flow_.closeWindows();
    main_.hide();
    emit quitRequested();
}

} // namespace app
