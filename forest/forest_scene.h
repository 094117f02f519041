#pragma once

#include "forest/main_window_geometry.h"

#include <QImage>
#include <QPixmap>
#include <QSize>
#include <QWidget>

class QPainter;

namespace forest {

// The main window's background: a forest scene with a large old tree, the
// same picture every time.
inline constexpr QSize forestSceneSize(650, 1000);

// Paints the part of the scene inside `region` (scene coordinates).
void paintForestScene(QPainter& painter, const QRect& region);

// The part of the scene inside `crop`, at `devicePixelRatio` device pixels to
// each of the scene's.
QPixmap paintForestCrop(const QRect& crop, qreal devicePixelRatio);

// The part the main window shows at first, painted when the program was built
// (at one device pixel to each of the scene's).
inline constexpr QRect forestFirstCrop(-forestPictureOffset, mainClientSize);
QImage prepaintedForestCrop();

// The whole scene as one image.
QImage forestSceneImage(qreal devicePixelRatio = 1);

// The scene at its natural size, painted on demand: only the part that the
// window shows is ever painted, at the screen's own resolution.
class ForestPicture : public QWidget {
    Q_OBJECT

public:
    explicit ForestPicture(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap cache_;
    QRect cached_;
};

} // namespace forest
