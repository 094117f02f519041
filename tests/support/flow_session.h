#pragma once

// A whole program over scripted draws, and the ways a test drives it.

#include "app/program.h"
#include "tests/support/find_child.h"
#include "tests/support/postava_compare.h"
#include "tests/support/scripted_random.h"
#include "tests/support/typing.h"
#include "ui/confirmation_window.h"
#include "ui/sheet_window.h"

#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QStyleHints>
#include <QTest>

#include <memory>

// The user here clicks a new window's buttons as soon as it is there; the
// pause such a window asks for has a test of its own.
inline void clickWithoutPause()
{
    QGuiApplication::styleHints()->setMouseDoubleClickInterval(0);
}

struct FlowSession {
    ScriptedRandom random;
    std::unique_ptr<app::Program> program = std::make_unique<app::Program>(random);

    FlowSession()
    {
        clickWithoutPause();
        program->start();
    }

    ui::MainWindow& main() const { return program->mainWindow(); }
    ui::SheetWindow& sheet() const { return program->sheetWindow(); }
    ui::GenerationFlow& flow() const { return program->flow(); }
    ui::SubpovolaniWindow& form4() const { return flow().subpovolaniWindow(); }
    ui::ConfirmationWindow* form7() const { return flow().confirmationWindow(); }
    const rules::Postava& postava() const { return flow().postava(); }
};

// The box or list of the main window with that name, retyped from scratch.
inline void retype(ui::MainWindow& main, const char* name, const QString& text)
{
    QWidget* control = child<QWidget>(&main, name);
    QLineEdit* box = qobject_cast<QLineEdit*>(control);
    if (auto* list = qobject_cast<QComboBox*>(control))
        box = list->lineEdit();
    box->setFocus();
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Delete);
    typeText(box, text);
}

inline void fill(ui::MainWindow& main, const rules::RunInput& input)
{
    retype(main, "Text1", QString::fromStdString(input.name));
    retype(main, "Combo1", QString::fromStdString(input.race));
    retype(main, "Combo2", QString::fromStdString(input.profession));
    retype(main, "Combo3", QString::fromStdString(input.level));
}

// Clicks a button of a window on screen; false, saying why, when there is none.
// Called as QVERIFY(click(...)), so that the test stops there.
[[nodiscard]] inline bool click(QWidget* window, const char* button)
{
    if (!window || !window->isVisible()) {
        qWarning("no window on screen to click %s in", button);
        return false;
    }
    auto* target = window->findChild<QPushButton*>(button);
    if (!target) {
        qWarning("%s has no button %s", qPrintable(window->objectName()), button);
        return false;
    }
    QTest::mouseClick(target, Qt::LeftButton);
    return true;
}

// The flow's windows that are on screen now, by form name, sorted.
inline QStringList visibleForms()
{
    QStringList forms;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible() && window->objectName().startsWith("Form"))
            forms << window->objectName();
    forms.sort();
    return forms;
}

// Every box of the sheet against the record, naming the first that differs.
inline bool sheetShows(const ui::SheetWindow& sheet, const rules::Postava& postava, const char* file, int line)
{
    rules::Postava shown;
    for (int n = 1; n <= rules::Postava::fieldCount; ++n)
        shown.field(n) = sheet.box(n)->text().toStdString();
    return sameFields(shown, postava, file, line);
}

#define COMPARE_SHEET(sheet, postava)                                                                                  \
    do {                                                                                                               \
        if (!sheetShows((sheet), (postava), __FILE__, __LINE__))                                                       \
            return;                                                                                                    \
    } while (false)
