#pragma once
// Scene graph nodes of the dotted backgrounds: the dots of a pattern (one quad a dot, the circle
// and its anti-aliased edge drawn by the shader) and a three-stop radial gradient over a
// rectangle (computed per pixel by the shader, so a moving glow costs one uniform update).
// Shaders: src/ui/kit/shaders, compiled into the Quillora module.
//
// Custom materials need a hardware scene graph (OpenGL, Direct3D, Vulkan, Metal); the software
// backend skips these nodes and shows only the pattern's flat fill.

#include "ui/patterns/dot_sprite.h"
#include "ui/patterns/radial_gradient.h"

#include <QSGGeometryNode>
#include <QSGNode>

#include <vector>

class QQuickWindow;
class QSGRectangleNode;

namespace quillora {

class DotSpritesNode : public QSGGeometryNode {
public:
    DotSpritesNode();
    // Replaces the drawn dots.
    void setDots(const std::vector<DotSprite> &dots);
};

class RadialGradientNode : public QSGGeometryNode {
public:
    RadialGradientNode();
    // Fills `area` (item coordinates) with `gradient`; nothing when `area` is empty.
    void setGradient(const QRectF &area, const PlacedRadialGradient &gradient);
};

// The layers every pattern draws, from the back: a flat fill, a gradient, the dots, a gradient.
class PatternLayersNode : public QSGNode {
public:
    explicit PatternLayersNode(QQuickWindow &window);

    QSGRectangleNode *fill() const { return m_fill; }
    RadialGradientNode *under() const { return m_under; }
    DotSpritesNode *dots() const { return m_dots; }
    RadialGradientNode *over() const { return m_over; }

private:
    QSGRectangleNode *m_fill;
    RadialGradientNode *m_under;
    DotSpritesNode *m_dots;
    RadialGradientNode *m_over;
};

} // namespace quillora
