#include "tools/main_window_picture.h"

#include "forest/main_window_geometry.h"
#include "formkit/form_kit.h"
#include "tools/classic_look.h"
#include "ui/main_window.h"

#include <QLinearGradient>
#include <QMenuBar>
#include <QPainter>
#include <QPixmap>

#include <algorithm>

namespace tools {

namespace {

// Where the main window's parts go in the picture: the client area at its
// natural size, the menu bar above it and a title bar above that.
constexpr int border = 4;
constexpr QRect clientArea(QPoint(border, 43), forest::mainClientSize);
static_assert(clientArea.right() + 1 + border == MainWindowPicture::size.width()
              && clientArea.bottom() < MainWindowPicture::size.height() - 1);
constexpr int shortestTitle = 14;

// Light edges top and left, shadow bottom and right, one pixel each.
void drawEdges(QPainter& painter, QRect r, QColor light, QColor shadow)
{
    // Filled rather than stroked: a pen is centred on the pixel's corner and
    // would fall half outside at a pixel ratio above 1.
    painter.fillRect(QRect(r.topLeft(), r.topRight()), light);
    painter.fillRect(QRect(r.topLeft(), r.bottomLeft()), light);
    painter.fillRect(QRect(r.bottomLeft(), r.bottomRight()), shadow);
    painter.fillRect(QRect(r.topRight(), r.bottomRight()), shadow);
}

void drawFrame(QPainter& painter, QRect outer)
{
    // Raised border: light edges top-left, shadow bottom-right.
    painter.fillRect(outer, classicGrey);
    const QRect r = outer.adjusted(0, 0, -1, -1);
    drawEdges(painter, r, classicGrey, Qt::black);
    drawEdges(painter, r.adjusted(1, 1, -1, -1), Qt::white, QColor(128, 128, 128));
}

void drawTitleBar(QPainter& painter, QRect bar, const QString& caption)
{
    QLinearGradient gradient(bar.topLeft(), bar.topRight());
    gradient.setColorAt(0, QColor(0, 0, 128));
    gradient.setColorAt(1, QColor(16, 132, 208));
    painter.fillRect(bar, gradient);
    QFont font = formkit::fontFor(dialogFont, painter.font());
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(bar.adjusted(3, 0, -3, 0), Qt::AlignLeft | Qt::AlignVCenter, caption);
}

} // namespace

MainWindowPicture pictureOfWindow(QWidget& window, qreal ratio)
{
    // Lay the window out without putting it on the screen, and render it at
    // the picture's resolution, whatever the screen's.
    window.setAttribute(Qt::WA_DontShowOnScreen);
    window.show();
    QImage shot(window.size() * ratio, QImage::Format_RGB32);
    shot.setDevicePixelRatio(ratio);
    shot.fill(window.palette().color(QPalette::Window));
    window.render(&shot);
    window.hide();

    const auto* menuBar = window.findChild<QMenuBar*>();
    const int menuHeight = menuBar ? menuBar->geometry().bottom() + 1 : 0;
    const QRect windowClient(0, menuHeight, window.width(), window.height() - menuHeight);
    // The shot has device pixels; the window's geometry is in logical ones.
    const QRectF shotMenu(0, 0, shot.width(), menuHeight * ratio);
    const QRectF shotClient(0, menuHeight * ratio, shot.width(), shot.height() - menuHeight * ratio);

    // The menu bar keeps its height unless the title bar would get too thin.
    const int menuRoom = std::min(menuHeight, clientArea.top() - border - 1 - shortestTitle);
    const QRect menuArea(clientArea.left(), clientArea.top() - menuRoom, clientArea.width(), menuRoom);
    const QRect titleBar(clientArea.left(), border, clientArea.width(), menuArea.top() - 1 - border);

    MainWindowPicture picture;
    picture.image = QImage(MainWindowPicture::size * ratio, QImage::Format_RGB32);
    picture.image.setDevicePixelRatio(ratio);
    QPainter painter(&picture.image);
    drawFrame(painter, QRect(QPoint(), MainWindowPicture::size));
    drawTitleBar(painter, titleBar, window.windowTitle());
    // Smooth scaling only for a part that does not fit as it is.
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(menuArea, shot, shotMenu);
    painter.drawImage(clientArea, shot, shotClient);
    painter.end();

    picture.menuBar = menuArea;
    picture.windowToPicture = QTransform::fromTranslate(-windowClient.left(), -windowClient.top())
                              * QTransform::fromScale(double(clientArea.width()) / windowClient.width(),
                                                      double(clientArea.height()) / windowClient.height())
                              * QTransform::fromTranslate(clientArea.left(), clientArea.top());
    return picture;
}

MainWindowPicture mainWindowPicture(qreal ratio)
{
    ui::MainWindow window;
    return pictureOfWindow(window, ratio);
}

} // namespace tools
