/*
 * Animates and draws a backdrop of fill, glow, dots and vignette. An endless animation calls
 * onTick, which stores the phase, eases the highlight towards its target and asks for a repaint;
 * updatePaintNode then turns that state into scene graph nodes. The dots are laid out on every
 * repaint, while the other layers are rebuilt only when m_layersDirty is set, so a change to
 * colours, highlight or size must set it. With reduced motion or a held phase there are no ticks,
 * and the highlight jumps instead.
 */
#include "ui/kit/qml_types/brand_dot_field_item.h"

#include "ui/kit/qml_types/pattern_nodes.h"

#include <QQuickWindow>
#include <QSGRectangleNode>

namespace quillora {

BrandDotFieldItem::BrandDotFieldItem(QQuickItem *parent)
    : QQuickItem(parent), m_colors(AppColorPalette::dark())
{
    setFlag(ItemHasContents);
    m_cycle.setDuration(kBrandCycleMs);
    m_cycle.setStartValue(0.0);
    m_cycle.setEndValue(1.0);
    m_cycle.setLoopCount(-1);
    connect(&m_cycle, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { onTick(value.toDouble()); });
}

void BrandDotFieldItem::setColors(const AppColorPalette &colors)
{
    if (m_colors == colors)
        return;
    m_colors = colors;
    m_layersDirty = true;
    update();
    emit colorsChanged();
}

void BrandDotFieldItem::setReduceMotion(bool on)
{
    if (m_reduceMotion == on)
        return;
    m_reduceMotion = on;
    emit reduceMotionChanged();
    // Before the component is complete the value is only stored; componentComplete applies it.
    if (m_shown)
        applyMotionSetting();
}

bool BrandDotFieldItem::running() const
{
    return m_cycle.state() == QAbstractAnimation::Running;
}

void BrandDotFieldItem::componentComplete()
{
    QQuickItem::componentComplete();
    m_shown = true;
    applyMotionSetting();
}

void BrandDotFieldItem::applyMotionSetting()
{
    if (m_reduceMotion) {
        m_cycle.stop();
        m_motion = kBrandStillPhase;
        m_highlight = m_target;
        m_layersDirty = true;
        update();
        emit stateChanged();
        return;
    }
    if (running())
        return;
    // Repeat from where the lattice stands.
    const int at = int(m_motion * kBrandCycleMs);
    m_cycle.start();
    m_cycle.setCurrentTime(at);
    emit stateChanged();
}

void BrandDotFieldItem::holdAt(double value)
{
    m_cycle.stop();
    m_motion = value;
    m_highlight = m_target;
    m_layersDirty = true;
    update();
    emit stateChanged();
}

void BrandDotFieldItem::onTick(double value)
{
    m_motion = value;
    const QPointF settled = settleBrandHighlight(m_highlight, m_target);
    if (settled != m_highlight) {
        m_highlight = settled;
        m_layersDirty = true;
    }
    update();
    emit stateChanged();
}

void BrandDotFieldItem::setHighlightTarget(QPointF target)
{
    m_target = target;
    // While the animation runs, onTick moves the highlight. Otherwise no tick will come, so it has
    // to jump here.
    if (m_reduceMotion || !running()) {
        m_highlight = target;
        m_layersDirty = true;
        update();
    }
    emit stateChanged();
}

void BrandDotFieldItem::pointAt(QPointF position)
{
    // Without a target for this position, the previous one stays.
    if (const auto target = brandHighlightTarget(position, size()))
        setHighlightTarget(*target);
}

void BrandDotFieldItem::rest()
{
    setHighlightTarget(kBrandHighlightRest);
}

void BrandDotFieldItem::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size()) {
        m_layersDirty = true;
        update();
    }
}

QSGNode *BrandDotFieldItem::updatePaintNode(QSGNode *node, UpdatePaintNodeData *)
{
    auto *layers = static_cast<PatternLayersNode *>(node);
    if (!layers) {
        layers = new PatternLayersNode(*window());
        // A new node is empty, so its layers must be filled even if nothing in the item changed.
        m_layersDirty = true;
    }
    const QSizeF box = size();
    const QRectF area(QPointF(), box);
    if (m_layersDirty) {
        layers->fill()->setRect(area);
        layers->fill()->setColor(m_colors.brandCanvas);
        const PlacedRadialGradient glow = brandGlow(m_colors, m_highlight, box);
        // The glow's bounding square, cut to the item. A radius of 100 around (50, 50) spans -50
        // to 150 each way, and keeps 0 to 150.
        const QRectF disc(glow.center - QPointF(glow.radius, glow.radius),
                          QSizeF(2 * glow.radius, 2 * glow.radius));
        layers->under()->setGradient(disc & area, glow);
        layers->over()->setGradient(area, placeGradient(brandVignette(m_colors), box));
        m_layersDirty = false;
    }
    layoutBrandDots(box, m_motion, m_colors, m_dots);
    layers->dots()->setDots(m_dots);
    return layers;
}

} // namespace quillora

#include "moc_brand_dot_field_item.cpp"
