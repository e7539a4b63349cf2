/*
 * Builds the scene graph nodes of a layered pattern: a flat fill, a radial gradient, the dots and
 * a second gradient, painted in that order. All dots share one geometry with four vertices each,
 * and every vertex carries what the shader needs to know about its dot. A gradient is a single
 * quad whose parameters go from setGradient() into its material and from there into the shader's
 * uniform buffer. The vertex and uniform layouts here must match the shaders byte for byte.
 */
#include "ui/kit/qml_types/pattern_nodes.h"

#include <QQuickWindow>
#include <QSGMaterial>
#include <QSGMaterialShader>
#include <QSGRectangleNode>
#include <QSGRendererInterface>
#include <QSGVertexColorMaterial>

#include <cstring>

namespace quillora {

namespace {

// One corner of a dot's quad: 24 bytes.
struct DotVertex {
    float x, y;           // position
    float dx, dy;         // offset from the dot's centre
    float radius;
    std::uint8_t r, g, b, a;
};
// Five floats and four colour bytes make 20 + 4 = 24. Attribute offsets come from adding up the
// sizes listed in dotAttributes(), so padding or reordered members would feed the shader wrong
// values.
static_assert(sizeof(DotVertex) == 24);

const QSGGeometry::AttributeSet &dotAttributes()
{
    // The geometry keeps a reference to the attribute set, which in turn points to this array, so
    // both are static to outlive every node.
    static const QSGGeometry::Attribute attributes[] = {
        QSGGeometry::Attribute::createWithAttributeType(0, 2, QSGGeometry::FloatType, QSGGeometry::PositionAttribute),
        QSGGeometry::Attribute::createWithAttributeType(1, 2, QSGGeometry::FloatType, QSGGeometry::UnknownAttribute),
        QSGGeometry::Attribute::createWithAttributeType(2, 1, QSGGeometry::FloatType, QSGGeometry::UnknownAttribute),
        QSGGeometry::Attribute::createWithAttributeType(3, 4, QSGGeometry::UnsignedByteType, QSGGeometry::ColorAttribute),
    };
    static const QSGGeometry::AttributeSet set = {4, sizeof(DotVertex), attributes};
    return set;
}

// The uniforms both shaders start with: the combined matrix and the opacity.
bool writeMatrixAndOpacity(QSGMaterialShader::RenderState &state)
{
    QByteArray *buffer = state.uniformData();
    bool changed = false;
    // The matrix fills bytes 0 to 63 and the opacity bytes 64 to 67. The result tells the scene
    // graph whether the uniform data changed.
    if (state.isMatrixDirty()) {
        std::memcpy(buffer->data(), state.combinedMatrix().constData(), 64);
        changed = true;
    }
    if (state.isOpacityDirty()) {
        const float opacity = state.opacity();
        std::memcpy(buffer->data() + 64, &opacity, 4);
        changed = true;
    }
    return changed;
}

class DotSpriteShader : public QSGMaterialShader {
public:
    DotSpriteShader()
    {
        setShaderFileName(VertexStage, QStringLiteral(":/Quillora/shaders/dot_sprite.vert.qsb"));
        setShaderFileName(FragmentStage, QStringLiteral(":/Quillora/shaders/dot_sprite.frag.qsb"));
    }
    bool updateUniformData(RenderState &state, QSGMaterial *, QSGMaterial *) override
    {
        // Position, radius and colour travel in the vertices, so the material has no uniforms of
        // its own to add.
        return writeMatrixAndOpacity(state);
    }
};

class DotSpriteMaterial : public QSGMaterial {
public:
    DotSpriteMaterial() { setFlag(Blending | NoBatching); }
    QSGMaterialType *type() const override
    {
        static QSGMaterialType type;
        return &type;
    }
    QSGMaterialShader *createShader(QSGRendererInterface::RenderMode) const override
    {
        return new DotSpriteShader;
    }
    int compare(const QSGMaterial *other) const override { return this == other ? 0 : (this < other ? -1 : 1); }
};

// Uniform block of the gradient shader (std140): see radial_gradient.frag.
struct GradientUniforms {
    float radius;     // 68
    float center[2];  // 72
    float stops[4];   // 80
    float colors[3][4]; // 96, 112, 128
};
constexpr int kGradientUniformsOffset = 68;
// The matrix and opacity end at 68, where the radius fits directly. The centre starts at 72, the
// stops at 80 and the three colours at 96, which ends the block at 96 + 48 = 144.
constexpr int kGradientBlockSize = 144;

class RadialGradientMaterial : public QSGMaterial {
public:
    RadialGradientMaterial() { setFlag(Blending | NoBatching); }
    QSGMaterialType *type() const override
    {
        static QSGMaterialType type;
        return &type;
    }
    QSGMaterialShader *createShader(QSGRendererInterface::RenderMode) const override;
    // The uniforms belong to one material object, so two gradients must not compare as equal; the
    // address merely gives them an order.
    int compare(const QSGMaterial *other) const override { return this == other ? 0 : (this < other ? -1 : 1); }

