#include "forest/forest_scene.h"

#include <QPaintEvent>
#include <QPainter>

namespace forest {

ForestPicture::ForestPicture(QWidget* parent) : QWidget(parent)
{
    setFixedSize(forestSceneSize);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void ForestPicture::paintEvent(QPaintEvent* event)
{
    // Painted at the screen's resolution, and only where the window shows it.
    const qreal ratio = devicePixelRatioF();
    const QRect needed = event->rect();
    if (cache_.isNull() || cache_.devicePixelRatio() != ratio || !cached_.contains(needed)) {
        const QRect wanted = needed.united(visibleRegion().boundingRect()).intersected(rect());
        // Painting the scene takes long; the usual first view is ready made.
        if (cache_.isNull() && ratio == 1 && wanted == forestFirstCrop) {
            cache_ = QPixmap::fromImage(prepaintedForestCrop());
            cached_ = wanted;
        } else {
            cached_ = wanted;
            cache_ = paintForestCrop(cached_, ratio);
        }
    }
    QPainter(this).drawPixmap(cached_.topLeft(), cache_);
}

} // namespace forest
