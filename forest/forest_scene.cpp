#include "forest/forest_scene.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace forest {

namespace {

constexpr int sceneWidth = forestSceneSize.width();
constexpr int sceneHeight = forestSceneSize.height();
constexpr double horizon = 298;

// A fixed little generator so that the brush strokes fall the same way on
// every start; it never touches the program's dice.
class Scatter {
public:
    explicit Scatter(std::uint32_t seed) : state_(seed) {}
    double unit()
    {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return (state_ & 0xffffff) / double(0x1000000);
    }
    double between(double low, double high) { return low + (high - low) * unit(); }

private:
    std::uint32_t state_;
};

QColor mix(QColor a, QColor b, double t)
{
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t),
                            float(a.greenF() + (b.greenF() - a.greenF()) * t),
                            float(a.blueF() + (b.blueF() - a.blueF()) * t));
}

// Slightly off the given colour, as a brush never picks up exactly the same paint.
QColor vary(QColor colour, Scatter& s, double amount = 0.08)
{
    const double f = 1 + s.between(-amount, amount);
    return QColor::fromRgbF(float(std::min(1.0, colour.redF() * f)), float(std::min(1.0, colour.greenF() * f)),
                            float(std::min(1.0, colour.blueF() * f)));
}

// Large translucent fills are slow in the raster engine: every layer below is
// opaque and only small dabs blend.
// Only a part of the scene is ever on screen: strokes outside the painter's
// clip are skipped (they still take their turn of the scatter, so the part
// painted looks the same whichever part it is).
bool outsideClip(const QPainter& p, const QRectF& bounds)
{
    return p.hasClipping() && !p.clipBoundingRect().intersects(bounds.adjusted(-2, -2, 2, 2));
}

void dab(QPainter& p, QPointF centre, double rx, double ry, const QColor& colour)
{
    if (outsideClip(p, QRectF(centre.x() - rx, centre.y() - ry, 2 * rx, 2 * ry)))
        return;
    p.setBrush(colour);
    p.drawEllipse(centre, rx, ry);
}

// Colour along a few stops, for skies and meadows painted row by row (much
// cheaper than a gradient brush, which is worked out for every pixel).
struct Stop {
    double at;
    QColor colour;
};

template <std::size_t N>
QColor along(const std::array<Stop, N>& stops, double t)
{
    for (std::size_t i = 1; i < N; ++i)
        if (t <= stops[i].at)
            return mix(stops[i - 1].colour, stops[i].colour, (t - stops[i - 1].at) / (stops[i].at - stops[i - 1].at));
    return stops[N - 1].colour;
}

template <std::size_t N>
void fillRows(QPainter& p, int top, int bottom, const std::array<Stop, N>& stops)
{
    // Whole-pixel rows need no antialiasing, and are far faster without it.
    p.setRenderHint(QPainter::Antialiasing, false);
    for (int y = top; y < bottom; ++y)
        if (!outsideClip(p, QRectF(0, y, sceneWidth, 1)))
            p.fillRect(0, y, sceneWidth, 1, along(stops, double(y - top) / (bottom - top)));
    p.setRenderHint(QPainter::Antialiasing);
}

const std::array<Stop, 5> skyStops{{
    {0.0, QColor(12, 24, 70)},
    {0.4, QColor(26, 54, 118)},
    {0.66, QColor(44, 86, 150)},
    {0.86, QColor(116, 150, 190)},
    {1.0, QColor(226, 206, 170)}, // warm haze over the hills
}};

void paintSky(QPainter& p)
{
    fillRows(p, 0, int(horizon) + 10, skyStops);
}

