/*
 * Drives a generation from the main window's Generuj click to the finished sheet. generate reads
 * the four inputs, opens the sub-profession window (sixth level) or the confirmation window (first
 * level), then rolls the record. Choosing a sub-profession leads on to confirmation, and
 * confirming completes the record and opens the sheet. The record, its run input and the caption
 * pair are shared state, and every change to the record is announced through postavaChanged.
 * madeByRun_ guards the later steps, so after takeCharacter installs an opened character, clicks
 * left in the flow's windows do nothing.
 */
#include "ui/generation_flow.h"

#include "rules/completion.h"
#include "ui/main_window.h"

namespace ui {

GenerationFlow::GenerationFlow(MainWindow& main, rules::RandomSource& random, QObject* parent)
    : QObject(parent), main_(main), random_(random)
{
    connect(&main_, &MainWindow::generateClicked, this, &GenerationFlow::generate);
}

SubpovolaniWindow* GenerationFlow::makeSubpovolaniWindow()
{
    auto* window = new SubpovolaniWindow;
    // A new window shows the current pair at once. generate updates it again after rolling.
    showCaptions(*window);
    connect(window, &SubpovolaniWindow::chosen, this, &GenerationFlow::chooseSubpovolani);
    return window;
}

SheetWindow* GenerationFlow::makeSheetWindow()
{
    auto* window = new SheetWindow;
    window->showPostava(postava_);
    // The sheet shows the record as it is now and then follows every later change.
    connect(this, &GenerationFlow::postavaChanged, window, &SheetWindow::showPostava);
    emit sheetWindowMade(window);
    return window;
}

ConfirmationWindow* GenerationFlow::makeConfirmationWindow()
{
    auto* window = new ConfirmationWindow;
    connect(window, &ConfirmationWindow::viewRequested, this, &GenerationFlow::viewSheet);
    connect(window, &ConfirmationWindow::backRequested, this, &GenerationFlow::dismissConfirmation);
    return window;
}

void GenerationFlow::generate()
{
    const rules::RunInput input = main_.runInput();
    // The window opens first; it takes input only after this handler is done.
    if (input.level == rules::sixthLevel)
        subpovolani_.open();
    else if (input.level == rules::firstLevel)
        confirmation_.open();

    // For levels other than sixth and first, neither window opens, but the record is still rolled
    // and announced.
    rules::Generated generated = rules::rollPostava(input, random_);
    // Later steps use this copy rather than the boxes, which the user may have edited since.
    run_ = input;
    madeByRun_ = true;
    // When a run yields no pair, captions_ keeps the previous one.
    if (generated.pair) {
        captions_ = *generated.pair;
        if (SubpovolaniWindow* window = subpovolani_.get())
            showCaptions(*window);
    }
    replacePostava(std::move(generated.postava));
}

void GenerationFlow::chooseSubpovolani(SubpovolaniWindow::Button button)
{
    if (!madeByRun_)
        return;
    subpovolaniWindow().hide();
    confirmation_.open();
    // Upper takes the first caption, and any other button the second.
    rules::chooseSubpovolani(postava_, button == SubpovolaniWindow::Upper ? captions_.first : captions_.second, run_);
    emit postavaChanged(postava_);
}

void GenerationFlow::viewSheet()
{
    if (!madeByRun_)
        return;
    // The boxes may hold another character's texts by now; the record is this run's.
    rules::completeSheet(postava_, run_, random_);
    emit postavaChanged(postava_);
    sheet_.open();
    // Hides the confirmation window only after the sheet has been opened.
    dismissConfirmation();
}

void GenerationFlow::dismissConfirmation()
{
    if (ConfirmationWindow* confirmation = confirmation_.get())
        confirmation->hide();
}

void GenerationFlow::takeCharacter(rules::Postava postava, rules::RunInput run)
{
    // The main window gets the same value that rules::inputsShown derives from the opened
    // character and its run.
    run_ = rules::inputsShown(postava, run);
    madeByRun_ = false;
    // The generation in progress ends here: its next step would change the opened record.
    for (QWidget* window : std::initializer_list<QWidget*>{subpovolani_.get(), confirmation_.get()}) {
        if (window)
            window->hide();
    }
    main_.setRunInput(run_);
    replacePostava(std::move(postava));
    sheetWindow().present();
}

void GenerationFlow::closeWindows()
{
    // Hidden rather than closed: the event loop that would delete a closed
    // window is about to end; the destructor deletes it instead.
    for (QWidget* window : std::initializer_list<QWidget*>{subpovolani_.get(), sheet_.get(), confirmation_.get()}) {
        if (window)
            window->hide();
    }
}

void GenerationFlow::showCaptions(SubpovolaniWindow& window) const
{
    // The captions are std::string, decoded as UTF-8.
    window.setCaptions(QString::fromStdString(captions_.first), QString::fromStdString(captions_.second));
}

void GenerationFlow::replacePostava(rules::Postava postava)
{
    postava_ = std::move(postava);
    emit postavaChanged(postava_);
}

} // namespace ui
