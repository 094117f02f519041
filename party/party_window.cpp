/*
 * Shows a party of characters as a table in a main window and lets the game master edit
 * initiative, life and notes, add members from files, links, drops or pastes, sort, remove, undo
 * and save. Every change to the party goes through change(), which pushes a copy of the whole
 * party onto the undo stack, runs the edit, rebuilds the table with fill(), moves the selection
 * back, updates the title and emits changed(). Initiative values live apart from the party, in a
 * hash keyed by member id, so they are neither undone nor passed to writePartyFile. The filling_
 * flag keeps table rebuilds from reaching cellEdited as user edits. Closing with unsaved changes
 * asks first, and closing_ carries a wish to close through an asynchronous Save As.
 */
#include "party/party_window.h"

#include "character/link_deflate.h"
#include "character/party.h"
#include "formkit/dialogs.h"
#include "formkit/form_kit.h"
#include "sharing/file_drop.h"
#include "sharing/link_paste.h"
#include "storage/character_storage.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace party {

namespace {

// The value of each enumerator is its table column index; columnCount must stay last because it
// sizes the table and the per-row values array, and Note must stay just before it because fill()
// resizes every column before Note.
enum Column {
    Initiative,
    Name,
    Race,
    Profession,
    Subprofession,
    Level,
    Life,
    Magic,
    Defence,
    Mobility,
    Experience,
    Money,
    Strength,
    Dexterity,
    Constitution,
    Intelligence,
    Charm,
    Note,
    columnCount
};

// One entry per table column; fillRow and the constructor index by the column field, not by the
// entry's position in the array.
struct ColumnText {
    Column column;
    const char* heading;
    const char* fullName; // for a screen reader, where the heading is short
    bool number;
};

// clang-format off
constexpr ColumnText columns[] = {
    {Initiative,   "Inic.",       "Iniciativa",  true},
    {Name,         "Jméno",       "Jméno",       false},
    {Race,         "Rasa",        "Rasa",        false},
    {Profession,   "Povolání",    "Povolání",    false},
    {Subprofession,"Subpovolání", "Subpovolání", false},
    {Level,        "Úroveň",      "Úroveň",      false},
    {Life,         "Životy",      "Životy, nyní / nejvýše", true},
    {Magic,        "Mag.",        "Magenergie",  true},
    {Defence,      "OČ",          "Obranné číslo", true},
    {Mobility,     "Pohyb.",      "Pohyblivost", true},
    {Experience,   "Zkušenost",   "Zkušenost",   true},
    {Money,        "Peníze",      "Peníze",      true},
    {Strength,     "Síl",         "Síla a bonus", true},
    {Dexterity,    "Obr",         "Obratnost a bonus", true},
    {Constitution, "Odl",         "Odolnost a bonus", true},
    {Intelligence, "Int",         "Inteligence a bonus", true},
    {Charm,        "Chr",         "Charisma a bonus", true},
    {Note,         "Poznámka",    "Poznámka",    false},
};
// clang-format on

const QString partyFilter = QStringLiteral("Družiny Tolem (*.tolem)");
// Offered with the character filter when adding from a file; the save dialog offers only the party
// filter.
const QString allFilesFilter = QStringLiteral("Všechny soubory (*)");

// Converts with fromStdString, so the std::string is read as UTF-8.
QString text(const std::string& value)
{
    return QString::fromStdString(value);
}

// Joins an attribute and its bonus, e.g. "14" and "+1" give "14 / +1"; an empty bonus gives just
// "14".
QString withBonus(const std::string& value, const std::string& bonus)
{
    // Only an empty bonus drops the separator; an empty value with a bonus still gives " / +1".
    return bonus.empty() ? text(value) : text(value) + QStringLiteral(" / ") + text(bonus);
}

// Falls back to a fixed label, so status messages and accessible descriptions never carry a blank
// name.
QString memberName(const character::PartyMember& member)
{
    const QString name = text(member.character.postava.Jmeno);
    return name.isEmpty() ? QStringLiteral("(beze jména)") : name;
}

// Decides both which cells get ItemIsEditable in fillRow and whether activation edits a cell or
// opens the member's sheet.
bool editable(int column)
{
    return column == Initiative || column == Life || column == Note;
}

// The cell the keys act on is framed, so that a player at the keyboard sees
// which value a typed "-3" goes to; a row's selection alone does not say.
// An open editor is named after its column and member, for a screen reader.
class CellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Paints the cell normally first, then adds the frame only when the view has focus and this
    // index is the current one.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::paint(painter, option, index);
        const auto* view = qobject_cast<const QAbstractItemView*>(option.widget);
        if (!view || !view->hasFocus() || view->currentIndex() != index)
            return;
        painter->save();
        const bool selected = option.state & QStyle::State_Selected;
        // The frame takes the highlighted text colour on a selected row so it stays visible on the
        // selection background.
        painter->setPen(QPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text), 2));
        painter->setBrush(Qt::NoBrush);
        // Insetting by 1.5 keeps the 2-pixel pen inside the cell's rectangle.
        painter->drawRect(QRectF(option.rect).adjusted(1.5, 1.5, -1.5, -1.5));
        painter->restore();
    }

    // The accessible name comes from the description fillRow stores, e.g. "Životy, nyní / nejvýše:
    // " followed by the member's name.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (editor)
            editor->setAccessibleName(index.data(Qt::AccessibleDescriptionRole).toString());
        return editor;
    }
};

} // namespace