// A heap of puffs: grey-blue underneath, lit white towards the top right.
void paintCloud(QPainter& p, Scatter& s, double cx, double cy, double w, double h)
{
    const std::array<QColor, 4> layers{QColor(104, 122, 168), QColor(170, 182, 212), QColor(224, 228, 240),
                                       QColor(252, 250, 246)};
    const int puffs = std::max(5, int(w / 16));
    for (std::size_t layer = 0; layer < layers.size(); ++layer) {
        const double lift = layer * h * 0.09;
        const double shrink = 1 - layer * 0.17;
        for (int i = 0; i < puffs; ++i) {
            const double t = s.between(-1, 1);
            const double r = h * s.between(0.32, 0.5) * std::sqrt(1 - 0.7 * t * t) * shrink;
            const double x = cx + t * w / 2 * shrink + layer * 3;
            const double y = cy - lift - s.between(0, h * 0.35) * (1 - t * t);
            dab(p, QPointF(x, y), r * 1.25, r * 0.85, vary(layers[layer], s, 0.03));
        }
    }
}

void paintDistance(QPainter& p, Scatter& s)
{
    // Blue hills far away.
    QPainterPath hills;
    hills.moveTo(0, horizon - 6);
    hills.cubicTo(110, horizon - 44, 210, horizon - 12, 320, horizon - 30);
    hills.cubicTo(430, horizon - 50, 540, horizon - 16, sceneWidth, horizon - 38);
    hills.lineTo(sceneWidth, horizon + 20);
    hills.lineTo(0, horizon + 20);
    hills.closeSubpath();
    p.fillPath(hills, QColor(96, 118, 156));

    // The far edge of the forest: small firs and round crowns in the haze.
    for (double x = -8; x < sceneWidth + 8; x += s.between(5, 10)) {
        const double base = horizon + 10 + 3 * std::sin(x / 41);
        const double height = s.between(12, 26) * (x > 380 ? 1.3 : 1.0);
        p.setBrush(vary(QColor(44, 76, 78), s, 0.12));
        if (s.unit() < 0.55) {
            const QPointF fir[] = {{x, base - height}, {x - height * 0.3, base}, {x + height * 0.3, base}};
            p.drawPolygon(fir, 3);
        } else {
            p.drawEllipse(QPointF(x, base - height * 0.45), height * 0.38, height * 0.5);
        }
    }

    // A nearer wood on the right, its crowns lit from the low sun.
    for (int i = 0; i < 22; ++i) {
        const double x = s.between(440, 680);
        const double r = s.between(16, 30);
        const double y = horizon + 14 - r * s.between(0.9, 1.5);
        dab(p, QPointF(x, y), r, r * 1.1, vary(QColor(30, 62, 44), s));
        dab(p, QPointF(x + r * 0.3, y - r * 0.35), r * 0.5, r * 0.45, vary(QColor(62, 104, 60), s));
        dab(p, QPointF(x + r * 0.45, y - r * 0.55), r * 0.22, r * 0.2, vary(QColor(120, 150, 84), s));
    }
}

const std::array<Stop, 3> meadowStops{{
    {0.0, QColor(138, 168, 88)},
    {0.4, QColor(84, 136, 52)},
    {1.0, QColor(34, 76, 26)},
}};

// Meadow colour by depth: 0 at the horizon, 1 at the bottom edge.
QColor meadowAt(double depth)
{
    return along(meadowStops, depth);
}

double depthOf(double y)
{
    return std::clamp((y - horizon) / (sceneHeight - horizon), 0.0, 1.0);
}

void paintMeadow(QPainter& p, Scatter& s)
{
    const double top = horizon + 8;
    fillRows(p, int(top), sceneHeight, meadowStops);

    // Broad strokes of light and shade across the grass, wider in front. Their
    // colours lie so close to the meadow's that hard edges do not show.
    p.setRenderHint(QPainter::Antialiasing, false);
    for (int i = 0; i < 90; ++i) {
        const double depth = std::pow(s.unit(), 0.8);
        const double y = top + 4 + depth * (sceneHeight - top);
        const double w = 14 + 90 * depth;
        const QColor base = meadowAt(depthOf(y));
        dab(p, QPointF(s.between(0, sceneWidth), y), w, w * 0.07,
            s.unit() < 0.5 ? base.lighter(108) : base.darker(110));
    }
    p.setRenderHint(QPainter::Antialiasing);

    // The path winding from the front towards the hills.
    QPainterPath path;
    path.moveTo(330, sceneHeight);
    path.cubicTo(360, 860, 520, 760, 470, 600);
    path.cubicTo(440, 480, 384, 400, 424, top + 2);
    path.lineTo(430, top + 2);
    path.cubicTo(412, 410, 500, 470, 540, 600);
    path.cubicTo(590, 760, 470, 880, 520, sceneHeight);
    path.closeSubpath();
    QLinearGradient earth(0, top, 0, sceneHeight);
    earth.setColorAt(0, QColor(214, 196, 150));
    earth.setColorAt(1, QColor(140, 108, 68));
    p.fillPath(path, earth);
    // Pebbles and ruts along the middle of the path.
    for (int i = 0; i < 60; ++i) {
        const double t = s.unit();
        const double y = top + 20 + t * (sceneHeight - top - 20);
        const double x = 330 + 170 * t + 60 * std::sin(t * 6.5) + s.between(-10, 10) * t;
        dab(p, QPointF(x, y), 1 + 3 * t, 0.6 + 1.6 * t, QColor(110, 86, 56, 150));
    }
}

