// Writes what the web edition shows but cannot compile in: the captions and
// accessible names of the desktop's windows, read off the windows themselves,
// the sheet's page, the record's field names and the character file's type.
#include "app/fonts.h"
#include "character/character_file.h"
#include "character/party_columns.h"
#include "character/sheet_text_lines.h"
#include "formkit/form_kit.h"
#include "rules/mersenne_source.h"
#include "rules/repetition.h"
#include "rules/vocabulary.h"
#include "sharing/link_window.h"
#include "sharing/sheet_menu.h"
#include "sheet/sheet_area.h"
#include "sheet/sheet_layout.h"
#include "table/table_server.h"
#include "tools/about_window.h"
#include "tools/dice_window.h"
#include "tools/experience_table_picture.h"
#include "tools/help_window.h"
#include "tools/monster_window.h"
#include "ui/confirmation_window.h"
#include "ui/main_window.h"
#include "ui/sheet_window.h"
#include "ui/subpovolani_window.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFontInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSaveFile>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

// A text box also says where it is, for the order of the sheet's values.
QJsonObject captionOf(const QString& text, const QWidget* widget)
{
    QJsonObject caption{{"text", formkit::spokenCaption(text)}};
    // The accessible name is kept only when it is set and differs from the spoken caption, so it
    // never repeats the text.
    if (widget && !widget->accessibleName().isEmpty() && widget->accessibleName() != caption["text"].toString())
        caption.insert("name", widget->accessibleName());
    // Only line edits report their geometry. For menus and actions the widget is null, and
    // qobject_cast then gives null.
    if (const auto* box = qobject_cast<const QLineEdit*>(widget)) {
        const QRect r = box->geometry();
        caption.insert("box", QJsonArray{r.x(), r.y(), r.width(), r.height()});
    }
    return caption;
}

// Every named control and menu entry of `window` with its caption; lines and
// pictures without a name have none.
QJsonObject windowCaptions(const QWidget& window)
{
    // Keyed by object name, so a second control with the same name replaces the first.
    QJsonObject controls;
    // A caption with empty text, no name and no box is dropped; an unnamed blank label is one such
    // case.
    const auto insert = [&controls](const QObject* control, const QJsonObject& caption) {
        if (!caption["text"].toString().isEmpty() || caption.contains("name") || caption.contains("box"))
            controls.insert(control->objectName(), caption);
    };
    // findChildren searches recursively, so controls nested in frames and menus are included.
    for (const QObject* child : window.findChildren<QObject*>()) {
        // Unnamed objects and Qt's own internal "qt_" children are skipped.
        if (child->objectName().isEmpty() || child->objectName().startsWith(QLatin1String("qt_")))
            continue;
        // The line edit inside a combo box is skipped, so the combo box reports its current text
        // once through its own branch.
        if (const auto* label = qobject_cast<const QLabel*>(child))
            insert(child, captionOf(label->text(), label));
        else if (const auto* button = qobject_cast<const QAbstractButton*>(child))
            insert(child, captionOf(button->text(), button));
        else if (const auto* box = qobject_cast<const QLineEdit*>(child);
                 box && !qobject_cast<QComboBox*>(box->parent()))
            insert(child, captionOf(box->text(), box));
        else if (const auto* list = qobject_cast<const QComboBox*>(child))
            insert(child, captionOf(list->currentText(), list));
        else if (const auto* menu = qobject_cast<const QMenu*>(child))
            insert(child, captionOf(menu->title(), nullptr));
        else if (const auto* action = qobject_cast<const QAction*>(child))
            insert(child, captionOf(action->text(), nullptr));
    }
    return {{"title", window.windowTitle()}, {"controls", controls}};
}

QJsonValue alignmentOf(Qt::Alignment alignment)
{
    // Horizontal centring is checked before right alignment, and anything else, justified text
    // included, counts as left. For example, AlignRight | AlignVCenter gives "right".
    return alignment & Qt::AlignHCenter ? "center" : alignment & Qt::AlignRight ? "right" : "left";
}

QJsonObject textAt(const QWidget& control, const QRect& rect, Qt::Alignment alignment)
{
    // QFontInfo reports the font actually resolved, so the family and pixel size are the ones
    // drawn, not the ones requested.
    const QFontInfo font(control.font());
    // Moves the rect from the control's own coordinates into the area's. A contents rect at (2, 0)
    // on a label placed at (100, 40) becomes (102, 40).
    const QRect r = rect.translated(control.pos());
    return {{"name", control.objectName()},
            {"rect", QJsonArray{r.x(), r.y(), r.width(), r.height()}},
            {"align", alignmentOf(alignment)},
            {"valign", alignment & Qt::AlignTop      ? "top"
                       : alignment & Qt::AlignBottom ? "bottom"
                                                     : "center"},
            {"family", font.family()},
            {"pixelSize", font.pixelSize()},
            {"bold", font.bold()}};
}

