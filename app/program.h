#pragma once

#include "hosting/table_window.h"
#include "party/party_desk.h"
#include "rules/random_source.h"
#include "sharing/character_sharing.h"
#include "tools/tool_windows.h"
#include "ui/generation_flow.h"
#include "ui/main_window.h"
#include "ui/sheet_window.h"

#include <QObject>

#include <memory>

namespace app {

// Every window of the program and the wiring between them, over one source
// of chance.
class Program : public QObject {
    Q_OBJECT

public:
    explicit Program(rules::RandomSource& random, QObject* parent = nullptr);
    ~Program() override;

    ui::MainWindow& mainWindow() { return main_; }
    ui::SheetWindow& sheetWindow() { return flow_.sheetWindow(); }
    ui::GenerationFlow& flow() { return flow_; }
    tools::ToolWindows& toolWindows() { return tools_; }
    sharing::CharacterSharing& sharing() { return sharing_; }
    party::PartyDesk& parties() { return parties_; }
    // The table's window, or nullptr before the first "Hrát u stolu…".
    hosting::TableWindow* tableWindow() const { return table_.get(); }

    // "Hrát u stolu…": the table for `party`; from the main window (nullptr) for the party last worked with.
    void openTable(party::PartyWindow* party);

    // Opens the main window, centred.
    void start();
    // The main window in front, as a later start of the program wants it.
    void bringForward();

    // A character file given at start-up or from outside: shown as saved, or
    // a note saying why not. False when it was refused.
    bool openCharacterFile(const QString& path);
    // The same for a character link.
    bool openCharacterLink(const QString& link);

public slots:
    // "Konec": every window goes, then quitRequested asks for the end.
    void end();

signals:
    void quitRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ui::MainWindow main_;
    ui::GenerationFlow flow_;
    tools::ToolWindows tools_;
    sharing::CharacterSharing sharing_;
    party::PartyDesk parties_;
    std::unique_ptr<hosting::TableWindow> table_;
};

} // namespace app
