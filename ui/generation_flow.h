#pragma once

#include "rules/generation.h"
#include "rules/postava.h"
#include "rules/random_source.h"
#include "ui/confirmation_window.h"
#include "ui/subprofession_window.h"

#include <QObject>
#include <QPointer>

#include <memory>

namespace ui {

class MainWindow;
class SheetWindow;

// The way from "Generuj" to the finished sheet: owns the current character
// and the two small windows between the main window and the sheet.
class GenerationFlow : public QObject {
    Q_OBJECT

public:
    GenerationFlow(MainWindow& main, rules::RandomSource& random, QObject* parent = nullptr);
    ~GenerationFlow() override;

    const rules::Postava& postava() const { return postava_; }
    // The input of the run that made the current record.
    const rules::RunInput& lastRun() const { return run_; }

    // Made at their first use: neither is visible at start-up.
    SubprofessionWindow& subprofessionWindow(); // Form4
    SheetWindow& sheetWindow();                 // Form2
    ConfirmationWindow* confirmationWindow() const { return confirmation_; }   // Form7, or nullptr once closed

public slots:
    void generate();
    void chooseSubprofession(ui::SubprofessionWindow::Button button);
    void viewSheet();
    void dismissConfirmation();
    // An opened character: it becomes the current record as it is (nothing is
    // completed over it), the main window takes its texts and the sheet shows it.
    void takeCharacter(rules::Postava postava, rules::RunInput run);
    // Puts away the sub-profession, confirmation and sheet windows at the end.
    void closeWindows();

signals:
    void postavaChanged(const rules::Postava& postava);
    // The sheet window exists now; its first showing is still to come.
    void sheetWindowMade(ui::SheetWindow* sheet);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showConfirmation();
    // Puts the captions on Form4's buttons, once it exists.
    void showCaptions();
    void replacePostava(rules::Postava postava);

    MainWindow& main_;
    rules::RandomSource& random_;

    rules::Postava postava_;
    rules::RunInput run_;
    rules::SubpovolaniPair captions_; // what the two buttons of Form4 say

    std::unique_ptr<SubprofessionWindow> subprofession_;
    std::unique_ptr<SheetWindow> sheet_;
    QPointer<ConfirmationWindow> confirmation_;
};

} // namespace ui
