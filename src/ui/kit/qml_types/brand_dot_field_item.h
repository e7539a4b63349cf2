#pragma once
// The sign-in screen's brand background (QML `BrandDotField`, drawn under BrandDotPattern's
// content): the canvas fill, the glow that follows the pointer, the slowly circling lattice of
// dots and the vignette, in the palette's brand colours. Geometry and colours come from
// ui/patterns/brand_dot_field.h.
//
// The lattice moves with `motion`, a 22 s animation that repeats while the pattern is shown; each
// of its ticks also moves the glow 8 % of the way towards its target. With the platform's
// animations off the lattice stands at 0.18 of its cycle and the glow jumps to its target.

#include "ui/patterns/brand_dot_field.h"
#include "ui/theme/app_color_palette.h"

#include <QPointF>
#include <QQuickItem>
#include <QVariantAnimation>
#include <QtQml/qqmlregistration.h>

#include <vector>

namespace quillora {

class BrandDotFieldItem : public QQuickItem {
    Q_OBJECT
    QML_NAMED_ELEMENT(BrandDotField)
    Q_PROPERTY(quillora::AppColorPalette colors READ colors WRITE setColors NOTIFY colorsChanged)
    Q_PROPERTY(bool reduceMotion READ reduceMotion WRITE setReduceMotion NOTIFY reduceMotionChanged)
    Q_PROPERTY(double motion READ motion NOTIFY stateChanged)
    Q_PROPERTY(QPointF highlight READ highlight NOTIFY stateChanged)
    Q_PROPERTY(QPointF highlightTarget READ highlightTarget NOTIFY stateChanged)
    Q_PROPERTY(bool running READ running NOTIFY stateChanged)
public:
    explicit BrandDotFieldItem(QQuickItem *parent = nullptr);

    const AppColorPalette &colors() const { return m_colors; }
    void setColors(const AppColorPalette &colors);
    bool reduceMotion() const { return m_reduceMotion; }
    void setReduceMotion(bool on);

    double motion() const { return m_motion; }
    QPointF highlight() const { return m_highlight; }
    QPointF highlightTarget() const { return m_target; }
    bool running() const;

    // _moveHighlight: a press, move or hover at `position`.
    Q_INVOKABLE void pointAt(QPointF position);
    // Release, cancel or leave: the glow heads back to where it rests.
    Q_INVOKABLE void rest();

    // Stops the lattice at `value` of its cycle (for pictures of a still frame).
    void holdAt(double value);

signals:
    void colorsChanged();
    void reduceMotionChanged();
    void stateChanged();

protected:
    void componentComplete() override;
    QSGNode *updatePaintNode(QSGNode *node, UpdatePaintNodeData *data) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    void setHighlightTarget(QPointF target);
    // Starts or stops the lattice as the accessibility setting says.
    void applyMotionSetting();
    void onTick(double value);

    AppColorPalette m_colors;
    bool m_reduceMotion = false;
    bool m_shown = false;
    double m_motion = 0;
    QPointF m_highlight = kBrandHighlightRest;
    QPointF m_target = kBrandHighlightRest;
    QVariantAnimation m_cycle;
    std::vector<DotSprite> m_dots;
    bool m_layersDirty = true;
};

} // namespace quillora
