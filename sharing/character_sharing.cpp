/*
 * Connects the main window and each sheet the flow makes to saving, opening and sharing the flow's
 * current character. The constructor sets up the open action, the main window's background menu,
 * drop and paste; attach does the same for each sheet with its SheetMenu and link window. Saving
 * asks through ask_ via askForSavePath; opening runs through openFile or openLink into take, which
 * hands the character to flow_.takeCharacter; every problem reaches the user through complain.
 * folder_ carries the folder of the last file saved or opened into the next dialog.
 */
#include "sharing/character_sharing.h"

#include "character/character_file.h"
#include "character/file_name.h"
#include "character/link_deflate.h"
#include "character/sheet_text.h"
#include "formkit/dialogs.h"
#include "formkit/form_kit.h"
#include "sharing/background_menu.h"
#include "sharing/file_drop.h"
#include "sharing/link_paste.h"
#include "sharing/link_window.h"
#include "sharing/sheet_menu.h"
#include "sheet/sheet_page.h"
#include "storage/atomic_file.h"
#include "storage/character_storage.h"
#include "ui/generation_flow.h"
#include "ui/main_window.h"
#include "ui/sheet_window.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPointer>
#include <QStandardPaths>

namespace sharing {

namespace {

// A line about an earlier save cut short and mended, then what went wrong.
QString withNotice(const QString& notice, const QString& message)
{
    // Either text alone when the other is empty, else the notice, a space and the message; both
    // empty give an empty text, which callers take as nothing to say.
    return notice.isEmpty() ? message : message.isEmpty() ? notice : notice + u' ' + message;
}

const QString characterFilter = QStringLiteral("Postavy Tolem (*.tolem)");
const QString pdfFilter = QStringLiteral("Dokumenty PDF (*.pdf)");
const QString allFilesFilter = QStringLiteral("Všechny soubory (*)");
// character::suffix is a string_view, so its size is passed rather than relying on a terminator.
const QString characterSuffix = QString::fromUtf8(character::suffix.data(), qsizetype(character::suffix.size()));

character::SavedCharacter current(const ui::GenerationFlow& flow)
{
    character::SavedCharacter saved{flow.postava(), flow.lastRun()};
    // The run takes the character's current name, so the saved run names the character as it is
    // named now.
    saved.run.name = saved.postava.Jmeno;
    return saved;
}

QString currentLink(const QString& address, const ui::GenerationFlow& flow)
{
    return QString::fromStdString(character::characterLink(address.toStdString(), current(flow)));
}

} // namespace

CharacterSharing::CharacterSharing(ui::MainWindow& main, ui::GenerationFlow& flow, QObject* parent)
    : QObject(parent), main_(main), flow_(flow)
{
    auto* open = new QAction(QStringLiteral("&Otevřít postavu…"), &main_);
    open->setObjectName("mnuOtevritPostavu");
    open->setShortcut(QKeySequence::Open);
    open->setShortcutVisibleInContextMenu(true);
    // Added to the main window so its shortcut works there; the same action also goes into the
    // background menu.
    main_.addAction(open);
    // Queued, as every dialog here: a dialog run inside the trigger would
    // keep whoever triggered it (an assistive tool waiting for its answer) waiting.
    connect(
        open, &QAction::triggered, this, [this] { openWithDialog(&main_); }, Qt::QueuedConnection);
    auto* menu = new QMenu(&main_);
    menu->setObjectName("mainMenu");
    menu->setAccessibleName(QStringLiteral("Postava"));
    menu->setFont(QApplication::font(menu)); // the desktop's font, not the window's
    menu->addAction(open);
    auto* party = new QAction(QStringLiteral("&Družina"), &main_);
    party->setObjectName("mnuDruzina");
    connect(party, &QAction::triggered, this, &CharacterSharing::partyRequested, Qt::QueuedConnection);
    menu->addAction(party);
    auto* table = new QAction(QStringLiteral("Hrát u &stolu…"), &main_);
    table->setObjectName("mnuStul");
    connect(table, &QAction::triggered, this, &CharacterSharing::tableRequested, Qt::QueuedConnection);
    menu->addAction(table);
    // Parented to the central widget, so it lives as long as that area.
    new BackgroundMenu(*main_.centralWidget(), menu);
    // Files and links dropped or pasted on the main window report their problems over it.
    FileDrop* drop = FileDrop::install(main_);
    connect(drop, &FileDrop::dropped, this, [this](const QString& path) { openFile(path, &main_); });
    connect(drop, &FileDrop::linkDropped, this, [this](const QString& link) { openLink(link, &main_); });
    connect(LinkPaste::install(main_), &LinkPaste::pasted, this,
            [this](const QString& link) { openLink(link, &main_); });

    connect(&flow_, &ui::GenerationFlow::sheetWindowMade, this, &CharacterSharing::attach);
    // An open link window follows the character, as the sheet does.
    connect(&flow_, &ui::GenerationFlow::postavaChanged, this, [this] {
        // Only refreshes a link window that is already open; it never makes one.
        if (LinkWindow* window = linkWindow())
            window->setLink(currentLink(siteAddress_, flow_), QString::fromStdString(flow_.postava().Jmeno));
    });
}

CharacterSharing::~CharacterSharing() = default;

void CharacterSharing::setSiteAddress(const QString& address)
{
    siteAddress_ = address;
    // Before the first sheet there is no menu; attach passes the address on itself.
    if (sheetMenu_)
        sheetMenu_->offerLinks(!siteAddress_.isEmpty());
}

LinkWindow* CharacterSharing::linkWindow() const
{
    return linkWindow_ ? linkWindow_->get() : nullptr;
}

void CharacterSharing::attach(ui::SheetWindow* sheet)
{
    // sheetMenu_ keeps the newest sheet's menu, the one setSiteAddress updates.
    auto* menu = new SheetMenu(*sheet);
    sheetMenu_ = menu;
    menu->offerLinks(!siteAddress_.isEmpty());
    connect(menu, &SheetMenu::copyLinkRequested, this, &CharacterSharing::copyLink);
    connect(menu, &SheetMenu::showLinkRequested, this, &CharacterSharing::showLink, Qt::QueuedConnection);
    // Made on demand, a window of the sheet's, in front of it and gone with it.
    linkWindow_ = std::make_unique<formkit::OnDemandWindow<LinkWindow>>(formkit::Closing::Destroys,
                                                                        [sheet] { return new LinkWindow(sheet); });
    connect(
        menu, &SheetMenu::openRequested, this, [this, sheet] { openWithDialog(sheet); }, Qt::QueuedConnection);
    connect(menu, &SheetMenu::saveRequested, this, &CharacterSharing::saveCharacter, Qt::QueuedConnection);
    connect(menu, &SheetMenu::savePdfRequested, this, &CharacterSharing::savePdf, Qt::QueuedConnection);
    // Copies run no dialog, so they stay direct.
    connect(menu, &SheetMenu::copyRequested, this, &CharacterSharing::copyAsText);
    connect(
        menu, &SheetMenu::addToPartyRequested, this, [this] { emit addToPartyRequested(current(flow_)); },
        Qt::QueuedConnection);
    // The way forward from a failed print.
    connect(sheet, &ui::SheetWindow::savePdfRequested, this, &CharacterSharing::savePdf, Qt::QueuedConnection);
    FileDrop* drop = FileDrop::install(*sheet);
    connect(drop, &FileDrop::dropped, this, [this, sheet](const QString& path) { openFile(path, sheet); });
    connect(drop, &FileDrop::linkDropped, this, [this, sheet](const QString& link) { openLink(link, sheet); });
    connect(LinkPaste::install(*sheet), &LinkPaste::pasted, this,
            [this, sheet](const QString& link) { openLink(link, sheet); });
}

// What is saved is the character and the page as they were when the user
// asked: a generation while the dialog is up does not change them.
void CharacterSharing::saveCharacter()
{
    askForSavePath(QStringLiteral("Uložit postavu"), characterFilter, characterSuffix,
                   [this, saved = current(flow_)](const QString& path) {
                       QString notice;
                       const QString error = storage::writeCharacterFile(path, saved, &notice);
                       // The folder is remembered only after a save that worked; a notice about a
                       // mended earlier save is shown even then.
                       if (error.isEmpty())
                           remember(path);
                       if (const QString said = withNotice(notice, error); !said.isEmpty())
                           complain(&flow_.sheetWindow(), QStringLiteral("Uložit postavu"), said);
                   });
}

void CharacterSharing::savePdf()
{
    ui::SheetWindow& sheet = flow_.sheetWindow();
    const QString name = QString::fromStdString(flow_.postava().Jmeno);
    // Rendered before the dialog opens, so the PDF is the page as it stood when asked; with no
    // name, the window title names it.
    const QByteArray pdf = sheet::sheetPdf({sheet.clientArea()}, name.isEmpty() ? sheet.windowTitle() : name);
    askForSavePath(
        QStringLiteral("Uložit jako PDF"), pdfFilter, QStringLiteral("pdf"), [this, pdf](const QString& path) {
            QString notice;
            // An empty PDF means the conversion failed; the note names the target path with the
            // platform's separators.
            const QString error =
                pdf.isEmpty() ? QStringLiteral("Stránku postavy se nepodařilo převést do PDF; soubor %1 nebyl uložen.")
                                    .arg(QDir::toNativeSeparators(path))
                              : storage::saveAtomically(path, pdf, &notice);
            if (error.isEmpty())
                remember(path);
            if (const QString said = withNotice(notice, error); !said.isEmpty())
                complain(&flow_.sheetWindow(), QStringLiteral("Uložit jako PDF"), said);
        });
}

void CharacterSharing::copyAsText()
{
    const character::SavedCharacter saved = current(flow_);
    // The clipboard takes ownership of the data, which holds both the sheet as plain text and the
    // character file's bytes under the character MIME type.
    auto* data = new QMimeData;
    data->setText(QString::fromStdString(character::sheetText(saved.postava)));
    data->setData(QString::fromUtf8(character::mimeType.data(), qsizetype(character::mimeType.size())),
                  storage::characterBytes(saved));
    QGuiApplication::clipboard()->setMimeData(data);
}

void CharacterSharing::copyLink()
{
    // Without an address there is no link, and the sheet offers none.
    if (!siteAddress_.isEmpty())
        QGuiApplication::clipboard()->setText(currentLink(siteAddress_, flow_));
}

// The window shows the character as it was when asked; asked again, the
// character of that moment.
void CharacterSharing::showLink()
{
    if (siteAddress_.isEmpty())
        return;
    // Only a sheet menu asks for this, after attach has set linkWindow_.
    LinkWindow& window = linkWindow_->window();
    window.setLink(currentLink(siteAddress_, flow_), QString::fromStdString(flow_.postava().Jmeno));
    formkit::presentWindow(window);
    window.setFocus();
}

void CharacterSharing::openWithDialog(QWidget* window)
{
    // Opening takes no suffix; the dialog blocks the sheet but never the main window.
    FileQuestion question{
        FileQuestion::Open, QStringLiteral("Otevřít postavu"), startFolder(), {characterFilter, allFilesFilter}, {},
        blocks(window)};
    // QPointer turns a window closed while asking into null, so take then shows any note over the
    // main window.
    ask_(window, question, [this, window = QPointer<QWidget>(window)](const QString& path) {
        if (!path.isEmpty())
            openFile(path, window);
    });
}

bool CharacterSharing::openFile(const QString& path, QWidget* parent)
{
    // A party file is tried first only once an opener is set; without one, every path goes
    // straight to readCharacterFile.
    if (partyOpener_) {
        storage::PartyRead party = storage::readPartyFile(path);
        if (party.isParty) {
            partyOpener_(path, parent);
            remember(path);
            return true;
        }
    }
    // Only a file that was taken sets the next dialog's folder.
    if (!take(storage::readCharacterFile(path), parent))
        return false;
    remember(path);
    return true;
}

bool CharacterSharing::openLink(const QString& link, QWidget* parent)
{
    character::ReadResult read = character::readCharacterLink(link.toStdString());
    // Wrapped as a file read so take treats both alike; links never change folder_.
    return take({std::move(read.character), QString::fromStdString(read.error)}, parent);
}

bool CharacterSharing::take(storage::CharacterRead read, QWidget* parent)
{
    // A null or hidden parent gives way to the main window.
    QWidget* shown = parent && parent->isVisible() ? parent : &main_;
    if (!read.character) {
        complain(shown, QStringLiteral("Otevřít postavu"), withNotice(read.notice, read.error));
        return false;
    }
    // A character that was read after mending is still taken, with its notice shown first.
    if (!read.notice.isEmpty())
        complain(shown, QStringLiteral("Otevřít postavu"), read.notice);
    flow_.takeCharacter(std::move(read.character->postava), std::move(read.character->run));
    return true;
}

void CharacterSharing::askForSavePath(const QString& title, const QString& filter, const QString& suffix,
                                      std::function<void(const QString& path)> save)
{
    const QString folder = startFolder();
    // The dialog starts in startFolder, with a file name made from the character's name and the
    // suffix.
    const QString name =
        QString::fromStdString(character::suggestedFileName(flow_.postava().Jmeno, suffix.toStdString()));
    ui::SheetWindow& sheet = flow_.sheetWindow();
    // Every save is asked on the sheet, which the dialog blocks while it is up.
    ask_(&sheet, {FileQuestion::Save, title, QDir(folder).filePath(name), {filter}, suffix, blocks(&sheet)},
         [suffix, save = std::move(save)](const QString& path) {
             // savePath leaves a path that already ends in the suffix alone, so running it after
             // the dialog's own adds nothing; it still completes a path from a replaced ask_.
             if (!path.isEmpty())
                 save(savePath(path, suffix));
         });
}

QString CharacterSharing::startFolder() const
{
    if (!folder_.isEmpty())
        return folder_;
    // A documents folder that was never made would leave the dialog in the working directory.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Falls back to home when there is no documents location or it is no folder.
    return !documents.isEmpty() && QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

void CharacterSharing::remember(const QString& path)
{
    // Keeps the file's folder, not the file, as an absolute path.
    folder_ = QFileInfo(path).absolutePath();
}

bool CharacterSharing::blocks(const QWidget* window) const
{
    // True for every window but the main one, sheets included.
    return window != &main_;
}

void CharacterSharing::complain(QWidget* parent, const QString& title, const QString& message)
{
    QMessageBox* box = formkit::warningNote(parent, title, message, "sharingProblemBox");
    // The note blocks its parent only when that parent is not the main window.
    formkit::openDialog(*box, *parent, blocks(parent) ? formkit::Blocking::Window : formkit::Blocking::Nothing);
}

} // namespace sharing
