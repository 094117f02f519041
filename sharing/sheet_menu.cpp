#include "sharing/sheet_menu.h"

#include "ui/sheet_window.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>

namespace sharing {

SheetMenu::SheetMenu(ui::SheetWindow& sheet) : QObject(&sheet), sheet_(sheet)
{
    menu_ = new QMenu(&sheet);
    menu_->setObjectName("sheetMenu");
    menu_->setAccessibleName(QStringLiteral("Postava"));
    menu_->setFont(QApplication::font(menu_)); // the desktop's font, not the sheet's
    addItem("mnuOtevritPostavu", QStringLiteral("&Otevřít postavu…"), QKeySequence::Open, &SheetMenu::openRequested);
    menu_->addSeparator();
    addItem("mnuUlozitPostavu", QStringLiteral("&Uložit postavu…"), QKeySequence(Qt::CTRL | Qt::Key_S),
            &SheetMenu::saveRequested);
    addItem("mnuUlozitPdf", QStringLiteral("Uložit jako &PDF…"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S),
            &SheetMenu::savePdfRequested);
    addItem("mnuKopirovatText", QStringLiteral("&Kopírovat jako text"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C),
            &SheetMenu::copyRequested);
    menu_->addSeparator();
    addItem("mnuPridatDoDruziny", QStringLiteral("Přidat do d&ružiny"), {}, &SheetMenu::addToPartyRequested);
    linkItems_ = {
        addItem("mnuKopirovatOdkaz", QStringLiteral("Kopírovat o&dkaz"), {}, &SheetMenu::copyLinkRequested),
        addItem("mnuUkazatKodQr", QStringLiteral("Ukázat kód &QR"), {}, &SheetMenu::showLinkRequested),
    };
    offerLinks(false);

    // Qt turns the Menu key into a context-menu event, but not Shift+F10.
    auto* keyboard = new QAction(&sheet);
    keyboard->setObjectName("sheetMenuKey");
    keyboard->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F10));
    sheet.addAction(keyboard);
    connect(keyboard, &QAction::triggered, this, &SheetMenu::popUpAtFocus);

    sheet.installEventFilter(this);
    for (QLineEdit* box : sheet.findChildren<QLineEdit*>())
        box->installEventFilter(this);
}

QAction* SheetMenu::addItem(const char* name, const QString& text, const QKeySequence& shortcut,
                            void (SheetMenu::*signal)())
{
    auto* action = new QAction(text, &sheet_);
    action->setObjectName(name);
    action->setShortcut(shortcut);
    action->setShortcutVisibleInContextMenu(true);
    // On the window as well as in the menu, so that the keys work with the menu closed.
    sheet_.addAction(action);
    menu_->addAction(action);
    connect(action, &QAction::triggered, this, signal);
    return action;
}

// Taken out of the menu, not only hidden: assistive technology lists hidden items too.
void SheetMenu::offerLinks(bool offered)
{
    for (QAction* item : linkItems_) {
        item->setVisible(offered);
        if (offered)
            menu_->addAction(item);
        else
            menu_->removeAction(item);
    }
}

void SheetMenu::popUpAtFocus()
{
    QWidget* focus = sheet_.focusWidget();
    const QPoint at = focus && focus->isVisible() ? focus->mapToGlobal(focus->rect().center())
                                                  : sheet_.clientArea()->mapToGlobal(QPoint(0, 0));
    menu_->popup(at);
}

bool SheetMenu::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::ContextMenu)
        return QObject::eventFilter(watched, event);
    auto* request = static_cast<QContextMenuEvent*>(event);
    // A right click on a box keeps the box's own menu (copy its value).
    if (watched != &sheet_ && request->reason() != QContextMenuEvent::Keyboard)
        return false;
    menu_->popup(request->globalPos());
    return true;
}

} // namespace sharing
