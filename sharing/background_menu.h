#pragma once

#include <QObject>

class QMenu;
class QWidget;

namespace sharing {

// A context menu for the background of an area: the area itself and what is
// painted on it, the controls that take no keyboard focus. The others keep
// their own menu, or have none.
class BackgroundMenu : public QObject {
    Q_OBJECT

public:
    // Lives as long as `area`.
    BackgroundMenu(QWidget& area, QMenu* menu);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget& area_;
    QMenu* menu_;
};

} // namespace sharing
