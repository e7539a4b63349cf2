/*
 * Turns a list of shadow descriptions from QML into a painted picture around a rounded rectangle.
 * Each entry passes through toShadow, whether for measuring, for the key or for painting. extent()
 * gives the margin the shadows need, and paint() shrinks the item by that same margin to find the
 * shape, so the two must agree. A changed list or radius calls lookChanged(), and lookKey() spells
 * out the values that decide the look.
 */
#include "ui/kit/qml_types/box_shadow_item.h"

#include "ui/kit/shadow_painter.h"
#include "ui/theme/paint_values.h"

#include <QPainter>
#include <QQuickWindow>

#include <algorithm>
#include <cmath>
#include <vector>

namespace quillora {

namespace {

// A BoxShadow gadget, or a plain object {color, dx, dy, blur, spread} written in QML.
BoxShadow toShadow(const QVariant &value)
{
    // canConvert alone would also accept types that merely have a conversion, so the exact type is
    // checked too. Everything else is read as a map, where a missing number counts as 0.
    if (value.canConvert<BoxShadow>() && value.metaType() == QMetaType::fromType<BoxShadow>())
        return value.value<BoxShadow>();
    const QVariantMap map = value.toMap();
    BoxShadow shadow;
    shadow.color = map.value(QStringLiteral("color")).value<QColor>();
    shadow.offset = QPointF(map.value(QStringLiteral("dx")).toDouble(),
                            map.value(QStringLiteral("dy")).toDouble());
    shadow.blur = map.value(QStringLiteral("blur")).toDouble();
    shadow.spread = map.value(QStringLiteral("spread")).toDouble();
    return shadow;
}

} // namespace

BoxShadowItem::BoxShadowItem(QQuickItem *parent) : KeptPictureItem(parent)
{
    setAntialiasing(true);
}

void BoxShadowItem::setShadows(const QVariantList &shadows)
{
    if (shadows == m_shadows)
        return;
    m_shadows = shadows;
    emit shadowsChanged();
    lookChanged();
}

void BoxShadowItem::setRadius(double radius)
{
    if (qFuzzyCompare(radius, m_radius))
        return;
    m_radius = radius;
    emit radiusChanged();
    lookChanged();
}

double BoxShadowItem::extent() const
{
    double reach = 0;
    for (const QVariant &value : m_shadows) {
        const BoxShadow shadow = toShadow(value);
        // Three sigmas of blur, plus outward spread, plus the larger offset. With blur 10, spread
        // 2 and offset (0, 4), sigma is 6.27, so the reach is 19 + 2 + 4 = 25. A negative spread
        // counts as 0 here.
        const double r = std::ceil(sigmaOf(shadow.blur) * 3) + std::max(0.0, shadow.spread)
                         + std::max(std::abs(shadow.offset.x()), std::abs(shadow.offset.y()));
        reach = std::max(reach, r);
    }
    return std::ceil(reach);
}

QByteArray BoxShadowItem::lookKey() const
{
    // 17 significant digits keep any two different doubles apart in the text.
    QByteArray key = "shadows|" + QByteArray::number(m_radius, 'g', 17);
    for (const QVariant &value : m_shadows) {
        const BoxShadow shadow = toShadow(value);
        key += '|' + QByteArray::number(shadow.color.rgba64(), 16) + ','
               + QByteArray::number(shadow.offset.x(), 'g', 17) + ','
               + QByteArray::number(shadow.offset.y(), 'g', 17) + ','
               + QByteArray::number(shadow.blur, 'g', 17) + ','
               + QByteArray::number(shadow.spread, 'g', 17);
    }
    return key;
}

void BoxShadowItem::paint(QPainter *painter)
{
    const double margin = extent();
    const QRectF shape = QRectF(0, 0, width(), height()).adjusted(margin, margin, -margin, -margin);
    if (shape.width() <= 0 || shape.height() <= 0)
        return;
    const qreal dpr = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    for (const QVariant &value : m_shadows) {
        const BoxShadow shadow = toShadow(value);
        if (shadow.color.alpha() == 0)
            continue;
        ShadowShape shadowShape;
        shadowShape.sigma = sigmaOf(shadow.blur);
        const QRectF spreadShape = shape.adjusted(-shadow.spread, -shadow.spread, shadow.spread,
                                                  shadow.spread);
        shadowShape.size = spreadShape.size();
        // Corners grow or shrink with the spread, but stay between 0 and half the shorter side.
        // Radius 8 with spread 2 gives 10; with spread -10 it gives 0.
        shadowShape.radius = std::max(0.0, std::min(m_radius + shadow.spread,
                                                    std::min(spreadShape.width(), spreadShape.height()) / 2));
        shadowShape.color = shadow.color;
        const double room = shadowRoom(shadowShape.sigma);
        // The origin moves out by the blur's room before the shadow's own offset is added.
        paintShadow(*painter, spreadShape.topLeft() - QPointF(room, room) + shadow.offset, shadowShape, dpr);
    }
}

} // namespace quillora

#include "moc_box_shadow_item.cpp"