// The sheet's page as the desktop paints it: where each caption and value is
// drawn within the area, in its font, and the lines, in pixels of a 96 dpi screen.
QJsonObject sheetPage()
{
    // A fresh area that is never shown. Polishing it applies the style first, so fonts and sizes
    // match what is painted.
    sheet::SheetArea area;
    area.ensurePolished();
    QJsonArray texts, lines;
    for (const QWidget* child : area.findChildren<QWidget*>()) {
        // Empty labels draw nothing and are left out.
        if (const auto* label = qobject_cast<const QLabel*>(child); label && !label->text().isEmpty()) {
            QJsonObject text = textAt(*label, label->contentsRect(), label->alignment());
            text.insert("text", label->text());
            texts.append(text);
        } else if (const auto* box = qobject_cast<const QLineEdit*>(child)) {
            // Value boxes give only where their text is drawn and carry no text, since the page
            // fills in the values.
            texts.append(textAt(*box, sheet::textRect(*box), box->alignment()));
        } else if (const auto* line = qobject_cast<const formkit::LineControl*>(child)) {
            // A line is written as its two endpoints.
            lines.append(QJsonArray{line->from().x(), line->from().y(), line->to().x(), line->to().y()});
        }
    }
    return {{"size", QJsonArray{area.width(), area.height()}},
            {"texts", texts},
            {"lines", lines},
            {"smallestPixelSize", sheet::smallestPrintedPixelSize}};
}

QString fromStd(std::string_view text)
{
    // The explicit length means the view needs no terminator.
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// The text sheet's lines, which group the values as a player reads them:
// each caption (its indent apart), its value's and bonus's field, its unit,
// and whether it opens a group.
QJsonArray sheetTextLines()
{
    QJsonArray lines;
    for (const character::text::Line& line : character::text::lines) {
        const QString caption = fromStd(line.caption);
        const QString trimmed = caption.trimmed();
        // Depth is the count of leading spaces divided by two. A caption with four leading spaces
        // gets depth 2.
        QJsonObject row{{"caption", trimmed}, {"depth", int(caption.indexOf(trimmed)) / 2}};
        // Field 0 stands for no field, so the key is left out; the same holds for the bonus, the
        // unit and the group flag below.
        if (line.field != 0)
            row.insert("field", line.field);
        if (line.bonusField != 0)
            row.insert("bonus", line.bonusField);
        if (!line.unit.empty())
            row.insert("unit", fromStd(line.unit));
        if (line.groupStart)
            row.insert("group", true);
        lines.append(row);
    }
    return lines;
}

// The sheet's empty tables (the weapons), found as the lines that cross each
// other: their column headings, the captions just above them, and their rows.
QJsonArray sheetTables()
{
    // A separate area, built just for its lines and labels.
    sheet::SheetArea area;
    const QList<formkit::LineControl*> lines = area.findChildren<formkit::LineControl*>();
    QList<QRect> tables;
    for (const formkit::LineControl* line : lines) {
        // QRect built from two points includes both ends, so a horizontal line has height 1.
        // normalized keeps reversed endpoints from giving a negative size.
        const QRect span = QRect(line->from(), line->to()).normalized();
        // A line joins the first table it touches; the outline comes first in each.
        auto touching = std::find_if(tables.begin(), tables.end(), [&span](const QRect& table) {
            // Growing both rects by one pixel to the right and bottom makes lines that merely meet
            // also count as touching, such as one ending at x 99 and one starting at x 100.
            return table.adjusted(0, 0, 1, 1).intersects(span.adjusted(0, 0, 1, 1));
        });
        if (touching != tables.end())
            *touching |= span;
        else
            tables.append(span);
    }
    QJsonArray found;
    for (const QRect& table : std::as_const(tables)) {
        QList<int> rows;
        for (const formkit::LineControl* line : lines) {
            const QRect span = QRect(line->from(), line->to()).normalized();
            // Each distinct y of a horizontal line inside the table is one rule, with the top and
            // bottom borders included.
            if (line->from().y() == line->to().y() && table.contains(span) && !rows.contains(span.y()))
                rows.append(span.y());
        }
        // A lone straight line, or a box with fewer than two horizontal rules, is not a table.
        if (table.height() == 1 || table.width() == 1 || rows.size() < 2)
            continue;
        // The row of captions nearest above the table heads its columns.
        QList<const QLabel*> headings;
        // Labels count only if they end above the table's top and their centre lies strictly
        // between its left and right edges.
        int headingTop = -1;
        for (const QLabel* label : area.findChildren<QLabel*>()) {
            const QRect r = label->geometry();
            if (r.bottom() >= table.top() || r.center().x() <= table.left() || r.center().x() >= table.right())
                continue;
            // A label lower down, nearer the table, starts the heading row over, and labels at the
            // same top join it.
            if (r.top() > headingTop)
                headings.clear(), headingTop = r.top();
            if (r.top() == headingTop)
                headings.append(label);
        }
        // Headings are put in order from left to right.
        std::sort(headings.begin(), headings.end(), [](const QLabel* a, const QLabel* b) { return a->x() < b->x(); });
        QJsonArray texts;
        for (const QLabel* heading : std::as_const(headings))
            texts.append(formkit::spokenCaption(heading->text()).trimmed());
        // Rules at y 10, 30 and 50 bound two rows, so the rule count minus one is the row count.
        found.append(QJsonObject{{"headings", texts}, {"rows", int(rows.size()) - 1}});
    }
    return found;
}

} // namespace

