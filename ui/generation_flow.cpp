#include "ui/generation_flow.h"

#include "rules/completion.h"
#include "ui/confirmation_window.h"
#include "ui/main_window.h"
#include "ui/present_window.h"
#include "ui/sheet_window.h"

#include <QCloseEvent>

namespace ui {

GenerationFlow::GenerationFlow(MainWindow& main, rules::RandomSource& random, QObject* parent)
    : QObject(parent), main_(main), random_(random)
{
    connect(&main_, &MainWindow::generateClicked, this, &GenerationFlow::generate);
}

GenerationFlow::~GenerationFlow()
{
    delete confirmation_.data();
}

SubprofessionWindow& GenerationFlow::subprofessionWindow()
{
    if (!subprofession_) {
        subprofession_ = std::make_unique<SubprofessionWindow>();
        showCaptions();
        connect(subprofession_.get(), &SubprofessionWindow::chosen, this, &GenerationFlow::chooseSubprofession);
    }
    return *subprofession_;
}

SheetWindow& GenerationFlow::sheetWindow()
{
    if (!sheet_) {
        sheet_ = std::make_unique<SheetWindow>();
        sheet_->showPostava(postava_);
        connect(this, &GenerationFlow::postavaChanged, sheet_.get(), &SheetWindow::showPostava);
        // The sheet has no close button; a close request from elsewhere acts like its "Zpět".
        sheet_->installEventFilter(this);
        emit sheetWindowMade(sheet_.get());
    }
    return *sheet_;
}

void GenerationFlow::generate()
{
    const rules::RunInput input = main_.runInput();
    // The window opens first; it takes input only after this handler is done.
    if (input.level == rules::sixthLevel)
        presentWindow(subprofessionWindow());
    else if (input.level == rules::firstLevel)
        showConfirmation();

    rules::Generated generated = rules::rollPostava(input, random_);
    run_ = input;
    if (generated.pair) {
        captions_ = *generated.pair;
        showCaptions();
    }
    replacePostava(std::move(generated.postava));
}

void GenerationFlow::chooseSubprofession(SubprofessionWindow::Button button)
{
    subprofessionWindow().hide();
    showConfirmation();
    rules::chooseSubpovolani(postava_, button == SubprofessionWindow::Upper ? captions_.first : captions_.second,
                             run_);
    emit postavaChanged(postava_);
}

void GenerationFlow::viewSheet()
{
    rules::completeSheet(postava_, main_.runInput(), random_);
    emit postavaChanged(postava_);
    sheetWindow().present();
    if (confirmation_)
        confirmation_->hide();
}

void GenerationFlow::dismissConfirmation()
{
    if (confirmation_)
        confirmation_->hide();
}

void GenerationFlow::takeCharacter(rules::Postava postava, rules::RunInput run)
{
    run_ = std::move(run);
    main_.setRunInput(run_);
    replacePostava(std::move(postava));
    sheetWindow().present();
}

void GenerationFlow::closeWindows()
{
    // Hidden rather than closed: the event loop that would delete a closed
    // window is about to end; the destructor deletes it instead.
    if (subprofession_)
        subprofession_->hide();
    if (sheet_)
        sheet_->hide();
    if (confirmation_)
        confirmation_->hide();
}

void GenerationFlow::showCaptions()
{
    if (subprofession_)
        subprofession_->setCaptions(QString::fromStdString(captions_.first), QString::fromStdString(captions_.second));
}

void GenerationFlow::showConfirmation()
{
    if (!confirmation_) {
        confirmation_ = new ConfirmationWindow;
        connect(confirmation_, &ConfirmationWindow::viewRequested, this, &GenerationFlow::viewSheet);
        connect(confirmation_, &ConfirmationWindow::backRequested, this, &GenerationFlow::dismissConfirmation);
        // Forget it at once: it may outlive the close until the event loop deletes it.
        connect(confirmation_, &ConfirmationWindow::closed, this, [this] { confirmation_.clear(); });
    }
    presentWindow(*confirmation_);
}

void GenerationFlow::replacePostava(rules::Postava postava)
{
    postava_ = std::move(postava);
    emit postavaChanged(postava_);
}

bool GenerationFlow::eventFilter(QObject* watched, QEvent* event)
{
    if (sheet_ && watched == sheet_.get() && event->type() == QEvent::Close) {
        event->ignore();
        sheet_->hide();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace ui