// WA_DeleteOnClose makes an accepted close delete the window, so callers must not hold on to it
// after closed().
PartyWindow::PartyWindow(QWidget* parent) : QMainWindow(parent)
{
    setObjectName("frmDruzina");
    setAttribute(Qt::WA_DeleteOnClose);
    setAccessibleName(QStringLiteral("Družina"));

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);

    auto* nameRow = new QHBoxLayout;
    auto* nameLabel = new QLabel(QStringLiteral("&Název družiny:"), central);
    name_ = new QLineEdit(central);
    name_->setObjectName("txtNazev");
    name_->setAccessibleName(QStringLiteral("Název družiny"));
    // The field's length limit comes from the same constant the party's name rule uses.
    name_->setMaxLength(int(character::longestPartyName));
    nameLabel->setBuddy(name_);
    nameRow->addWidget(nameLabel);
    nameRow->addWidget(name_, 1);
    layout->addLayout(nameRow);
    // textEdited fires only on typing, not on the setText calls in load() and undo(), so restoring
    // a name never pushes an undo entry; each keystroke pushes one, with a null message that
    // leaves the note line alone.
    connect(name_, &QLineEdit::textEdited, this, [this](const QString& typed) {
        change({}, [typed](character::Party& party) { party.name = typed.toStdString(); });
    });

    table_ = new QTableWidget(0, columnCount, central);
    table_->setObjectName("tblClenove");
    table_->setAccessibleName(QStringLiteral("Členové družiny"));
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    // AnyKeyPressed lets a typed "-3" open the editor on a Life cell at once; only cells flagged
    // editable in fillRow actually open.
    table_->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed
                            | QAbstractItemView::SelectedClicked);
    // With tab navigation off, Tab leaves the table for the buttons instead of walking cells.
    table_->setTabKeyNavigation(false);
    table_->verticalHeader()->setVisible(false);
    table_->setWordWrap(false);
    table_->setItemDelegate(new CellDelegate(table_));
    for (const ColumnText& column : columns) {
        auto* heading = new QTableWidgetItem(QString::fromUtf8(column.heading));
        heading->setToolTip(QString::fromUtf8(column.fullName));
        heading->setData(Qt::AccessibleTextRole, QString::fromUtf8(column.fullName));
        heading->setTextAlignment((column.number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
        table_->setHorizontalHeaderItem(column.column, heading);
    }
    table_->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(table_, 1);
    // itemChanged also fires when fillRow places new items; cellEdited ignores those through
    // filling_.
    connect(table_, &QTableWidget::itemChanged, this, &PartyWindow::cellEdited);
    // Return or a double click: a value a game master changes is edited, any other opens the member's sheet.
    connect(table_, &QTableWidget::activated, this, [this](const QModelIndex& index) {
        // A row index past the party, possible while the table and party disagree, opens nothing.
        if (editable(index.column()))
            table_->edit(index);
        else if (index.row() < int(party_.members.size()))
            emit openOnSheet(party_.members[std::size_t(index.row())].character);
    });

    auto* buttons = new QHBoxLayout;
    // Builds each button in the row; autoDefault is off so no button becomes a default that Return
    // presses.
    const auto button = [&](const char* name, const QString& caption, auto slot) {
        auto* pushButton = new QPushButton(caption, central);
        pushButton->setObjectName(name);
        pushButton->setAutoDefault(false);
        buttons->addWidget(pushButton);
        connect(pushButton, &QPushButton::clicked, this, slot);
        return pushButton;
    };
    button("cmdOtevrit", QStringLiteral("&Otevřít na listu"), [this] {
        // currentRow() gives -1 when no valid row is current, and then nothing is emitted.
        if (const int row = currentRow(); row >= 0)
            emit openOnSheet(party_.members[std::size_t(row)].character);
    });
    button("cmdMinus", QStringLiteral("Životy &−1"), [this] {
        // The button goes through the same text parsing as a typed value, so its rules for life
        // apply here too.
        changeLife(currentRow(), QStringLiteral("-1"));
    })->setAccessibleName(QStringLiteral("Ubrat jeden život"));
    button("cmdPlus", QStringLiteral("Životy &+1"), [this] {
        changeLife(currentRow(), QStringLiteral("+1"));
    })->setAccessibleName(QStringLiteral("Přidat jeden život"));
    // removeMember ignores the -1 currentRow() gives with no valid row.
    button("cmdOdebrat", QStringLiteral("Ode&brat"), [this] { removeMember(currentRow()); });
    buttons->addStretch(1);
    layout->addLayout(buttons);

    // Status line for every message from say(); plain text so a character name is never read as
    // markup.
    note_ = new QLabel(central);
    note_->setObjectName("lblZprava");
    note_->setAccessibleName(QStringLiteral("Zpráva"));
    note_->setTextFormat(Qt::PlainText);
    note_->setWordWrap(true);
    layout->addWidget(note_);

    setCentralWidget(central);
    buildMenus();

    // Dropped files and links and pasted links all end in addFromFile or addFromLink, the same
    // paths as the menu.
    sharing::FileDrop* drop = sharing::FileDrop::install(*this);
    connect(drop, &sharing::FileDrop::dropped, this, &PartyWindow::addFromFile);
    connect(drop, &sharing::FileDrop::linkDropped, this, &PartyWindow::addFromLink);
    connect(sharing::LinkPaste::install(*this), &sharing::LinkPaste::pasted, this, &PartyWindow::addFromLink);

    resize(1100, 420);
    // Sets the title for an empty, unsaved party before any load().
    updateTitle();
}

// A cell being edited is committed as the table goes; the party is gone by then.
PartyWindow::~PartyWindow()
{
    // disconnect(this) drops every connection from the table to this window, the activated lambda
    // included, not only itemChanged.
    table_->disconnect(this);
}

// Builds the two menus; the item helper creates each action, parents it to the window and connects
// it.
void PartyWindow::buildMenus()
{
    const auto item = [this](QMenu* menu, const char* name, const QString& caption, const QKeySequence& keys, auto slot,
                             bool queued = false) {
        auto* action = new QAction(caption, this);
        action->setObjectName(name);
        action->setShortcut(keys);
        menu->addAction(action);
        // A queued connection runs the slot from the event loop after the triggering menu or
        // shortcut has returned, which the actions that open dialogs or close the window use.
        connect(action, &QAction::triggered, this, slot, queued ? Qt::QueuedConnection : Qt::AutoConnection);
        return action;
    };
    QMenu* file = menuBar()->addMenu(QStringLiteral("&Družina"));
    file->setObjectName("mnuDruzina");
    item(file, "mnuNova", QStringLiteral("&Nová družina"), QKeySequence::New, [this] { emit newPartyRequested(); });
    item(
        file, "mnuOtevrit", QStringLiteral("&Otevřít…"), QKeySequence::Open, [this] { emit openRequested(); }, true);
    // Left empty here; setRecentFiles fills it.
    recent_ = file->addMenu(QStringLiteral("Nedávné &družiny"));
    recent_->setObjectName("mnuNedavne");
    file->addSeparator();
    item(
        file, "mnuUlozit", QStringLiteral("&Uložit"), QKeySequence::Save, [this] { save(); }, true);
    item(
        file, "mnuUlozitJako", QStringLiteral("Uložit &jako…"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S),
        [this] { saveAs(); }, true);
    file->addSeparator();
    item(
        file, "mnuTisk", QStringLiteral("&Tisk"), QKeySequence::Print, [this] { emit printRequested(); }, true);
    item(
        file, "mnuTiskPrehledu", QStringLiteral("Tisk &přehledu družiny"),
        QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P), [this] { emit printSummaryRequested(); }, true);
    file->addSeparator();
    item(
        file, "mnuStul", QStringLiteral("Hrát u &stolu…"), QKeySequence(), [this] { emit tableRequested(); }, true);
    file->addSeparator();
    item(
        file, "mnuZavrit", QStringLiteral("&Zavřít"), QKeySequence::Close, [this] { close(); }, true);

    QMenu* member = menuBar()->addMenu(QStringLiteral("Č&len"));
    member->setObjectName("mnuClen");
    item(
        member, "mnuPridatSoubor", QStringLiteral("Přidat ze &souboru…"), QKeySequence(Qt::CTRL | Qt::Key_I),
        [this] {
            // An Open question titled for adding, starting in the last folder used, offering
            // character files or all files.
            sharing::FileQuestion question{sharing::FileQuestion::Open,
                                           QStringLiteral("Přidat do družiny"),
                                           startFolder_,
                                           {QStringLiteral("Postavy Tolem (*.tolem)"), allFilesFilter},
                                           {},
                                           true};
            // ask_ answers through the callback; an empty path means the question was cancelled
            // and nothing is added.
            ask_(this, question, [this](const QString& path) {
                if (!path.isEmpty())
                    addFromFile(path);
            });
        },
        true);
    item(member, "mnuPridatOdkaz", QStringLiteral("Přidat &odkaz ze schránky"), QKeySequence::Paste, [this] {
        // Blank or whitespace-only clipboard text gets a message; any other text goes to
        // addFromLink, which reports text it cannot read as a link.
        const QString clip = QGuiApplication::clipboard()->text();
        if (clip.trimmed().isEmpty())
            say(QStringLiteral("Ve schránce není odkaz na postavu."));
        else
            addFromLink(clip);
    });
    member->addSeparator();
    item(member, "mnuOtevritNaListu", QStringLiteral("Otevřít na &listu"), QKeySequence(Qt::CTRL | Qt::Key_Return),
         [this] {
             if (const int row = currentRow(); row >= 0)
                 emit openOnSheet(party_.members[std::size_t(row)].character);
         });
    item(member, "mnuZivotyPlus", QStringLiteral("Životy &+1"), QKeySequence(Qt::CTRL | Qt::Key_Plus),
         [this] { changeLife(currentRow(), QStringLiteral("+1")); });
    item(member, "mnuZivotyMinus", QStringLiteral("Životy &−1"), QKeySequence(Qt::CTRL | Qt::Key_Minus),
         [this] { changeLife(currentRow(), QStringLiteral("-1")); });
    // The action sits in the menu, where a click works anywhere, but its Delete shortcut is bound
    // to the table by the addAction below.
    item(member, "mnuOdebrat", QStringLiteral("Ode&brat"), QKeySequence::Delete, [this] {
        removeMember(currentRow());
    })->setShortcutContext(Qt::WidgetShortcut);
    // Delete removes a member from the list only, never a character from a name being typed.
    table_->addAction(findChild<QAction*>("mnuOdebrat"));
    // Restores whole-party snapshots that change() took; see undo().
    item(member, "mnuZpet", QStringLiteral("&Zpět"), QKeySequence::Undo, [this] { undo(); });
    member->addSeparator();
    item(member, "mnuRaditJmeno", QStringLiteral("Seřadit podle &jména"), QKeySequence(Qt::CTRL | Qt::Key_J),
         [this] { sortByName(); });
    item(member, "mnuRaditIniciativa", QStringLiteral("Seřadit podle &iniciativy"), QKeySequence(Qt::CTRL | Qt::Key_R),
         [this] { sortByInitiative(); });
}

