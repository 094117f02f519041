/*
 * Manages the party windows: makeWindow creates each one, connects its signals back here, and
 * tracks it in a guarded list and as the last window worked with. The recent-file list is read
 * from a text file in the application's data folder at construction and rewritten whenever a party
 * file is saved or opened. Each change to a modified party writes a copy of it, plus its file
 * path, into keepFolder under a per-window name; saving or closing the window deletes them, and
 * offerKept and askAboutKept bring them back at the next start. Printing renders a PDF and hands
 * it to a PrintTask owned by the window.
 */
#include "party/party_desk.h"

#include "character/party.h"
#include "formkit/dialogs.h"
#include "formkit/form_kit.h"
#include "formkit/present_window.h"
#include "party/party_window.h"
#include "printing/print_task.h"
#include "sheet/party_summary_page.h"
#include "sheet/sheet_area.h"
#include "sheet/sheet_page.h"
#include "storage/atomic_file.h"
#include "storage/character_storage.h"
#include "ui/generation_flow.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>
#include <QTimer>

namespace party {

namespace {

// The cap applies both when the list is read at start and in remember().
constexpr int recentCount = 8;
// Holds the base name of the window's kept files. It starts as a fresh member id and is replaced
// by the kept base when a party is restored, so further changes overwrite the same copies.
const char* const keepNameProperty = "tolemKeepName";
const QString keptSuffix = QStringLiteral(".tolem");
// The companion file holds the party's own file path, which is empty for a party never saved.
const QString keptPathSuffix = QStringLiteral(".cesta");

QString dataFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

QString recentListPath()
{
    return QDir(dataFolder()).filePath(QStringLiteral("nedavne-druziny.txt"));
}

// canonicalFilePath resolves links and "." or ".." parts but is empty for a missing file; the
// absolute path is used then. Either way, one file compares equal however it was named.
QString canonical(const QString& path)
{
    const QString resolved = QFileInfo(path).canonicalFilePath();
    return resolved.isEmpty() ? QFileInfo(path).absoluteFilePath() : resolved;
}

} // namespace

PartyDesk::PartyDesk(ui::GenerationFlow& flow, QWidget& mainWindow, QObject* parent)
    : QObject(parent), flow_(flow), main_(mainWindow)
{
    // A missing list leaves no recent files. Blank lines are skipped, and lines past the cap are
    // ignored.
    QFile list(recentListPath());
    if (list.open(QIODevice::ReadOnly))
        for (const QString& line : QString::fromUtf8(list.readAll()).split(u'\n', Qt::SkipEmptyParts))
            if (recent_.size() < recentCount)
                recent_.append(line);
}

PartyDesk::~PartyDesk()
{
    // closeAll abandons the windows but leaves their kept copies on disk for the next start.
    closeAll();
}

QString PartyDesk::keepFolder()
{
    return QDir(dataFolder()).filePath(QStringLiteral("neulozene-druziny"));
}

QList<PartyWindow*> PartyDesk::windows() const
{
    // Windows already destroyed are null guarded pointers and are left out.
    QList<PartyWindow*> open;
    for (const QPointer<PartyWindow>& window : windows_)
        if (window)
            open.append(window);
    return open;
}

void PartyDesk::setAskForPath(sharing::AskForPath ask)
{
    ask_ = std::move(ask);
    // Windows already open take the new function too, not only those made later.
    for (PartyWindow* window : windows())
        window->setAskForPath(ask_);
}

PartyWindow* PartyDesk::makeWindow()
{
    auto* window = new PartyWindow;
    window->setAskForPath(ask_);
    // Each window gets its own id, so the kept copies of two unsaved parties never share files.
    window->setProperty(keepNameProperty, QString::fromStdString(character::newMemberId()));
    window->setRecentFiles(recent_);
    // Closed windows are cleared here: inside their own destruction a guarded pointer cannot be read.
    windows_.removeAll(nullptr);
    windows_.append(window);
    connect(window, &PartyWindow::openOnSheet, this, [this](const character::SavedCharacter& character) {
        flow_.takeCharacter(character.postava, character.run);
    });
    connect(window, &PartyWindow::changed, this, [this, window] {
        last_ = window;
        keep(window);
    });
    // Once saved, the party is safe in its file, so its kept copies are deleted; closing the
    // window deletes them the same way.
    connect(window, &PartyWindow::saved, this, [this, window](const QString& path) {
        remember(path);
        forget(window);
    });
    connect(window, &PartyWindow::closed, this, [this, window] { forget(window); });
    connect(window, &PartyWindow::newPartyRequested, this, [this] { newParty(); });
    connect(window, &PartyWindow::openRequested, this, [this, window] { openWithDialog(window); });
    connect(window, &PartyWindow::openFileRequested, this,
            [this, window](const QString& path) { openFile(path, window); });
    connect(window, &PartyWindow::printRequested, this, [this, window] { print(window, false); });
    connect(window, &PartyWindow::printSummaryRequested, this, [this, window] { print(window, true); });
    connect(window, &PartyWindow::tableRequested, this, [this, window] { emit tableRequested(window); });
    last_ = window;
    return window;
}

PartyWindow* PartyDesk::newParty()
{
    PartyWindow* window = makeWindow();
    // Starts with an empty party and no file path.
    window->load({}, {});
    formkit::presentWindow(*window);
    return window;
}

PartyWindow* PartyDesk::showParty()
{
    // last_ becomes null when its window is destroyed. The order of choice is the last window
    // worked with, then the newest surviving one, then a new party.
    if (last_) {
        formkit::presentWindow(*last_);
        return last_;
    }
    if (const QList<PartyWindow*> open = windows(); !open.isEmpty()) {
        formkit::presentWindow(*open.last());
        return open.last();
    }
    return newParty();
}

PartyWindow* PartyDesk::openFile(const QString& path, QWidget* parent)
{
    // A file already open is brought to the front instead of getting a second window.
    const QString wanted = canonical(path);
    for (PartyWindow* window : windows())
        if (!window->path().isEmpty() && canonical(window->path()) == wanted) {
            formkit::presentWindow(*window);
            last_ = window;
            return window;
        }
    storage::PartyRead read = storage::readPartyFile(path);
    if (!read.error.isEmpty()) {
        // The note goes over the asking window while it is visible and blocks only that window;
        // otherwise it goes over the main window and blocks nothing.
        QWidget* over = parent && parent->isVisible() ? parent : &main_;
        QMessageBox* box = formkit::warningNote(over, QStringLiteral("Otevřít družinu"), read.error, "partyProblemBox");
        formkit::openDialog(*box, *over, over == &main_ ? formkit::Blocking::Nothing : formkit::Blocking::Window);
        return nullptr;
    }
    PartyWindow* window = makeWindow();
    // A character file opened as a party starts a new one, saved under a name of its own.
    window->load(std::move(read.party), read.isParty ? path : QString(), !read.isParty);
    if (read.isParty)
        remember(path);
    else
        keep(window);
    formkit::presentWindow(*window);
    return window;
}

void PartyDesk::addCharacter(const character::SavedCharacter& character)
{
    PartyWindow* window = showParty();
    window->addCharacter(character);
}

void PartyDesk::openWithDialog(PartyWindow* window)
{
    // Starts in the folder of the window's own file; for an unsaved party, in the folder of the
    // most recent file, or else in the home folder.
    const QString folder = window->path().isEmpty()
                               ? (recent_.isEmpty() ? QDir::homePath() : QFileInfo(recent_.first()).absolutePath())
                               : QFileInfo(window->path()).absolutePath();
    sharing::FileQuestion question{sharing::FileQuestion::Open,
                                   QStringLiteral("Otevřít družinu"),
                                   folder,
                                   {QStringLiteral("Družiny Tolem (*.tolem)"), QStringLiteral("Všechny soubory (*)")},
                                   {},
                                   true};
    // The guarded pointer becomes null if the window closes before the answer arrives, and
    // openFile then puts any note over the main window. An empty path means the question was
    // cancelled.
    ask_(window, question, [this, window = QPointer<PartyWindow>(window)](const QString& path) {
        if (!path.isEmpty())
            openFile(path, window);
    });
}

void PartyDesk::remember(const QString& path)
{
    // Moves the path to the front without duplicating it: [A, B, C] with B gives [B, A, C]. A
    // ninth path drops the oldest one.
    const QString absolute = QFileInfo(path).absoluteFilePath();
    recent_.removeAll(absolute);
    recent_.prepend(absolute);
    while (recent_.size() > recentCount)
        recent_.removeLast();
    QDir().mkpath(dataFolder());
    // Only a convenience: a list that cannot be written is not worth a message.
    (void)storage::saveAtomically(recentListPath(), recent_.join(u'\n').toUtf8() + '\n');
    for (PartyWindow* window : windows())
        window->setRecentFiles(recent_);
}

// Every change of a party not saved is written aside at once, so that a crash loses nothing.
void PartyDesk::keep(PartyWindow* window)
{
    // An unmodified window writes nothing and leaves any copies from earlier changes as they are.
    if (!window->isModified())
        return;
    const QString name = window->property(keepNameProperty).toString();
    QDir().mkpath(keepFolder());
    const QDir folder(keepFolder());
    (void)storage::writePartyFile(folder.filePath(name + keptSuffix), window->party());
    (void)storage::saveAtomically(folder.filePath(name + keptPathSuffix), window->path().toUtf8());
}

void PartyDesk::forget(PartyWindow* window)
{
    const QString name = window->property(keepNameProperty).toString();
    const QDir folder(keepFolder());
    QFile::remove(folder.filePath(name + keptSuffix));
    QFile::remove(folder.filePath(name + keptPathSuffix));
}

// Once the file named at the start is open: shown before it, the question would wait unseen behind its window.
void PartyDesk::offerKept()
{
    // The last run's parties only, listed before this run keeps any of its own.
    const QDir folder(keepFolder());
    // Sorted newest first. This runs before the current run keeps anything, so only files left by
    // earlier runs are listed.
    const QStringList kept = folder.entryList({QStringLiteral("*") + keptSuffix}, QDir::Files, QDir::Time);
    if (kept.isEmpty())
        return;
    QStringList names;
    for (const QString& file : kept) {
        const storage::PartyRead read = storage::readPartyFile(folder.filePath(file));
        names << (read.party.name.empty() ? QStringLiteral("Nová družina") : QString::fromStdString(read.party.name));
    }
    // Deferred to the event loop, so the question opens only after the current call has returned.
    QTimer::singleShot(0, this, [this, kept, names] { askAboutKept(kept, names); });
}

void PartyDesk::askAboutKept(const QStringList& kept, const QStringList& names)
{
    auto* box = new QMessageBox(QMessageBox::Question, QStringLiteral("Družina"),
                                QStringLiteral("Minule zůstaly neuložené družiny (%1): %2. Obnovit je?")
                                    .arg(kept.size())
                                    .arg(names.join(QStringLiteral(", "))),
                                QMessageBox::NoButton, &main_);
    box->setObjectName("keptQuestion");
    // The box deletes itself when closed; the finished handler reads clickedButton before that
    // happens.
    box->setAttribute(Qt::WA_DeleteOnClose);
    QPushButton* restore = box->addButton(QStringLiteral("&Obnovit"), QMessageBox::AcceptRole);
    QPushButton* discard = box->addButton(QStringLiteral("&Zahodit"), QMessageBox::DestructiveRole);
    box->addButton(QStringLiteral("&Později"), QMessageBox::RejectRole);
    box->setDefaultButton(restore);
    // "Později" matches neither button, so every file stays on disk for the next start. The other
    // two choices act only on the files listed when the question was offered.
    connect(box, &QMessageBox::finished, this, [this, box, restore, discard, kept] {
        const QDir folder(keepFolder());
        for (const QString& file : kept) {
            // The base name without ".tolem" also names the path file, and it becomes the window's
            // keep name.
            const QString base = file.chopped(keptSuffix.size());
            const QString keptPath = folder.filePath(base + keptPathSuffix);
            if (box->clickedButton() == restore) {
                storage::PartyRead read = storage::readPartyFile(folder.filePath(file));
                // An unreadable copy is skipped and left on disk.
                if (!read.error.isEmpty())
                    continue;
                QFile pathFile(keptPath);
                QString path = pathFile.open(QIODevice::ReadOnly) ? QString::fromUtf8(pathFile.readAll()) : QString();
                // One window a file: its window, opened meanwhile and unchanged, takes the kept changes;
                // one with changes of its own leaves them a party of their own.
                PartyWindow* window = nullptr;
                for (PartyWindow* open : windows())
                    if (!path.isEmpty() && !open->path().isEmpty() && canonical(open->path()) == canonical(path)) {
                        if (open->isModified())
                            path.clear();
                        else
                            window = open;
                    }
                if (!window)
                    window = makeWindow();
                // The restored window takes over the kept base name, so later changes overwrite
                // these files and saving deletes them.
                window->setProperty(keepNameProperty, base);
                window->load(std::move(read.party), path, true);
                formkit::presentWindow(*window);
            } else if (box->clickedButton() == discard) {
                QFile::remove(folder.filePath(file));
                QFile::remove(keptPath);
            }
        }
    });
    formkit::openDialog(*box, main_, formkit::Blocking::Nothing);
}

void PartyDesk::closeAll()
{
    for (PartyWindow* window : windows()) {
        // Disconnecting first keeps abandon() from reaching forget() through the closed signal, so
        // the kept copies survive.
        window->disconnect(this);
        window->abandon();
    }
    windows_.clear();
}

void PartyDesk::print(PartyWindow* window, bool summary)
{
    const character::Party& party = window->party();
    // An empty party is refused with a note and nothing is rendered.
    if (party.members.empty()) {
        QMessageBox* box = formkit::warningNote(window, QStringLiteral("Tisk"),
                                                QStringLiteral("Družina nemá žádnou postavu."), "partyProblemBox");
        formkit::openDialog(*box, *window, formkit::Blocking::Window);
        return;
    }
    const QString title = party.name.empty() ? QStringLiteral("Družina") : QString::fromStdString(party.name);
    QByteArray pdf;
    if (summary) {
        pdf = sheet::partySummaryPdf(party);
    } else {
        QBuffer buffer(&pdf);
        buffer.open(QIODevice::WriteOnly);
        sheet::SheetPdfWriter writer(buffer, title);
        sheet::SheetArea area;
        bool whole = true;
        for (const character::PartyMember& member : party.members) {
            area.showPostava(member.character.postava);
            // Every member's page is still attempted after a failure, because addPage is called
            // before `whole` is tested; any single failure still marks the PDF as incomplete.
            whole = writer.addPage(&area) && whole;
        }
        // Any failure empties the PDF, which sends it to the error note below.
        if (!writer.finish() || !whole)
            pdf.clear();
    }
    // The task belongs to the window and deletes itself when finished. A print withdrawn by the
    // user brings no note.
    auto* task = new printing::PrintTask(window);
    connect(task, &printing::PrintTask::finished, window, [window, task](const printing::PrintOutcome& outcome) {
        task->deleteLater();
        if (!outcome.ok() && outcome.result != printing::PrintOutcome::Result::Withdrawn) {
            QMessageBox* box =
                formkit::warningNote(window, QStringLiteral("Tisk"), outcome.message(), "partyProblemBox");
            formkit::openDialog(*box, *window, formkit::Blocking::Window);
        }
    });
    // An empty PDF never reaches start(). A task that fails to start is deleted and replaced by a
    // note.
    if (pdf.isEmpty() || !task->start(pdf, title)) {
        task->deleteLater();
        QMessageBox* box =
            formkit::warningNote(window, QStringLiteral("Tisk"),
                                 QStringLiteral("Družinu se nepodařilo převést k tisku."), "partyProblemBox");
        formkit::openDialog(*box, *window, formkit::Blocking::Window);
    }
}

} // namespace party
