#pragma once

#include "formkit/on_demand_window.h"
#include "sharing/file_question.h"
#include "sharing/link_window.h"
#include "storage/character_storage.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QWidget;

namespace ui {
class GenerationFlow;
class MainWindow;
class SheetWindow;
} // namespace ui

namespace sharing {

class SheetMenu;

// Keeps and shares the current character: a character file, the sheet's page
// as a PDF, the sheet as text on the clipboard, its link copied or as a QR
// code; and opens a character file or link into the flow. Every refusal is a Czech note; nothing it refuses changes the
// record.
class CharacterSharing : public QObject {
    Q_OBJECT

public:
    CharacterSharing(ui::MainWindow& main, ui::GenerationFlow& flow, QObject* parent = nullptr);
    ~CharacterSharing() override;

    // The web edition's address, which links begin with; with none (empty)
    // the sheet offers no link.
    void setSiteAddress(const QString& address);
    // The open window with the current character's link, or nullptr.
    LinkWindow* linkWindow() const;

    // Party files opened anywhere go here, rather than being refused as no character.
    using PartyOpener = std::function<void(const QString& path, QWidget* parent)>;
    void setPartyOpener(PartyOpener opener) { partyOpener_ = std::move(opener); }
    // Replaces the file dialogs, for tests.
    void setAskForPath(AskForPath ask) { ask_ = std::move(ask); }

signals:
    // The sheet's "Přidat do družiny", with the character as it is now.
    void addToPartyRequested(const character::SavedCharacter& character);
    // The main window's background menu asks for the party.
    void partyRequested();
    // The main window's background menu asks to play at a table.
    void tableRequested();

public slots:
    void saveCharacter();
    void savePdf();
    void copyAsText();
    void copyLink();
    void showLink();
    // The file dialog belongs to `window`, the main window or the sheet.
    void openWithDialog(QWidget* window);
    // The file becomes the current character; refused, a note over `parent`
    // (the main window when none or hidden) names the file and the reason.
    bool openFile(const QString& path, QWidget* parent = nullptr);
    // The same for a character link.
    bool openLink(const QString& link, QWidget* parent = nullptr);

private:
    // Takes a character read from a file or a link, or says why there is none.
    bool take(storage::CharacterRead read, QWidget* parent);
    // Sets up the sheet's menu and drop once the flow has made the sheet.
    void attach(ui::SheetWindow* sheet);
    // Asks on the sheet where to save; `save` gets the path, with the suffix.
    void askForSavePath(const QString& title, const QString& filter, const QString& suffix,
                        std::function<void(const QString& path)> save);
    // The folder of the last file in this run, else the documents folder, else home.
    QString startFolder() const;
    void remember(const QString& path);
    void complain(QWidget* parent, const QString& title, const QString& message);
    // The main window's "Konec" must always answer: nothing shown over it blocks it.
    bool blocks(const QWidget* window) const;

    ui::MainWindow& main_;
    ui::GenerationFlow& flow_;
    AskForPath ask_ = askWithFileDialog;
    QString folder_; // where the last file went or came from in this run
    QString siteAddress_;
    PartyOpener partyOpener_;
    SheetMenu* sheetMenu_ = nullptr;
    std::unique_ptr<formkit::OnDemandWindow<LinkWindow>> linkWindow_;
};

} // namespace sharing