    GradientUniforms uniforms{};
};

class RadialGradientShader : public QSGMaterialShader {
public:
    RadialGradientShader()
    {
        setShaderFileName(VertexStage, QStringLiteral(":/Quillora/shaders/radial_gradient.vert.qsb"));
        setShaderFileName(FragmentStage, QStringLiteral(":/Quillora/shaders/radial_gradient.frag.qsb"));
    }
    bool updateUniformData(RenderState &state, QSGMaterial *newMaterial, QSGMaterial *) override
    {
        writeMatrixAndOpacity(state);
        QByteArray *buffer = state.uniformData();
        Q_ASSERT(buffer->size() >= kGradientBlockSize);
        const auto &uniforms = static_cast<RadialGradientMaterial *>(newMaterial)->uniforms;
        std::memcpy(buffer->data() + kGradientUniformsOffset, &uniforms.radius, 4);
        std::memcpy(buffer->data() + 72, uniforms.center, 8);
        std::memcpy(buffer->data() + 80, uniforms.stops, 16);
        std::memcpy(buffer->data() + 96, uniforms.colors, 48);
        // Successive calls may bring different materials with the same shader, so the values are
        // copied each time and reported as changed even when the matrix and opacity are not.
        return true;
    }
};

QSGMaterialShader *RadialGradientMaterial::createShader(QSGRendererInterface::RenderMode) const
{
    return new RadialGradientShader;
}

// The pattern's flat fill for the hardware scene graphs, drawn with the material the toolkit's own
// rectangles use (colour per corner), not the flat-colour material of the window's rectangle node:
// an opaque fill then joins the batches, and the pipeline, of the screen's plain rectangles
// instead of needing a pipeline of its own. Under a software rasteriser (llvmpipe) each pipeline
// keeps its compiled state for the whole run.
class VertexColorRectangleNode : public QSGRectangleNode {
public:
    VertexColorRectangleNode()
        : m_geometry(QSGGeometry::defaultAttributes_ColoredPoint2D(), 4)
    {
        m_geometry.setDrawingMode(QSGGeometry::DrawTriangleStrip);
        // Geometry and material are members, so the ownership flags stay unset; with them the node
        // would try to delete parts of itself.
        setGeometry(&m_geometry);
        setMaterial(&m_material);
        m_material.setFlag(QSGMaterial::Blending, false);
        place();
    }
    void setRect(const QRectF &rect) override
    {
        if (rect == m_rect)
            return;
        m_rect = rect;
        place();
    }
    QRectF rect() const override { return m_rect; }
    void setColor(const QColor &color) override
    {
        if (color == m_color)
            return;
        m_color = color;
        // Like the flat-colour material: blended only when the colour lets something through.
        m_material.setFlag(QSGMaterial::Blending, m_color.alpha() < 255);
        place();
        // The blending flag affects how the renderer orders and batches the node, so the material
        // is marked as well as the geometry that place() marks.
        markDirty(DirtyMaterial);
    }
    QColor color() const override { return m_color; }

private:
    void place()
    {
        const QColor rgb = m_color.toRgb();
        // The vertex colour material expects colour already multiplied by alpha: full red at alpha
        // 0.4 is stored as 1.0 * 0.4 * 255 = 102.
        const auto premultiplied = [a = rgb.alphaF()](float channel) {
            return static_cast<unsigned char>(qRound(channel * a * 255));
        };
        const unsigned char r = premultiplied(rgb.redF());
        const unsigned char g = premultiplied(rgb.greenF());
        const unsigned char b = premultiplied(rgb.blueF());
        const unsigned char a = static_cast<unsigned char>(rgb.alpha());
        auto *v = m_geometry.vertexDataAsColoredPoint2D();
        const auto x0 = float(m_rect.left()), x1 = float(m_rect.right());
        const auto y0 = float(m_rect.top()), y1 = float(m_rect.bottom());
        // Top left, bottom left, top right, bottom right: in a triangle strip this order gives two
        // triangles that share a diagonal and cover the rectangle.
        v[0].set(x0, y0, r, g, b, a);
        v[1].set(x0, y1, r, g, b, a);
        v[2].set(x1, y0, r, g, b, a);
        v[3].set(x1, y1, r, g, b, a);
        markDirty(DirtyGeometry);
    }

