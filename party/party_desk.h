#pragma once

#include "character/party_file.h"
#include "sharing/file_question.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

class QWidget;

namespace ui {
class GenerationFlow;
}

namespace party {

class PartyWindow;

// The game master's parties: one window per party file, the recently used
// files, and the copies that keep a party not yet saved through a crash or
// the end of the program, offered back at the next start.
class PartyDesk : public QObject {
    Q_OBJECT

public:
    PartyDesk(ui::GenerationFlow& flow, QWidget& mainWindow, QObject* parent = nullptr);
    ~PartyDesk() override;

    // The party file's window, opened or brought to the front; a refused
    // file is a note over `parent` saying why.
    PartyWindow* openFile(const QString& path, QWidget* parent = nullptr);
    PartyWindow* newParty();
    // The party last worked with, or a new one.
    PartyWindow* showParty();
    // Into the party last worked with (a new one when there is none).
    void addCharacter(const character::SavedCharacter& character);
    // Asks over the main window, as soon as the program runs, whether to bring back
    // parties the last run did not save.
    void offerKept();
    // Every party window goes without a question; their kept copies stay for the next start.
    void closeAll();

    QList<PartyWindow*> windows() const;
    QStringList recentFiles() const { return recent_; }
    // Replaces the file dialogs, for tests.
    void setAskForPath(sharing::AskForPath ask);

    // Where unsaved parties are kept.
    static QString keepFolder();

signals:
    // A party window's "Hrát u stolu…".
    void tableRequested(party::PartyWindow* window);

private:
    PartyWindow* makeWindow();
    void openWithDialog(PartyWindow* window);
    void remember(const QString& path);
    void keep(PartyWindow* window);
    void forget(PartyWindow* window);
    void print(PartyWindow* window, bool summary);
    void askAboutKept(const QStringList& kept, const QStringList& names);

    ui::GenerationFlow& flow_;
    QWidget& main_;
    QList<QPointer<PartyWindow>> windows_;
    QPointer<PartyWindow> last_;
    QStringList recent_;
    sharing::AskForPath ask_ = sharing::askWithFileDialog;
};

} // namespace party