// Rebuilds the recent submenu from scratch; each entry is numbered from 1 as its accelerator, e.g.
// "&1 " followed by the path in native separators.
void PartyWindow::setRecentFiles(const QStringList& paths)
{
    recent_->clear();
    for (int i = 0; i < paths.size(); ++i) {
        const QString path = paths[i];
        QAction* action = recent_->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(QDir::toNativeSeparators(path)));
        // The path is captured by value for each action, and the connection is queued so the menu
        // closes before a file is opened.
        connect(
            action, &QAction::triggered, this, [this, path] { emit openFileRequested(path); }, Qt::QueuedConnection);
    }
    // An empty list leaves a disabled submenu rather than an empty one.
    recent_->setEnabled(!paths.isEmpty());
}

// Replaces everything the window shows; giveIds runs before the party is stored so every member
// has an id for initiative lookups.
void PartyWindow::load(character::Party party, const QString& path, bool modified)
{
    character::giveIds(party);
    party_ = std::move(party);
    path_ = path;
    // A party from a file of the first version gets its ids now; they are kept from its next save on.
    modified_ = modified;
    // The undo stack and initiative values belong to the previous party and would point at the
    // wrong members.
    undo_.clear();
    initiative_.clear();
    // A party that has never been saved keeps the previous start folder.
    if (!path.isEmpty())
        startFolder_ = QFileInfo(path).absolutePath();
    // setText does not fire textEdited, so this pushes no undo entry.
    name_->setText(text(party_.name));
    fill();
    updateTitle();
    // The members are what the window is about; the name has its Alt+N.
    if (!party_.members.empty()) {
        // The first member is made current and the table focused.
        selectRow(0);
        table_->setFocus();
    }
}