    QSGGeometry m_geometry;
    QSGVertexColorMaterial m_material;
    QRectF m_rect;
    QColor m_color = Qt::white;
};

// The software scene graph draws only its own node types: there the window makes the fill.
QSGRectangleNode *newFillNode(QQuickWindow &window)
{
    const QSGRendererInterface *renderer = window.rendererInterface();
    if (renderer && renderer->graphicsApi() == QSGRendererInterface::Software)
        return window.createRectangleNode();
    return new VertexColorRectangleNode;
}

} // namespace

DotSpritesNode::DotSpritesNode()
{
    // Starts with no dots; setDots() allocates. At four vertices per dot, 16-bit indices could
    // address only 65536 / 4 = 16384 dots, while 32-bit ones leave ample room.
    auto *geometry = new QSGGeometry(dotAttributes(), 0, 0, QSGGeometry::UnsignedIntType);
    geometry->setDrawingMode(QSGGeometry::DrawTriangles);
    geometry->setVertexDataPattern(QSGGeometry::StreamPattern);
    geometry->setIndexDataPattern(QSGGeometry::StaticPattern);
    setGeometry(geometry);
    // With these flags the node deletes the geometry and material allocated here.
    setFlag(OwnsGeometry);
    setMaterial(new DotSpriteMaterial);
    setFlag(OwnsMaterial);
}

void DotSpritesNode::setDots(const std::vector<DotSprite> &dots)
{
    QSGGeometry *g = geometry();
    const int count = static_cast<int>(dots.size());
    // Indices depend only on the number of dots, so they are rewritten only when allocate() has
    // replaced the storage. Frames with an unchanged count just overwrite the vertices.
    if (g->vertexCount() != count * 4) {
        g->allocate(count * 4, count * 6);
        quint32 *indices = g->indexDataAsUInt();
        for (int i = 0; i < count; ++i) {
            // Dot 1 has base 4 and gets the indices 4, 5, 6 and 6, 5, 7, two triangles sharing the
            // edge from 5 to 6.
            const quint32 base = quint32(i) * 4;
            const quint32 quad[6] = {base, base + 1, base + 2, base + 2, base + 1, base + 3};
            std::memcpy(indices + i * 6, quad, sizeof quad);
        }
        markDirty(DirtyGeometry);
    }
    // The corners follow the order the indices assume: top left, top right, bottom left, bottom
    // right. A dot at x = 10 with radius 3 has a reach of 4 and spans 6 to 14.
    auto *vertex = static_cast<DotVertex *>(g->vertexData());
    for (const DotSprite &dot : dots) {
        // The quad reaches one pixel past the circle, room for its soft edge.
        const float reach = dot.radius + 1.0f;
        const auto &c = dot.color;
        *vertex++ = {dot.x - reach, dot.y - reach, -reach, -reach, dot.radius, c.r, c.g, c.b, c.a};
        *vertex++ = {dot.x + reach, dot.y - reach, reach, -reach, dot.radius, c.r, c.g, c.b, c.a};
        *vertex++ = {dot.x - reach, dot.y + reach, -reach, reach, dot.radius, c.r, c.g, c.b, c.a};
        *vertex++ = {dot.x + reach, dot.y + reach, reach, reach, dot.radius, c.r, c.g, c.b, c.a};
    }
    g->markVertexDataDirty();
    markDirty(DirtyGeometry);
}

RadialGradientNode::RadialGradientNode()
{
    auto *geometry = new QSGGeometry(QSGGeometry::defaultAttributes_Point2D(), 4);
    geometry->setDrawingMode(QSGGeometry::DrawTriangleStrip);
    setGeometry(geometry);
    setFlag(OwnsGeometry);
    setMaterial(new RadialGradientMaterial);
    setFlag(OwnsMaterial);
}

void RadialGradientNode::setGradient(const QRectF &area, const PlacedRadialGradient &gradient)
{
    // An area without positive width and height collapses to an empty rectangle, so nothing is
    // drawn.
    const QRectF shown = area.isValid() ? area : QRectF();
    QSGGeometry::updateRectGeometry(geometry(), shown);
    auto &u = static_cast<RadialGradientMaterial *>(material())->uniforms;
    u.radius = float(gradient.radius);
    u.center[0] = float(gradient.center.x());
    u.center[1] = float(gradient.center.y());
    for (int i = 0; i < 3; ++i) {
        u.stops[i] = float(gradient.stops[std::size_t(i)]);
        // Colours go over as floats without being multiplied by alpha, unlike those in the fill's
        // vertices.
        const QColor c = gradient.colors[std::size_t(i)].toRgb();
        u.colors[i][0] = c.redF();
        u.colors[i][1] = c.greenF();
        u.colors[i][2] = c.blueF();
        u.colors[i][3] = c.alphaF();
    }
    // The gradient supplies three stops; this fills the fourth float of the 16 bytes that the
    // shader update copies.
    u.stops[3] = 1;
    markDirty(DirtyGeometry | DirtyMaterial);
}

PatternLayersNode::PatternLayersNode(QQuickWindow &window)
    : m_fill(newFillNode(window)), m_under(new RadialGradientNode),
      m_dots(new DotSpritesNode), m_over(new RadialGradientNode)
{
    // Siblings paint in the order they are appended, so the dots lie above the first gradient and
    // below the second. The parent also deletes them.
    appendChildNode(m_fill);
    appendChildNode(m_under);
    appendChildNode(m_dots);
    appendChildNode(m_over);
}

} // namespace quillora
