/*
 * Draws an animated dot grid and keeps the pointer state that shapes it. Pointer moves and leaves
 * drive an emphasis value between 0 and 1 and a list of timed trail points, and redraw() then asks
 * for a frame and announces the new state. On that frame updatePaintNode() takes a snapshot
 * through frame() and lays the dots out afresh, while the fill and gradients are rebuilt only
 * after a change of size or tokens.
 */
#include "ui/kit/qml_types/chat_dot_field_item.h"

#include "ui/kit/motion_curves.h"
#include "ui/kit/qml_types/pattern_nodes.h"

#include <QQuickWindow>
#include <QSGRectangleNode>

namespace quillora {

namespace {

bool sameTokens(const AppChatBackgroundTokens &a, const AppChatBackgroundTokens &b)
{
    // A field added to the tokens must join this comparison, or setTokens() will ignore a change
    // to that field alone.
    return a.base == b.base && a.highlightColors == b.highlightColors
           && a.depthColors == b.depthColors && a.dotColor == b.dotColor && a.dotMotion == b.dotMotion;
}

} // namespace

ChatDotFieldItem::ChatDotFieldItem(QQuickItem *parent) : QQuickItem(parent)
{
    setFlag(ItemHasContents);
    m_started.start();
    m_tokens = AppChatBackgroundTokens::of(AppColorPalette::dark());

    m_emphasisMotion.setDuration(kChatEmphasisMs);
    m_emphasisMotion.setStartValue(0.0);
    m_emphasisMotion.setEndValue(1.0);
    connect(&m_emphasisMotion, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_emphasis = value.toDouble();
        redraw();
    });
    connect(&m_emphasisMotion, &QVariantAnimation::finished, this, &ChatDotFieldItem::onEmphasisFinished);

    m_trailMotion.setDuration(int(kChatTrailLifeMs));
    m_trailMotion.setStartValue(0.0);
    m_trailMotion.setEndValue(1.0);
    // The animated value itself is not read: each tick only schedules a frame, and the trail's age
    // follows from now().
    connect(&m_trailMotion, &QVariantAnimation::valueChanged, this, [this] { update(); });
}

void ChatDotFieldItem::setTokens(const AppChatBackgroundTokens &tokens)
{
    if (sameTokens(m_tokens, tokens))
        return;
    m_tokens = tokens;
    m_layersDirty = true;
    update();
    emit tokensChanged();
}

void ChatDotFieldItem::setReduceMotion(bool on)
{
    if (m_reduceMotion == on)
        return;
    m_reduceMotion = on;
    emit reduceMotionChanged();
}

qint64 ChatDotFieldItem::now() const
{
    // Stored trail points and frame() share this clock, so a replacement must keep the same time
    // base as points already in the trail.
    return m_clock ? m_clock() : m_started.elapsed();
}

void ChatDotFieldItem::movePointer(QPointF position)
{
    // This must run before m_pointer is overwritten, because the trail takes the position being
    // left, not the new one.
    if (leavesTrailPoint(m_pointer, position, m_reduceMotion))
        addTrailPoint(*m_pointer);
    m_pointer = position;
    emphasise(true);
    redraw();
}

void ChatDotFieldItem::leave()
{
    if (m_reduceMotion) {
        m_emphasisMotion.stop();
        m_emphasis = 0;
        m_pointer.reset();
        m_trail.clear();
        redraw();
        return;
    }
    if (m_pointer)
        addTrailPoint(*m_pointer);
    m_pointer.reset();
    emphasise(false);
    redraw();
}

void ChatDotFieldItem::addTrailPoint(QPointF position)
{
    addChatTrailPoint(m_trail, position, now());
    // Starting a running animation does nothing, so it is stopped first; frames then continue for
    // a full trail life after the newest point.
    m_trailMotion.stop();
    m_trailMotion.start();
}

void ChatDotFieldItem::emphasise(bool on)
{
    if (m_reduceMotion) {
        m_emphasisMotion.stop();
        m_emphasis = on ? 1 : 0;
        return;
    }
    const auto direction = on ? QAbstractAnimation::Forward : QAbstractAnimation::Backward;
    const double goal = on ? 1 : 0;
    const bool running = m_emphasisMotion.state() == QAbstractAnimation::Running;
    if ((running && m_emphasisMotion.direction() == direction) || (!running && m_emphasis == goal))
        return;
    // Run from where the value stands towards the goal (starting resets the time, so the
    // position is set once running).
    const int at = int(m_emphasis * kChatEmphasisMs);
    // With a duration of 180 ms, an emphasis of 0.25 gives 45 ms, so a reversal runs from 45 back
    // to 0 instead of jumping to the far end.
    m_emphasisMotion.stop();
    m_emphasisMotion.setDirection(direction);
    m_emphasisMotion.start();
    m_emphasisMotion.setCurrentTime(at);
}

void ChatDotFieldItem::onEmphasisFinished()
{
    // Arrived at 0 after a leave: forget the pointer once more (a hover may have come back
    // during the animation and been taken back by it).
    if (m_emphasisMotion.direction() == QAbstractAnimation::Backward && m_emphasis == 0) {
        m_pointer.reset();
        redraw();
    }
}

void ChatDotFieldItem::finishAnimations()
{
    if (m_emphasisMotion.state() == QAbstractAnimation::Running) {
        const bool forward = m_emphasisMotion.direction() == QAbstractAnimation::Forward;
        // Stopping midway does not emit finished(), so the end value and the pointer reset are
        // applied here.
        m_emphasisMotion.stop();
        m_emphasis = forward ? 1 : 0;
        if (!forward)
            m_pointer.reset();
    }
    m_trailMotion.stop();
    redraw();
}

ChatDotFrame ChatDotFieldItem::frame() const
{
    // The curve is applied only to the snapshot; m_emphasis stays linear so that emphasise() can
    // turn it back into a time.
    return {m_pointer, curves::easeOutCubic.transform(m_emphasis), m_trail, now(), m_tokens.dotMotion};
}

void ChatDotFieldItem::redraw()
{
    update();
    emit stateChanged();
}

void ChatDotFieldItem::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size()) {
        m_layersDirty = true;
        update();
    }
}

QSGNode *ChatDotFieldItem::updatePaintNode(QSGNode *node, UpdatePaintNodeData *)
{
    // The cast holds because this method returns no other node type. A new tree is still blank,
    // hence the dirty flag below.
    auto *layers = static_cast<PatternLayersNode *>(node);
    if (!layers) {
        layers = new PatternLayersNode(*window());
        m_layersDirty = true;
    }
    const QSizeF box = size();
    if (m_layersDirty) {
        const QRectF area(QPointF(), box);
        layers->fill()->setRect(area);
        layers->fill()->setColor(m_tokens.base);
        layers->under()->setGradient(area, placeGradient(chatCornerHighlight(m_tokens), box));
        layers->over()->setGradient(area, placeGradient(chatDepthShading(m_tokens), box));
        m_layersDirty = false;
    }
    layoutChatDots(box, frame(), m_tokens.dotColor, m_dots);
    layers->dots()->setDots(m_dots);
    return layers;
}

} // namespace quillora

#include "moc_chat_dot_field_item.cpp"
