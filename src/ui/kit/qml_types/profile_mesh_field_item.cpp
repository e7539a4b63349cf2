/*
 * Draws a still background of four layers, rebuilt only when something it depends on has changed.
 * setBase() and geometryChange() set m_dirty and ask for an update; the scene graph then calls
 * updatePaintNode(), which refills the layers and clears the flag.
 */
#include "ui/kit/qml_types/profile_mesh_field_item.h"

#include "ui/patterns/brand_dot_field.h"
#include "ui/kit/qml_types/pattern_nodes.h"

#include <QQuickWindow>
#include <QSGRectangleNode>

namespace quillora {

ProfileMeshFieldItem::ProfileMeshFieldItem(QQuickItem *parent) : QQuickItem(parent)
{
    // Without this flag the scene graph never calls updatePaintNode().
    setFlag(ItemHasContents);
}

void ProfileMeshFieldItem::setBase(const QColor &base)
{
    if (m_base == base)
        return;
    m_base = base;
    m_dirty = true;
    update();
    emit baseChanged();
}

void ProfileMeshFieldItem::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    // A mere move keeps the layers, as they are laid out in item coordinates.
    if (newGeometry.size() != oldGeometry.size()) {
        m_dirty = true;
        update();
    }
}

QSGNode *ProfileMeshFieldItem::updatePaintNode(QSGNode *node, UpdatePaintNodeData *)
{
    auto *layers = static_cast<PatternLayersNode *>(node);
    if (!layers) {
        layers = new PatternLayersNode(*window());
        // A new node tree is still empty, so it must be filled even if nothing else changed.
        m_dirty = true;
    }
    if (!m_dirty)
        return layers;
    const QSizeF box = size();
    const QRectF area(QPointF(), box);
    layers->fill()->setRect(area);
    layers->fill()->setColor(m_base);
    layers->under()->setGradient(area, placeGradient(profileHeaderHighlight(), box));
    layoutProfileMeshDots(box, m_dots);
    layers->dots()->setDots(m_dots);
    layers->over()->setGradient(area, placeGradient(profileHeaderDepth(), box));
    m_dirty = false;
    return layers;
}

} // namespace quillora

#include "moc_profile_mesh_field_item.cpp"