void paintGrass(QPainter& p, Scatter& s)
{
    const double top = horizon + 12;
    p.setBrush(Qt::NoBrush);
    for (int i = 0; i < 700; ++i) {
        const double depth = std::pow(s.unit(), 0.75);
        const double y = top + depth * (sceneHeight - top);
        const double x = s.between(-5, sceneWidth + 5);
        const double length = 2 + 15 * depth;
        const QColor base = meadowAt(depthOf(y));
        // Far blades are a few pixels long: smoothing would not show there.
        const bool dark = s.unit() < 0.55;
        const QPointF tip(x + s.between(-0.4, 0.4) * length, y - length);
        if (outsideClip(p, QRectF(QPointF(x, y), tip).normalized()))
            continue;
        p.setRenderHint(QPainter::Antialiasing, depth > 0.5);
        p.setPen(QPen(dark ? base.darker(150) : base.lighter(135), depth < 0.6 ? 1 : 2));
        p.drawLine(QPointF(x, y), tip);
    }
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);

    // Flowers: white, yellow, red and violet, bigger in front.
    const std::array<QColor, 4> petals{QColor(248, 246, 236), QColor(246, 210, 64), QColor(206, 52, 46),
                                       QColor(168, 112, 200)};
    for (int i = 0; i < 170; ++i) {
        const double depth = std::pow(s.unit(), 0.8);
        const double y = top + 4 + depth * (sceneHeight - top - 4);
        const double r = 0.7 + 3.0 * depth;
        dab(p, QPointF(s.between(0, sceneWidth), y), r, r * 0.8, petals[std::size_t(s.unit() * 4) % 4]);
    }
}

// A limb that tapers along a Bézier curve, as one closed outline.
QPolygonF taperedLimb(QPointF a, QPointF c1, QPointF c2, QPointF b, double widthA, double widthB)
{
    constexpr int steps = 14;
    QPolygonF left, right;
    for (int i = 0; i <= steps; ++i) {
        const double t = double(i) / steps, u = 1 - t;
        const QPointF at = u * u * u * a + 3 * u * u * t * c1 + 3 * u * t * t * c2 + t * t * t * b;
        const QPointF tangent = 3 * u * u * (c1 - a) + 6 * u * t * (c2 - c1) + 3 * t * t * (b - c2);
        const double length = std::hypot(tangent.x(), tangent.y());
        const QPointF normal(-tangent.y() / length, tangent.x() / length);
        const double half = (widthA + (widthB - widthA) * t) / 2;
        left << at + normal * half;
        right.prepend(at - normal * half);
    }
    return left + right;
}

struct Limb {
    QPointF a, c1, c2, b;
    double widthA, widthB;
};

// The old oak: a short massive trunk that splits into limbs under the crown.
constexpr std::array<Limb, 6> limbs{{
    {{88, 610}, {76, 490}, {30, 400}, {-40, 330}, 84, 26},
    {{118, 610}, {124, 490}, {170, 400}, {262, 322}, 68, 18},
    {{104, 600}, {100, 460}, {118, 360}, {96, 250}, 56, 16},
    {{40, 420}, {10, 360}, {-10, 260}, {-30, 170}, 26, 10},
    {{200, 410}, {220, 350}, {236, 290}, {212, 236}, 18, 8},
    {{100, 300}, {140, 250}, {170, 190}, {190, 120}, 16, 6},
}};