// Rebuilds every row from party_; setRowCount first drops or adds rows to match the member count.
void PartyWindow::fill()
{
    // fillRow saves and restores this flag itself, so it stays set for the whole rebuild.
    filling_ = true;
    table_->setRowCount(int(party_.members.size()));
    for (int row = 0; row < table_->rowCount(); ++row)
        fillRow(row);
    // The note takes what is left: sized to its text, it would stop stretching to the window's edge.
    for (int column = 0; column < Note; ++column)
        table_->resizeColumnToContents(column);
    // Cleared only after the rebuild, so no itemChanged from it reaches cellEdited.
    filling_ = false;
}

// Builds fresh items for every column of one row; it can be called from fill() or alone, e.g. to
// put back a cell's text after a rejected edit.
void PartyWindow::fillRow(int row)
{
    // std::exchange keeps the caller's flag, so a call from fill() leaves filling_ set on return
    // while a lone call clears it again.
    const bool wasFilling = std::exchange(filling_, true);
    const character::PartyMember& member = party_.members[std::size_t(row)];
    const rules::Postava& postava = member.character.postava;
    // Initiative is looked up by member id; a member without one gets an empty cell.
    const auto initiative = initiative_.constFind(text(member.id));
    // One string per column, in Column order, since values[column.column] picks them below.
    const QString values[columnCount] = {
        initiative == initiative_.constEnd() ? QString() : QString::number(*initiative),
        memberName(member),
        text(postava.Rasa),
        text(postava.Povolani),
        text(character::subprofession(member.character)),
        text(member.character.run.level),
        QStringLiteral("%1 / %2").arg(member.life).arg(character::maximumLife(member.character)),
        text(postava.Magenergie),
        text(postava.OC),
        text(postava.Pohyblivost),
        text(postava.Zkusenost),
        text(postava.Penize),
        withBonus(postava.Sila, postava.SilaBonus),
        withBonus(postava.Obratnost, postava.ObratnostBonus),
        withBonus(postava.Odolnost, postava.OdolnostBonus),
        withBonus(postava.Inteligence, postava.InteligenceBonus),
        withBonus(postava.Charisma, postava.CharismaBonus),
        text(member.note).replace(u'\n', u' '),
    };
    for (const ColumnText& column : columns) {
        auto* cell = new QTableWidgetItem(values[column.column]);
        // Every cell is selectable, but only the three editable columns accept typing.
        Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
        if (editable(column.column))
            flags |= Qt::ItemIsEditable;
        // What a screen reader adds to a cell's value: whose it is and what it means.
        cell->setData(Qt::AccessibleDescriptionRole,
                      QStringLiteral("%1: %2").arg(QString::fromUtf8(column.fullName), memberName(member)));
        cell->setFlags(flags);
        cell->setTextAlignment((column.number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
        // The cell shows the note on one line with newlines turned into spaces; the tooltip keeps
        // the note as written.
        if (column.column == Note)
            cell->setToolTip(text(member.note));
        table_->setItem(row, column.column, cell);
    }
    filling_ = wasFilling;
}

// Snapshots the party before the edit runs, so undo() brings back exactly the state the edit
// started from.
void PartyWindow::change(const QString& said, const std::function<void(character::Party&)>& edit)
{
    undo_.push_back(party_);
    edit(party_);
    modified_ = true;
    // The row is read before fill() replaces the items, then clamped to the new size: with three
    // members, the last one current and removed, row 2 becomes row 1.
    const int row = currentRow();
    fill();
    // With an empty party or no current row the row is -1, and selectRow ignores it.
    selectRow(std::min(row, int(party_.members.size()) - 1));
    updateTitle();
    // A null message leaves the note line as it is; an empty but non-null one would clear it.
    if (!said.isNull())
        say(said);
    emit changed();
}

void PartyWindow::say(const QString& said)
{
    note_->setText(said);
}

QString PartyWindow::note() const
{
    return note_->text();
}

// Returns -1 when no row is current or the table's row lies past the party, so callers only check
// for a negative value.
int PartyWindow::currentRow() const
{
    const int row = table_->currentRow();
    return row >= 0 && row < int(party_.members.size()) ? row : -1;
}

// Keeps the current column when moving rows, and falls back to the first column when none is
// current.
void PartyWindow::selectRow(int row)
{
    if (row >= 0 && row < table_->rowCount())
        table_->setCurrentCell(row, std::max(0, table_->currentColumn()));
}

// Handles a finished edit in one of the editable columns; items placed by fillRow arrive while
// filling_ is set and are ignored.
void PartyWindow::cellEdited(QTableWidgetItem* item)
{
    if (filling_)
        return;
    const int row = item->row();
    if (row < 0 || row >= int(party_.members.size()))
        return;
    const QString typed = item->text();
    switch (item->column()) {
    case Life:
        // A rejected life value puts the old text back; an accepted one rebuilds the table through
        // change().
        if (!changeLife(row, typed))
            fillRow(row);
        break;
    case Initiative: {
        bool number = false;
        // Spaces around the number are allowed: "  5 " sets 5, blank text clears the initiative,
        // "abc" is refused and the old value restored.
        const int value = typed.trimmed().toInt(&number);
        if (number || typed.trimmed().isEmpty()) {
            setInitiative(row, number ? std::optional<int>(value) : std::nullopt);
        } else {
            say(QStringLiteral("Iniciativa „%1“ není celé číslo.").arg(typed));
            fillRow(row);
        }
        break;
    }
    case Note: {
        // The typed note is cut to longestNote characters of the QString before comparing.
        const std::string note = typed.left(int(character::longestNote)).toStdString();
        // An unchanged note pushes no undo entry and does not mark the party modified.
        if (note != party_.members[std::size_t(row)].note)
            change({}, [row, note](character::Party& party) { party.members[std::size_t(row)].note = note; });
        break;
    }
    default:
        break;
    }
}

// Returns false for an invalid row or text changedLife does not accept, and true when the value
// was applied or was already the same.
bool PartyWindow::changeLife(int row, const QString& typed)
{
    if (row < 0 || row >= int(party_.members.size()))
        return false;
    const character::PartyMember& member = party_.members[std::size_t(row)];
    const int most = character::maximumLife(member.character);
    // changedLife gets the current life, the maximum and the raw text, and gives nothing back for
    // text it cannot use.
    const std::optional<int> life = character::changedLife(member.life, most, typed.toStdString());
    if (!life) {
        say(QStringLiteral("„%1“ nelze použít pro životy: napište číslo (nastaví je), +3 nebo −3 (přidá nebo ubere).")
                .arg(typed));
        return false;
    }
    // The same value still redraws the cell, so text such as "+0" is replaced by the usual "life /
    // maximum", without an undo entry.
    if (*life == member.life) {
        fillRow(row);
        return true;
    }
    // The message shows the new life against the maximum, e.g. a name then "životy 4 / 12".
    change(QStringLiteral("%1: životy %2 / %3.").arg(memberName(member)).arg(*life).arg(most),
           [row, life](character::Party& party) { party.members[std::size_t(row)].life = *life; });
    return true;
}

// Initiative is stored only in initiative_, keyed by member id; it does not go through change(),
// so it is not undoable, does not mark the party modified and only its row is redrawn.
void PartyWindow::setInitiative(int row, std::optional<int> initiative)
{
    const QString id = text(party_.members[std::size_t(row)].id);
    if (initiative)
        initiative_.insert(id, *initiative);
    else
        initiative_.remove(id);
    fillRow(row);
}

// A stable sort with locale-aware comparison, so members with equal names keep their order; it is
// undoable like any change.
void PartyWindow::sortByName()
{
    change(QStringLiteral("Seřazeno podle jména."), [](character::Party& party) {
        std::ranges::stable_sort(party.members, [](const auto& a, const auto& b) {
            return QString::localeAwareCompare(text(a.character.postava.Jmeno), text(b.character.postava.Jmeno)) < 0;
        });
    });
}

// Highest first; members without a number keep their order after the others.
void PartyWindow::sortByInitiative()
{
    // Members with a value come before those without, and two members without one compare equal,
    // so stable_sort keeps them as they were: A 5, B none, C 12 sort to C, A, B.
    const QHash<QString, int> initiative = initiative_;
    change(QStringLiteral("Seřazeno podle iniciativy."), [&initiative](character::Party& party) {
        std::ranges::stable_sort(party.members, [&](const auto& a, const auto& b) {
            const auto first = initiative.constFind(text(a.id));
            const auto second = initiative.constFind(text(b.id));
            if (second == initiative.constEnd())
                return first != initiative.constEnd();
            return first != initiative.constEnd() && *first > *second;
        });
    });
    // Runs after change() has restored the old row, so the highest initiative becomes current.
    selectRow(0);
}

// Ignores an invalid row; the name is taken before the erase, while the member still exists.
void PartyWindow::removeMember(int row)
{
    if (row < 0 || row >= int(party_.members.size()))
        return;
    const QString name = memberName(party_.members[std::size_t(row)]);
    change(QStringLiteral("%1 je z družiny odebrán(a). Ctrl+Z ho vrátí.").arg(name),
           [row](character::Party& party) { party.members.erase(party.members.begin() + row); });
}

// Pops the newest snapshot; an empty stack only reports that there is nothing to undo.
void PartyWindow::undo()
{
    if (undo_.empty()) {
        say(QStringLiteral("Není co vrátit."));
        return;
    }
    const int row = currentRow();
    party_ = std::move(undo_.back());
    undo_.pop_back();
    // Marked modified even if the snapshot matches what is on disk, since the window keeps no
    // record of that.
    modified_ = true;
    // The snapshot may carry an older party name, so the field is rewritten; setText pushes no new
    // undo entry.
    name_->setText(text(party_.name));
    fill();
    // max(0, …) also turns "no current row" into the first row, unlike change(), which leaves
    // nothing selected.
    selectRow(std::max(0, std::min(row, int(party_.members.size()) - 1)));
    updateTitle();
    say(QStringLiteral("Vráceno."));
    emit changed();
}

// Always appends a new member; finding the same character already present changes only the message
// to say it is there a second time.
void PartyWindow::addAsNewMember(character::SavedCharacter character)
{
    const bool again = std::ranges::any_of(party_.members, [&](const character::PartyMember& member) {
        return character::sameCharacter(member.character, character);
    });
    character::PartyMember member = character::newMember(std::move(character));
    const QString name = memberName(member);
    change(again ? QStringLiteral("%1 je v družině podruhé.").arg(name) : QStringLiteral("%1 je v družině.").arg(name),
           [&member](character::Party& party) { party.members.push_back(std::move(member)); });
    // The newcomer, at the end, becomes the current row.
    selectRow(int(party_.members.size()) - 1);
}

// Adds a character that is not yet in the party at once; otherwise asks whether to update the
// existing member, add a second copy or cancel, and calls done with whether the character was
// taken.
void PartyWindow::addCharacter(character::SavedCharacter character, std::function<void(bool taken)> done)
{
    const auto same = std::ranges::find_if(party_.members, [&](const character::PartyMember& member) {
        return character::sameCharacter(member.character, character);
    });
    if (same == party_.members.end()) {
        addAsNewMember(std::move(character));
        if (done)
            done(true);
        return;
    }
    // Only the first matching member is offered for updating.
    const std::size_t row = std::size_t(same - party_.members.begin());
    const QString name = memberName(*same);
    auto* box = new QMessageBox(QMessageBox::Question, QStringLiteral("Družina"),
                                QStringLiteral("%1 už v družině je. Aktualizovat ho novými hodnotami?").arg(name),
                                QMessageBox::NoButton, this);
    box->setObjectName("duplicateQuestion");
    box->setAttribute(Qt::WA_DeleteOnClose);
    QPushButton* updateButton = box->addButton(QStringLiteral("&Aktualizovat"), QMessageBox::AcceptRole);
    QPushButton* addButton = box->addButton(QStringLiteral("Přidat jako &novou postavu"), QMessageBox::ActionRole);
    box->addButton(QStringLiteral("&Zrušit"), QMessageBox::RejectRole);
    box->setDefaultButton(updateButton);
    // Checked by default; its state becomes the keepPlay argument of updateMember.
    auto* keep = new QCheckBox(QStringLiteral("Ponechat &zranění a poznámku"), box);
    keep->setChecked(true);
    box->setCheckBox(keep);
    // The lambda is mutable so the captured character can be moved out into the update or the new
    // member.
    connect(box, &QMessageBox::finished, this,
            [this, box, updateButton, addButton, keep, row, name, character = std::move(character),
             done = std::move(done)]() mutable {
                bool taken = false;
                // The stored row is checked against the current member count before it is used.
                if (box->clickedButton() == updateButton && row < party_.members.size()) {
                    const bool keepPlay = keep->isChecked();
                    change(QStringLiteral("%1 je aktualizován(a).").arg(name), [&](character::Party& party) {
                        character::updateMember(party.members[row], std::move(character), keepPlay);
                    });
                    selectRow(int(row));
                    taken = true;
                } else if (box->clickedButton() == addButton) {
                    addAsNewMember(std::move(character));
                    taken = true;
                }
                // Cancel, closing the box or an update whose row no longer exists all report
                // done(false).
                if (done)
                    done(taken);
            });
    formkit::openDialog(*box, *this, formkit::Blocking::Window);
}

// Brings in a whole party from a file: into an empty party it merges straight away, otherwise it
// first asks whether to add the members or replace the current ones.
void PartyWindow::takeParty(character::Party other, const QString& fromFile)
{
    const QString shown = QFileInfo(fromFile).fileName();
    const auto merge = [this, shown](character::Party other) {
        // Incoming members get ids first, so both the duplicate split and the id clash check below
        // can rely on them.
        character::giveIds(other);
        std::vector<std::pair<std::size_t, character::PartyMember>> same; // index in this party, the newcomer
        std::vector<character::PartyMember> fresh;
        // Splits the newcomers into those matching no current member and those matching one,
        // recorded with the matching member's index.
        for (character::PartyMember& member : other.members) {
            const auto found = std::ranges::find_if(party_.members, [&](const character::PartyMember& mine) {
                return character::sameCharacter(mine.character, member.character);
            });
            if (found == party_.members.end())
                fresh.push_back(std::move(member));
            else
                same.emplace_back(std::size_t(found - party_.members.begin()), std::move(member));
        }
        const auto apply = [this, shown](std::vector<character::PartyMember> fresh,
                                         std::vector<std::pair<std::size_t, character::PartyMember>> same,
                                         int how) { // 0: skip the same ones, 1: update them, 2: add them anew
            // For three newcomers of which one matches: skipping reports 2 added and 0 updated,
            // updating reports 2 and 1, adding anew reports 3 and 0.
            const std::size_t added = fresh.size() + (how == 2 ? same.size() : 0);
            const std::size_t updated = how == 1 ? same.size() : 0;
            change(QStringLiteral("Ze souboru %1: přidáno %2, aktualizováno %3.").arg(shown).arg(added).arg(updated),
                   [&](character::Party& party) {
                       for (auto& [index, member] : same) {
                           if (how == 1)
                               character::updateMember(party.members[index], std::move(member.character), true);
                           else if (how == 2)
                               fresh.push_back(std::move(member));
                       }
                       for (character::PartyMember& member : fresh) {
                           // A newcomer whose id is already used, including by one added earlier
                           // in this loop, gets a new id, so initiative values stay per member.
                           if (std::ranges::count(party.members, member.id, &character::PartyMember::id) > 0)
                               member.id = character::newMemberId();
                           party.members.push_back(std::move(member));
                       }
                   });
        };
        // Without duplicates no question is asked and the fresh members are added at once.
        if (same.empty()) {
            apply(std::move(fresh), {}, 0);
            return;
        }
        QStringList names;
        for (const auto& [index, member] : same)
            names << memberName(member);
        auto* box = new QMessageBox(
            QMessageBox::Question, QStringLiteral("Družina"),
            QStringLiteral("Tyto postavy už v družině jsou: %1. Co s nimi?").arg(names.join(QStringLiteral(", "))),
            QMessageBox::NoButton, this);
        box->setObjectName("duplicatesQuestion");
        box->setAttribute(Qt::WA_DeleteOnClose);
        QPushButton* update = box->addButton(QStringLiteral("&Aktualizovat"), QMessageBox::AcceptRole);
        QPushButton* addAgain = box->addButton(QStringLiteral("Přidat jako &nové"), QMessageBox::ActionRole);
        QPushButton* skip = box->addButton(QStringLiteral("&Vynechat"), QMessageBox::ActionRole);
        box->addButton(QStringLiteral("&Zrušit"), QMessageBox::RejectRole);
        box->setDefaultButton(update);
        // The pending members stay behind a shared pointer held by the finished handler until the
        // dialog is answered.
        auto pending = std::make_shared<std::pair<decltype(fresh), decltype(same)>>(std::move(fresh), std::move(same));
        connect(box, &QMessageBox::finished, this, [box, update, addAgain, skip, pending, apply] {
            const QAbstractButton* clicked = box->clickedButton();
            // Cancel or closing the box adds nothing and pushes no undo entry.
            if (clicked == update || clicked == addAgain || clicked == skip)
                apply(std::move(pending->first), std::move(pending->second),
                      clicked == update     ? 1
                      : clicked == addAgain ? 2
                                            : 0);
        });
        formkit::openDialog(*box, *this, formkit::Blocking::Window);
    };
    // An empty party has nothing to replace, so only the duplicate check, which finds none here,
    // stands between the file and the party.
    if (party_.members.empty()) {
        merge(std::move(other));
        return;
    }
    auto* box = new QMessageBox(QMessageBox::Question, QStringLiteral("Družina"),
                                QStringLiteral("Družina ze souboru %1 má %2 postav. Nahradit jimi tuto družinu, "
                                               "nebo je do ní přidat?")
                                    .arg(shown)
                                    .arg(other.members.size()),
                                QMessageBox::NoButton, this);
    box->setObjectName("replaceQuestion");
    box->setAttribute(Qt::WA_DeleteOnClose);
    QPushButton* add = box->addButton(QStringLiteral("&Přidat"), QMessageBox::AcceptRole);
    QPushButton* replace = box->addButton(QStringLiteral("&Nahradit"), QMessageBox::ActionRole);
    box->addButton(QStringLiteral("&Zrušit"), QMessageBox::RejectRole);
    box->setDefaultButton(add);
    // The file's party is kept until the answer; only one of the two branches uses it.
    auto pending = std::make_shared<character::Party>(std::move(other));
    connect(box, &QMessageBox::finished, this, [this, box, add, replace, pending, merge, shown] {
        if (box->clickedButton() == add) {
            merge(std::move(*pending));
        } else if (box->clickedButton() == replace) {
            // Replacing swaps only the member list, so the current party name stays; Ctrl+Z brings
            // the old members back through the snapshot.
            character::giveIds(*pending);
            change(QStringLiteral("Družina je nahrazena družinou ze souboru %1. Ctrl+Z ji vrátí.").arg(shown),
                   [&](character::Party& party) { party.members = std::move(pending->members); });
        }
    });
    formkit::openDialog(*box, *this, formkit::Blocking::Window);
}

// The file may hold a party or a single character; isParty tells which, and a single character
// comes as the first member of the returned party.
void PartyWindow::addFromFile(const QString& path)
{
    storage::PartyRead read = storage::readPartyFile(path);
    if (!read.error.isEmpty()) {
        complain(QStringLiteral("Přidat do družiny"), read.error);
        return;
    }
    // The start folder moves only after a successful read.
    startFolder_ = QFileInfo(path).absolutePath();
    if (read.isParty)
        takeParty(std::move(read.party), path);
    else
        addCharacter(std::move(read.party.members.front().character));
}

void PartyWindow::addFromLink(const QString& link)
{
    // Any text is tried as a character link; a failure is shown with the reader's error.
    character::ReadResult read = character::readCharacterLink(link.toStdString());
    if (!read.character) {
        complain(QStringLiteral("Přidat do družiny"), QString::fromStdString(read.error));
        return;
    }
    addCharacter(std::move(*read.character));
}

// Writes to the known path and returns true only when that write succeeds; without a path it
// starts Save As and returns false at once, because that save finishes later in its callback.
bool PartyWindow::save()
{
    if (path_.isEmpty()) {
        saveAs();
        return false;
    }
    const QString error = storage::writePartyFile(path_, party_);
    // On a failed write the party stays modified and the title keeps its mark.
    if (!error.isEmpty()) {
        complain(QStringLiteral("Uložit družinu"), error);
        return false;
    }
    modified_ = false;
    updateTitle();
    say(QStringLiteral("Uloženo do souboru %1.").arg(QDir::toNativeSeparators(path_)));
    emit saved(path_);
    return true;
}

// The suggested file name comes from the party name with '/' replaced, e.g. "Vlci/Lesni" gives
// "Vlci-Lesni.tolem" in the last folder or the home folder; a saved party starts from its own
// path.
void PartyWindow::saveAs()
{
    QString suggested = text(party_.name).trimmed();
    suggested.replace(u'/', u'-');
    if (suggested.isEmpty())
        suggested = QStringLiteral("druzina");
    const QString start =
        path_.isEmpty() ? QDir(startFolder_.isEmpty() ? QDir::homePath() : startFolder_).filePath(suggested + ".tolem")
                        : path_;
    ask_(this,
         {sharing::FileQuestion::Save,
          QStringLiteral("Uložit družinu"),
          start,
          {partyFilter},
          QStringLiteral("tolem"),
          true},
         [this](const QString& typed) {
             // An empty answer means cancelled; closing_ is cleared so a later Save As does not
             // close the window.
             if (typed.isEmpty()) {
                 closing_ = false;
                 return;
             }
             // The typed path goes through savePath with the party suffix before writing.
             const QString path = sharing::savePath(typed, QStringLiteral("tolem"));
             const QString error = storage::writePartyFile(path, party_);
             if (!error.isEmpty()) {
                 complain(QStringLiteral("Uložit družinu"), error);
                 return;
             }
             path_ = path;
             startFolder_ = QFileInfo(path).absolutePath();
             modified_ = false;
             updateTitle();
             say(QStringLiteral("Uloženo do souboru %1.").arg(QDir::toNativeSeparators(path_)));
             emit saved(path_);
             // Set only by askToKeepChanges, so a Save As started from the close question closes
             // the window once the write succeeds.
             if (closing_)
                 close();
         });
}

// The [*] placeholder lets Qt show the modified mark from setWindowModified; the title is the
// party name, else the file name without its last suffix, else "Nová družina".
void PartyWindow::updateTitle()
{
    QString title = text(party_.name).trimmed();
    if (title.isEmpty())
        title = path_.isEmpty() ? QStringLiteral("Nová družina") : QFileInfo(path_).completeBaseName();
    setWindowTitle(QStringLiteral("%1[*] – Družina").arg(title));
    setWindowModified(modified_);
}

// Every error goes into a warning box parented to this window.
void PartyWindow::complain(const QString& title, const QString& message)
{
    QMessageBox* box = formkit::warningNote(this, title, message, "partyProblemBox");
    formkit::openDialog(*box, *this, formkit::Blocking::Window);
}

// Sets abandoned_ so that any close event accepts at once, without the unsaved question or the
// closed() signal, then deletes the window.
void PartyWindow::abandon()
{
    abandoned_ = true;
    delete this;
}

// An unmodified window closes and emits closed(); a modified one refuses this close and asks, and
// closes later through a fresh close().
void PartyWindow::closeEvent(QCloseEvent* event)
{
    if (abandoned_) {
        event->accept();
        return;
    }
    if (!modified_) {
        event->accept();
        emit closed();
        return;
    }
    event->ignore();
    askToKeepChanges();
}

// Asks at most once at a time, found by the box's object name; this title, unlike the window
// title, keeps the file's suffix.
void PartyWindow::askToKeepChanges()
{
    if (findChild<QMessageBox*>("unsavedQuestion"))
        return;
    QString title = text(party_.name).trimmed();
    if (title.isEmpty())
        title = path_.isEmpty() ? QStringLiteral("Nová družina") : QFileInfo(path_).fileName();
    auto* box = new QMessageBox(QMessageBox::Question, QStringLiteral("Družina"),
                                QStringLiteral("Uložit změny v družině „%1“?").arg(title), QMessageBox::NoButton, this);
    box->setObjectName("unsavedQuestion");
    box->setAttribute(Qt::WA_DeleteOnClose);
    QPushButton* saveButton = box->addButton(QStringLiteral("&Uložit"), QMessageBox::AcceptRole);
    QPushButton* discard = box->addButton(QStringLiteral("&Neukládat"), QMessageBox::DestructiveRole);
    box->addButton(QStringLiteral("&Zrušit"), QMessageBox::RejectRole);
    box->setDefaultButton(saveButton);
    connect(box, &QMessageBox::finished, this, [this, box, saveButton, discard] {
        // closing_ is set before save() so that, when save() hands over to Save As, its callback
        // closes the window; a direct save closes here, since modified_ is then false and
        // closeEvent accepts.
        if (box->clickedButton() == saveButton) {
            closing_ = true;
            if (save())
                close();
        } else if (box->clickedButton() == discard) {
            // Discarding clears the modified flag so the next close() is accepted; Cancel does
            // nothing and the window stays open.
            modified_ = false;
            close();
        }
    });
    formkit::openDialog(*box, *this, formkit::Blocking::Window);
}

} // namespace party
