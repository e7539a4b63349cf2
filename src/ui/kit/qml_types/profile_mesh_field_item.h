#pragma once
// The settings overview header's background (QML `ProfileMeshField`, drawn under
// ProfileHeaderBackground's content): the header base colour, a soft white highlight, a still
// mesh of dots and a depth shading. The same white and black tints in both themes; only the
// base colour follows the theme. Drawn again only when its size or base colour changes.

#include "ui/patterns/dot_sprite.h"

#include <QColor>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

#include <vector>

namespace quillora {

class ProfileMeshFieldItem : public QQuickItem {
    Q_OBJECT
    QML_NAMED_ELEMENT(ProfileMeshField)
    Q_PROPERTY(QColor base READ base WRITE setBase NOTIFY baseChanged)
public:
    explicit ProfileMeshFieldItem(QQuickItem *parent = nullptr);

    QColor base() const { return m_base; }
    void setBase(const QColor &base);

signals:
    void baseChanged();

protected:
    QSGNode *updatePaintNode(QSGNode *node, UpdatePaintNodeData *data) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    QColor m_base;
    std::vector<DotSprite> m_dots;
    bool m_dirty = true;
};

} // namespace quillora