QPainterPath trunkOutline()
{
    QPainterPath trunk;
    trunk.moveTo(-40, 842);
    trunk.cubicTo(10, 826, 36, 812, 44, 770);
    trunk.cubicTo(56, 700, 40, 620, 56, 540);
    trunk.cubicTo(80, 500, 124, 500, 150, 540);
    trunk.cubicTo(152, 620, 166, 700, 176, 764);
    trunk.cubicTo(190, 806, 236, 818, 292, 846);
    trunk.cubicTo(240, 844, 206, 834, 176, 820);
    trunk.cubicTo(160, 838, 128, 848, 100, 856);
    trunk.cubicTo(96, 836, 84, 824, 64, 820);
    trunk.cubicTo(30, 834, 0, 846, -40, 842);
    trunk.closeSubpath();
    return trunk;
}

const QColor barkDark(40, 28, 20), barkMid(86, 62, 42), barkLit(138, 106, 72);

void paintTrunk(QPainter& p, Scatter& s)
{
    // Shade on the grass round its foot.
    dab(p, QPointF(118, 838), 200, 26, QColor(30, 62, 24));

    QLinearGradient bark(30, 0, 180, 0);
    bark.setColorAt(0, barkDark);
    bark.setColorAt(0.5, barkMid);
    bark.setColorAt(0.82, barkLit);
    bark.setColorAt(1, QColor(76, 54, 36));
    p.setBrush(bark);
    p.drawPath(trunkOutline());
    for (const Limb& limb : limbs)
        p.drawPolygon(taperedLimb(limb.a, limb.c1, limb.c2, limb.b, limb.widthA, limb.widthB));

    // Furrows of old bark, kept inside the trunk by following its edges.
    p.setBrush(Qt::NoBrush);
    for (int i = 0; i < 80; ++i) {
        const double y = s.between(540, 800);
        const double t = (y - 540) / 260;
        const double left = 54 - 10 * t * t, right = 152 + 22 * t * t;
        const double x = s.between(left + 6, right - 6);
        const double length = s.between(18, 60);
        const bool lit = x > left + (right - left) * 0.62 && s.unit() < 0.6;
        p.setPen(QPen(lit ? barkLit.lighter(118) : barkDark, s.unit() < 0.5 ? 1 : 2));
        const QPointF bend(x + s.between(-4, 4), y + length / 2);
        p.drawLine(QPointF(x, y), bend);
        p.drawLine(bend, QPointF(x + s.between(-3, 3), y + length));
    }
    p.setPen(Qt::NoPen);
    // A knot hole.
    dab(p, QPointF(96, 640), 12, 18, QColor(22, 14, 10));
    dab(p, QPointF(99, 632), 5, 7, QColor(64, 46, 30));
}

struct Clump {
    double x, y, r;
};

// The crown, back to front; the limbs show through the gaps of the back row.
// clang-format off
constexpr std::array<Clump, 9> backClumps{{
    {-60, 140, 95}, {60, 60, 100}, {170, 80, 75}, {-30, 300, 80}, {190, 200, 52},
    {130, 250, 65}, {60, 370, 60}, {-80, 420, 50}, {254, 312, 30},
}};
// clang-format on
// clang-format off
constexpr std::array<Clump, 10> frontClumps{{
    {10, 190, 80}, {110, 160, 75}, {186, 136, 48}, {-70, 250, 66}, {80, 290, 64},
    {176, 286, 42}, {0, 360, 56}, {140, 350, 44}, {-40, 60, 70}, {238, 300, 24},
}};
// clang-format on

