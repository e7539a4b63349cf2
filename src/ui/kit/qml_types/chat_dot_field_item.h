#pragma once
// The conversation background (QML `ChatDotField`, drawn under ChatDotPattern's content): a flat
// fill, the corner highlight, the grid of dots that swells and parts around the mouse pointer
// and carries rings along its path, and the depth shading. Everything it draws comes from the
// theme's AppChatBackgroundTokens; the geometry comes from ui/patterns/chat_dot_field.h.
//
// Redrawn only when the pointer, the trail, an animation, the size or the tokens change: on a
// pointer move, on every frame for 560 ms after a trail point appears and for 180 ms after the
// emphasis starts or ends.

#include "ui/patterns/chat_dot_field.h"
#include "ui/theme/app_tokens.h"

#include <QElapsedTimer>
#include <QQuickItem>
#include <QVariantAnimation>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>
#include <vector>

namespace quillora {

class ChatDotFieldItem : public QQuickItem {
    Q_OBJECT
    QML_NAMED_ELEMENT(ChatDotField)
    Q_PROPERTY(quillora::AppChatBackgroundTokens tokens READ tokens WRITE setTokens NOTIFY tokensChanged)
    Q_PROPERTY(bool reduceMotion READ reduceMotion WRITE setReduceMotion NOTIFY reduceMotionChanged)
    Q_PROPERTY(bool hasPointer READ hasPointer NOTIFY stateChanged)
    Q_PROPERTY(QPointF pointer READ pointerOrOrigin NOTIFY stateChanged)
    Q_PROPERTY(int trailLength READ trailLength NOTIFY stateChanged)
    Q_PROPERTY(double emphasis READ emphasis NOTIFY stateChanged)
public:
    explicit ChatDotFieldItem(QQuickItem *parent = nullptr);

    const AppChatBackgroundTokens &tokens() const { return m_tokens; }
    void setTokens(const AppChatBackgroundTokens &tokens);
    bool reduceMotion() const { return m_reduceMotion; }
    void setReduceMotion(bool on);

    bool hasPointer() const { return m_pointer.has_value(); }
    QPointF pointerOrOrigin() const { return m_pointer.value_or(QPointF()); }
    const std::optional<QPointF> &pointer() const { return m_pointer; }
    const std::vector<ChatTrailPoint> &trail() const { return m_trail; }
    int trailLength() const { return static_cast<int>(m_trail.size()); }
    // The emphasis animation's value (0 to 1, before its curve).
    double emphasis() const { return m_emphasis; }

    // _movePointer: a hover at `position`.
    Q_INVOKABLE void movePointer(QPointF position);
    // _leave: the pointer left the pattern.
    Q_INVOKABLE void leave();

    // The pattern's clock in whole milliseconds (from its creation unless replaced).
    qint64 now() const;
    void setClock(std::function<qint64()> clock) { m_clock = std::move(clock); }
    // Ends both animations at once where they were heading (for pictures of a still frame).
    void finishAnimations();
    // What one frame draws, as the painter sees it.
    ChatDotFrame frame() const;

signals:
    void tokensChanged();
    void reduceMotionChanged();
    void stateChanged();

protected:
    QSGNode *updatePaintNode(QSGNode *node, UpdatePaintNodeData *data) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    void addTrailPoint(QPointF position);
    void emphasise(bool on);
    void onEmphasisFinished();
    void redraw();

    AppChatBackgroundTokens m_tokens;
    bool m_reduceMotion = false;
    std::optional<QPointF> m_pointer;
    std::vector<ChatTrailPoint> m_trail;
    double m_emphasis = 0;
    QVariantAnimation m_emphasisMotion;
    QVariantAnimation m_trailMotion;
    QElapsedTimer m_started;
    std::function<qint64()> m_clock;
    std::vector<DotSprite> m_dots;
    bool m_layersDirty = true;
};

} // namespace quillora
