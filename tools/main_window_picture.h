#pragma once

#include <QImage>
#include <QRect>
#include <QTransform>

class QWidget;

namespace tools {

// A small likeness of the main window in its frame and title bar, as the
// help window shows it.
struct MainWindowPicture {
    static constexpr QSize size{188, 227};

    QImage image;
    QRect menuBar;              // the window's menu bar, in logical picture pixels
    QTransform windowToPicture; // main-window coordinates below the menu bar to logical picture pixels
};

// Renders `window` (menu bar included) into the frame; used with a fresh
// main window, so it shows the placeholders and never the user's input. The
// image has `ratio` device pixels to each logical one of `size`.
MainWindowPicture pictureOfWindow(QWidget& window, qreal ratio = 1);

// The picture of a newly built main window.
MainWindowPicture mainWindowPicture(qreal ratio = 1);

} // namespace tools
