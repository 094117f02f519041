#pragma once

#include "formkit/on_demand_window.h"
#include "rules/generation.h"
#include "rules/postava.h"
#include "rules/random_source.h"
#include "ui/confirmation_window.h"
#include "ui/sheet_window.h"
#include "ui/subpovolani_window.h"

#include <QObject>

namespace ui {

class MainWindow;

// The way from "Generuj" to the finished sheet: owns the current character
// and the two small windows between the main window and the sheet.
class GenerationFlow : public QObject {
    Q_OBJECT

public:
    GenerationFlow(MainWindow& main, rules::RandomSource& random, QObject* parent = nullptr);

    const rules::Postava& postava() const { return postava_; }
    // The input of the run that made the current record.
    const rules::RunInput& lastRun() const { return run_; }

    // Made at their first use: neither is visible at start-up.
    SubpovolaniWindow& subpovolaniWindow() { return subpovolani_.window(); }       // Form4
    SheetWindow& sheetWindow() { return sheet_.window(); }                         // Form2
    ConfirmationWindow* confirmationWindow() const { return confirmation_.get(); } // Form7, or nullptr once closed

public slots:
    void generate();
    void chooseSubpovolani(ui::SubpovolaniWindow::Button button);
    void viewSheet();
    void dismissConfirmation();
    // An opened character: it becomes the current record as it is (nothing is
    // completed over it), the main window takes its texts and the sheet shows
    // it. A generation in progress ends: its windows hide and do nothing more.
    void takeCharacter(rules::Postava postava, rules::RunInput run);
    // Puts away the sub-profession, confirmation and sheet windows at the end.
    void closeWindows();

signals:
    void postavaChanged(const rules::Postava& postava);
    // The sheet window exists now; its first showing is still to come.
    void sheetWindowMade(ui::SheetWindow* sheet);

private:
    SubpovolaniWindow* makeSubpovolaniWindow();
    SheetWindow* makeSheetWindow();
    ConfirmationWindow* makeConfirmationWindow();
    void showCaptions(SubpovolaniWindow& window) const;
    void replacePostava(rules::Postava postava);

    MainWindow& main_;
    rules::RandomSource& random_;

    rules::Postava postava_;
    rules::RunInput run_;
    // False for an opened character: the flow's windows then act on nothing.
    bool madeByRun_ = false;
    rules::SubpovolaniPair captions_; // what the two buttons of Form4 say

    formkit::OnDemandWindow<SubpovolaniWindow> subpovolani_{formkit::Closing::Keeps,
                                                            [this] { return makeSubpovolaniWindow(); }};
    formkit::OnDemandWindow<SheetWindow> sheet_{formkit::Closing::Keeps, [this] { return makeSheetWindow(); }};
    formkit::OnDemandWindow<ConfirmationWindow> confirmation_{formkit::Closing::Destroys,
                                                              [this] { return makeConfirmationWindow(); }};
};

} // namespace ui