// The back row is mostly hidden: it gets fewer lit dabs.
void paintClump(QPainter& p, Scatter& s, const Clump& c, bool back)
{
    const double light = back ? 0.8 : 1.0;
    const QColor deep(20, 50, 28), mid(40, 90, 40), lit(92, 146, 58), bright(164, 196, 92);
    // Leafy edge first, so the outline is ragged rather than round.
    for (int i = 0; i < 12; ++i) {
        const double a = s.between(0, 2 * std::numbers::pi);
        const double d = c.r * s.between(0.8, 0.98);
        dab(p, QPointF(c.x + std::cos(a) * d, c.y + std::sin(a) * d * 0.85), c.r * 0.16, c.r * 0.13,
            vary(deep.lighter(int(100 * light)), s));
    }
    dab(p, QPointF(c.x, c.y), c.r * 0.92, c.r * 0.8, vary(deep.lighter(int(100 * light)), s, 0.05));
    // Lit towards the upper right, where the evening sun is.
    const std::array<std::pair<QColor, int>, 3> tones{
        {{mid, back ? 5 : 8}, {lit, back ? 3 : 6}, {bright, back ? 1 : 3}}};
    for (std::size_t layer = 0; layer < tones.size(); ++layer) {
        for (int j = 0; j < tones[layer].second; ++j) {
            const double spread = c.r * (0.62 - layer * 0.14);
            const double x = c.x + c.r * 0.12 * layer + s.between(-0.6, 0.8) * spread;
            const double y = c.y - c.r * 0.12 * layer + s.between(-0.8, 0.5) * spread;
            const double r = c.r * s.between(0.12, 0.28) * (1 - layer * 0.3);
            dab(p, QPointF(x, y), r, r * 0.8, vary(tones[layer].first.lighter(int(100 * light)), s));
        }
    }
}

void paintCrown(QPainter& p, Scatter& s)
{
    for (const Clump& clump : backClumps)
        paintClump(p, s, clump, true);
    // Loose leaves drifting off the crown's edge.
    for (int i = 0; i < 16; ++i) {
        const double a = s.between(-1.6, 1.2);
        const double x = 90 + std::cos(a) * s.between(150, 166), y = 220 + std::sin(a) * s.between(190, 206);
        dab(p, QPointF(x, y), s.between(2, 4), s.between(1.5, 3), vary(QColor(36, 80, 36), s, 0.15));
    }
    for (const Clump& clump : frontClumps)
        paintClump(p, s, clump, false);
}

// Tufts in front of the roots, so the tree stands in the grass.
void paintGrassAtFoot(QPainter& p, Scatter& s)
{
    for (int i = 0; i < 90; ++i) {
        const double x = s.between(-30, 290);
        const double y = 826 + 22 * (1 - std::abs(x - 120) / 170) + s.between(-6, 10);
        const double length = s.between(5, 14);
        const QColor base = meadowAt(depthOf(y));
        p.setPen(QPen(s.unit() < 0.5 ? base.darker(140) : base.lighter(130), 1));
        p.drawLine(QPointF(x, y), QPointF(x + s.between(-4, 4), y - length));
    }
    p.setPen(Qt::NoPen);
}

} // namespace

void paintForestScene(QPainter& p, const QRect& region)
{
    p.save();
    p.setClipRect(region, Qt::IntersectClip);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    Scatter s(0x5eed1234u);

    paintSky(p);
    paintCloud(p, s, 500, 108, 240, 64);
    paintCloud(p, s, 352, 262, 120, 34);
    paintCloud(p, s, 610, 220, 110, 30);
    paintCloud(p, s, 400, 26, 140, 34);
    paintDistance(p, s);
    paintMeadow(p, s);
    paintGrass(p, s);
    paintTrunk(p, s);
    paintGrassAtFoot(p, s);
    paintCrown(p, s);
    p.restore();
}

QPixmap paintForestCrop(const QRect& crop, qreal devicePixelRatio)
{
    QPixmap pixmap(crop.size() * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    QPainter painter(&pixmap);
    painter.translate(-crop.topLeft());
    paintForestScene(painter, crop);
    return pixmap;
}

QImage forestSceneImage(qreal devicePixelRatio)
{
    return paintForestCrop(QRect(QPoint(), forestSceneSize), devicePixelRatio).toImage();
}

} // namespace forest
