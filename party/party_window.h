#pragma once

#include "character/party_file.h"
#include "sharing/file_question.h"

#include <QHash>
#include <QMainWindow>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QLineEdit;
class QMenu;
class QTableWidget;
class QTableWidgetItem;

namespace party {

// The game master's party ("Družina"): one party file edited as an editor
// edits a document. Lists every member with what a game master looks up,
// keeps their Životy and notes during play, orders them, adds and removes
// them with a way back, and saves the file whole or not at all.
class PartyWindow : public QMainWindow {
    Q_OBJECT

public:
    explicit PartyWindow(QWidget* parent = nullptr);
    ~PartyWindow() override;

    const character::Party& party() const { return party_; }
    // The file it edits; empty for a party never saved.
    QString path() const { return path_; }
    bool isModified() const { return modified_; }

    // Shows `party` as the file at `path` holds it; members without an id get one.
    void load(character::Party party, const QString& path, bool modified = false);

    // Adds a character; one already in the party (same name, race and
    // profession) asks whether to update that member instead. `done` learns
    // whether the party took it (false: the question was cancelled).
    void addCharacter(character::SavedCharacter character, std::function<void(bool taken)> done = {});
    // Adds it as a member of its own, even when the party has the same one.
    void addAsNewMember(character::SavedCharacter character);
    // Members of another party: asks once whether to replace this party or
    // add them, and once for all that are already in it.
    void takeParty(character::Party other, const QString& fromFile);
    // A file or a link, as a drop or a paste gives it.
    void addFromFile(const QString& path);
    void addFromLink(const QString& link);

    // Goes without asking, its changes unsaved (the program's end).
    void abandon();

    // Saves to its file, or asks for one; false when nothing was saved.
    bool save();
    void saveAs();
    // The same life change a member's Životy cell takes: "+3", "-3", "7".
    bool changeLife(int row, const QString& typed);
    void setInitiative(int row, std::optional<int> initiative);
    void sortByName();
    void sortByInitiative();
    void removeMember(int row);
    void undo();

    QTableWidget* table() const { return table_; }
    QString note() const;

    // The party files last used, offered in the window's menu.
    void setRecentFiles(const QStringList& paths);

    // Replaces the file dialogs, for tests.
    void setAskForPath(sharing::AskForPath ask) { ask_ = std::move(ask); }
    // Where a save goes when the user is asked first.
    void setStartFolder(const QString& folder) { startFolder_ = folder; }

signals:
    void openOnSheet(const character::SavedCharacter& character);
    // Anything the user would not want lost changed (also a new name or a note).
    void changed();
    // The file it edits is now `path`: saved there, or under a new name.
    void saved(const QString& path);
    void openRequested();
    void openFileRequested(const QString& path);
    void newPartyRequested();
    void printRequested();
    void printSummaryRequested();
    // "Hrát u stolu…": the phones at the table send their characters into this party.
    void tableRequested();
    // Closed for good: after the question about unsaved changes, if any.
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildMenus();
    void fill();
    void fillRow(int row);
    // Every change goes through here: a step back is kept, the file marked changed.
    void change(const QString& said, const std::function<void(character::Party&)>& edit);
    void say(const QString& text);
    int currentRow() const;
    void selectRow(int row);
    void cellEdited(QTableWidgetItem* item);
    void updateTitle();
    void askToKeepChanges();
    void complain(const QString& title, const QString& message);

    character::Party party_;
    QString path_;
    QString startFolder_;
    bool modified_ = false;
    bool filling_ = false;
    bool closing_ = false;
    bool abandoned_ = false;
    std::vector<character::Party> undo_;
    QHash<QString, int> initiative_; // by member id; the order of one fight, not kept in the file
    sharing::AskForPath ask_ = sharing::askWithFileDialog;

    QLineEdit* name_ = nullptr;
    QTableWidget* table_ = nullptr;
    QLabel* note_ = nullptr;
    QMenu* recent_ = nullptr;
};

} // namespace party
