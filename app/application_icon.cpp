#include "app/application_icon.h"

#include <QGuiApplication>
#include <QIcon>
#include <QIconEngine>
#include <QPainter>
#include <QPixmap>

#include <array>
#include <map>

// Resources of a static library must be registered by hand, outside any namespace.
static void initResources()
{
    Q_INIT_RESOURCE(resources);
}

namespace app {

namespace {

// The window icon's sizes; larger ones come from the installed icon theme.
constexpr std::array<int, 5> iconSizes{16, 24, 32, 48, 64};

// Reads each size from the resources only when the platform asks for it.
// QIcon::addFile would look for icon engine plugins at start-up instead.
class ResourceIconEngine final : public QIconEngine {
public:
    QPixmap pixmap(const QSize& size, QIcon::Mode, QIcon::State) override
    {
        int chosen = iconSizes.back();
        for (int candidate : iconSizes) {
            if (candidate >= std::max(size.width(), size.height())) {
                chosen = candidate;
                break;
            }
        }
        QPixmap& loaded = loaded_[chosen];
        if (loaded.isNull())
            loaded.load(QStringLiteral(":/icons/tolem-%1.png").arg(chosen));
        return loaded.size() == size ? loaded : loaded.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        painter->drawPixmap(rect, pixmap(rect.size(), mode, state));
    }

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override
    {
        QList<QSize> sizes;
        for (int size : iconSizes)
            sizes << QSize(size, size);
        return sizes;
    }

    QIconEngine* clone() const override { return new ResourceIconEngine(*this); }
    QString key() const override { return QStringLiteral("tolem-resources"); }

private:
    std::map<int, QPixmap> loaded_;
};

} // namespace

void setApplicationIcon()
{
    initResources();
    QGuiApplication::setWindowIcon(QIcon(new ResourceIconEngine));
    QGuiApplication::setDesktopFileName(QStringLiteral("org.example.Tolem"));
}

} // namespace app
