#pragma once

// Each window of the whole program, opened the way the user opens it, with
// something in it to show: a sixth-level character on its way to the sheet,
// a thrown die and a monster's hit points.

#include "app/program.h"
#include "tests/support/find_child.h"
#include "tests/support/scripted_random.h"
#include "ui/confirmation_window.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <QTest>

#include <memory>

class ProgramWindows {
public:
    // Form names, main window first.
    static QStringList forms()
    {
        return {"Form1", "Form4", "Form7", "Form2", "Form9", "Form5", "Form6", "Form8", "Form3"};
    }

    ProgramWindows() { program_->start(); }

    app::Program& program() { return *program_; }

    // Opens the window and everything the user passes on the way to it; the
    // window is shown, with the events of its showing handled.
    QWidget* open(const QString& form)
    {
        QWidget* window = openWithoutWaiting(form);
        if (!window || !QTest::qWaitForWindowExposed(window))
            qFatal("%s did not come up", qPrintable(form));
        QApplication::processEvents();
        return window;
    }

private:
    QWidget* openWithoutWaiting(const QString& form)
    {
        app::Program& p = *program_;
        tools::ToolWindows& tools = p.toolWindows();
        if (form == "Form1")
            return &p.mainWindow();
        if (form == "Form9") {
            tools.showDice();
            child<QPushButton>(tools.dice(), "Command1")->click();
            return tools.dice();
        }
        if (form == "Form5") {
            tools.showMonster();
            child<QLineEdit>(tools.monster(), "Text1")->setText("3");
            child<QPushButton>(tools.monster(), "Command1")->click();
            return tools.monster();
        }
        if (form == "Form6") {
            tools.showExperienceTable();
            return tools.experienceTable();
        }
        if (form == "Form8") {
            tools.showHelp();
            return tools.help();
        }
        if (form == "Form3") {
            tools.showAbout();
            return tools.about();
        }

        ui::MainWindow& main = p.mainWindow();
        child<QLineEdit>(&main, "Text1")->setText("Řehoř");
        child<QComboBox>(&main, "Combo1")->setEditText("Trpaslík");
        child<QComboBox>(&main, "Combo2")->setEditText("Válečník");
        child<QComboBox>(&main, "Combo3")->setEditText("6.úroveň");
        child<QPushButton>(&main, "Command1")->click();
        if (form == "Form4")
            return &p.flow().subpovolaniWindow();
        child<QPushButton>(&p.flow().subpovolaniWindow(), "Command2")->click();
        if (form == "Form7")
            return p.flow().confirmationWindow();
        child<QPushButton>(p.flow().confirmationWindow(), "Command1")->click();
        if (form == "Form2")
            return &p.sheetWindow();
        qFatal("no window %s", qPrintable(form));
        return nullptr;
    }

    // A generation, its completion, a die and a monster: one draw each is enough.
    ScriptedRandom random_{0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5};
    std::unique_ptr<app::Program> program_ = std::make_unique<app::Program>(random_);
};