int main(int argc, char** argv)
{
    // Must exist before any widget is built.
    QApplication app(argc, argv);
    // Registered before the windows are built, so their fonts resolve as the desktop's do.
    app::registerFontSubstitutes();
    // Checked after QApplication, which takes its own options out of argc and argv.
    if (argc != 2) {
        std::fputs("usage: tolem_site_data OUTPUT.json\n", stderr);
        return 2;
    }
    // The dice and monster windows require a source to be passed in.
    rules::MersenneSource unused(0);
    // Declared after the application, so the windows are destroyed before it.
    std::vector<std::unique_ptr<QWidget>> windows;
    windows.emplace_back(new ui::MainWindow);
    windows.emplace_back(new ui::SubpovolaniWindow);
    windows.emplace_back(new ui::ConfirmationWindow);
    // Kept as a raw pointer until the menu is attached, so the menu's entries are among the
    // sheet's children when captions are read.
    auto* sheet = new ui::SheetWindow;
    // The sheet's context menu: its entries are the sheet's actions.
    new sharing::SheetMenu(*sheet);
    windows.emplace_back(sheet);
    windows.emplace_back(new tools::DiceWindow(unused));
    windows.emplace_back(new tools::MonsterWindow(unused));
    windows.emplace_back(new tools::HelpWindow);
    windows.emplace_back(new tools::AboutWindow);

    QJsonObject captions;
    // Captions are keyed by each window's object name, so two windows with the same name would
    // overwrite each other.
    for (const auto& window : windows)
        captions.insert(window->objectName(), windowCaptions(*window));
    const QJsonObject experienceHeadings{{"level", fromStd(tools::levelHeading)},
                                         {"experience", fromStd(tools::experienceHeading)},
                                         {"price", fromStd(tools::priceHeading)}};
    QJsonArray fieldNames;
    for (const rules::PostavaField& field : rules::postavaFields)
        fieldNames.append(fromStd(field.name));
    // What the page says to a table that serves it, in the table's own words.
    const auto outcome = [](table::Outcome o) { return table::outcomeNames[int(o)]; };
    // Each outcome's text is looked up by its enum value as an index.
    const QJsonObject outcomes{{"waiting", outcome(table::Outcome::Waiting)},
                               {"accepted", outcome(table::Outcome::Accepted)},
                               {"refused", outcome(table::Outcome::Refused)},
                               {"dropped", outcome(table::Outcome::Dropped)}};
    const QJsonObject tableNames{{"apiPath", table::apiPath},
                                 {"tokenHeader", table::tokenHeader},
                                 {"fragmentPrefix", table::fragmentPrefix},
                                 {"outcomes", outcomes}};
    QJsonObject dieButtons;
    for (const tools::DieButton& die : tools::dieButtons)
        dieButtons.insert(QString::fromLatin1(die.control), die.sides);
    const QJsonObject linkWindow{{"title", QString::fromUtf8(sharing::linkTitle)},
                                 {"copy", QString::fromUtf8(sharing::copyLinkCaption)}};
    QJsonArray partyColumns;
    for (const character::PartyColumn& column : character::partyColumns) {
        QJsonObject row{{"field", fromStd(column.field)},
                        {"name", fromStd(column.name)},
                        {"words", column.words},
                        {"inRow", column.inRow}};
        // An empty abbreviation or bonus leaves its key out.
        if (!column.abbreviation.empty())
            row.insert("abbreviation", fromStd(column.abbreviation));
        if (!column.bonus.empty())
            row.insert("bonus", fromStd(column.bonus));
        partyColumns.append(row);
    }
    const QJsonObject data{{"windows", captions},
                           {"dieButtons", dieButtons},
                           {"linkWindow", linkWindow},
                           {"fieldNames", fieldNames},
                           {"partyColumns", partyColumns},
                           {"experienceHeadings", experienceHeadings},
                           {"sheetPage", sheetPage()},
                           {"sheetText", sheetTextLines()},
                           {"sheetTables", sheetTables()},
                           {"mimeType", fromStd(character::mimeType)},
                           {"suffix", fromStd(character::suffix)},
                           {"seedRange", fromStd(rules::seedRange())},
                           {"subprofessionLevel", rules::subprofessionLevel},
                           {"table", tableNames}};

    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed run
    // leaves any earlier output untouched.
    QSaveFile file(QString::fromLocal8Bit(argv[1]));
    // A failure to open, write or commit returns 1, which is distinct from the usage error's 2.
    if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(data).toJson()) < 0 || !file.commit()) {
        std::fprintf(stderr, "tolem_site_data: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
