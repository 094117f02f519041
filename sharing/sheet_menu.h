#pragma once

#include <QObject>

class QAction;
class QMenu;
class QPoint;

namespace ui {
class SheetWindow;
}

namespace sharing {

// The sheet's context menu: open a character file, keep the character in a
// file, the page as a PDF, the sheet as text; its link, copied or as a QR
// code, where the site's address is known; the character into a party. Its shortcuts work with the menu closed; a box
// keeps its own menu for the mouse, while the Menu key and Shift+F10 open this one.
class SheetMenu : public QObject {
    Q_OBJECT

public:
    explicit SheetMenu(ui::SheetWindow& sheet); // lives as long as the sheet

    QMenu* menu() const { return menu_; }
    // Shows or hides the two link items.
    void offerLinks(bool offered);

signals:
    void openRequested();
    void saveRequested();
    void savePdfRequested();
    void copyRequested();
    void copyLinkRequested();
    void showLinkRequested();
    void addToPartyRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QAction* addItem(const char* name, const QString& text, const QKeySequence& shortcut, void (SheetMenu::*signal)());
    // From the keyboard: at the focused control, or at the top left of the sheet.
    void popUpAtFocus();

    ui::SheetWindow& sheet_;
    QMenu* menu_ = nullptr;
    QList<QAction*> linkItems_;
};

} // namespace sharing
