#include "ui/kit/shadow_painter.h"

#include "ui/kit/shadow_blur.h"

#include <QCache>
#include <QHashFunctions>
#include <QMutex>
#include <QMutexLocker>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <vector>

namespace quillora {

namespace {

// A kept mask: the shape's size in device pixels and what else decides its pixels.
struct MaskKey {
    int width = 0;
    int height = 0;
    double radius = 0;
    double sigma = 0;
    QRgb color = 0;
    qreal dpr = 1;
    bool operator==(const MaskKey &) const = default;
};

size_t qHash(const MaskKey &key, size_t seed = 0)
{
    return qHashMulti(seed, key.width, key.height, key.radius, key.sigma, key.color, key.dpr);
}

// Masks of a few hundred pixels a side: a few megabytes hold every bubble height of a chat.
// Painted items may paint on a render thread of their own, one per window.
class MaskCache {
public:
    QImage take(const MaskKey &key, const ShadowShape &shape)
    {
        {
            QMutexLocker lock(&m_mutex);
            if (const QImage *kept = m_masks.object(key))
                return *kept;
        }
        QImage made = blurredShadowImage(shape, key.dpr);
        QMutexLocker lock(&m_mutex);
        const auto kilobytes = std::max<qsizetype>(1, made.sizeInBytes() / 1024);
        m_masks.insert(key, new QImage(made), kilobytes);
        return made;
    }

private:
    QMutex m_mutex;
    QCache<MaskKey, QImage> m_masks{8 * 1024};
};

MaskCache &masks()
{
    static MaskCache cache;
    return cache;
}

bool whole(double value)
{
    return std::abs(value - std::round(value)) < 1e-9;
}

// One axis of the mask cut in three: the part up to the middle line, the middle line stretched
// over what the shape has more than the kept mask, and the rest (or the whole axis, unstretched).
struct Slice {
    int from;   // in the kept mask's pixels
    int length;
    double to;  // where it goes, in device pixels from the room's corner
    double span;
};

std::vector<Slice> slicesOf(int kept, int wanted, int lead)
{
    if (kept == wanted)
        return {{0, kept, 0, double(kept)}};
    const int tail = kept - lead - 1;
    return {{0, lead, 0, double(lead)},
            {lead, 1, double(lead), double(wanted - lead - tail)},
            {lead + 1, tail, double(wanted - tail), double(tail)}};
}

} // namespace

QImage blurredShadowImage(const ShadowShape &shape, qreal dpr)
{
    const int room = shadowRoom(shape.sigma);
    const QSize size(int(std::ceil((shape.size.width() + 2 * room) * dpr)),
                     int(std::ceil((shape.size.height() + 2 * room) * dpr)));
    QImage mask(size, QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::transparent);
    {
        QPainter p(&mask);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(dpr, dpr);
        QPainterPath path;
        path.addRoundedRect(QRectF(QPointF(room, room), shape.size), shape.radius, shape.radius);
        p.fillPath(path, Qt::white);
    }
    blurShadowMask(mask, shape.sigma * dpr);
    {
        QPainter p(&mask);
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(mask.rect(), shape.color);
    }
    mask.setDevicePixelRatio(dpr);
    return mask;
}

void paintShadow(QPainter &painter, QPointF at, const ShadowShape &shape, qreal dpr)
{
    const double width = shape.size.width() * dpr;
    const double height = shape.size.height() * dpr;
    if (!whole(dpr) || !whole(width) || !whole(height) || width <= 0 || height <= 0) {
        painter.drawImage(at, blurredShadowImage(shape, dpr));
        return;
    }
    // In device pixels: a column whose blur window reaches neither corner's curve is the same
    // as every other such column. The kept mask is the shape cut down to its two corners, the
    // blur's reach on each side of them and one middle line; a shorter side is kept whole.
    const int reach = int(std::ceil(shape.sigma * dpr * 3));
    const int corner = int(std::ceil(shape.radius * dpr));
    const int room = int(std::lround(shadowRoom(shape.sigma) * dpr));
    const int smallest = 2 * (corner + reach) + 1;
    const int shapeWidth = int(std::lround(width));
    const int shapeHeight = int(std::lround(height));
    const int keptWidth = std::min(shapeWidth, smallest);
    const int keptHeight = std::min(shapeHeight, smallest);
    ShadowShape kept = shape;
    kept.size = QSizeF(keptWidth / dpr, keptHeight / dpr);
    const MaskKey key{keptWidth, keptHeight, shape.radius, shape.sigma, shape.color.rgba(), dpr};
    const QImage mask = masks().take(key, kept);
    if (keptWidth == shapeWidth && keptHeight == shapeHeight) {
        painter.drawImage(at, mask);
        return;
    }
    const int lead = room + corner + reach;
    const auto across = slicesOf(mask.width(), shapeWidth + 2 * room, lead);
    const auto down = slicesOf(mask.height(), shapeHeight + 2 * room, lead);
    // The middle line is copied, not filtered: a smoothed stretch would blend in its neighbours.
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    for (const Slice &y : down) {
        for (const Slice &x : across) {
            const QRectF target(at.x() + x.to / dpr, at.y() + y.to / dpr, x.span / dpr, y.span / dpr);
            painter.drawImage(target, mask, QRectF(x.from, y.from, x.length, y.length));
        }
    }
    painter.restore();
}

} // namespace quillora
