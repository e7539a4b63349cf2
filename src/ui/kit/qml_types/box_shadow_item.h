#pragma once
// Draws the box shadows of a rounded rectangle (QML `BoxShadows`). The item covers the shape plus
// `extent` on every side (the reach of the largest shadow); the shape itself is the item's
// rectangle shrunk by `extent`. Painted on the CPU, so it looks the same on every scene graph
// backend. Blur follows the usual box-shadow rule: sigma = blur x 0.57735 + 0.5.

#include "ui/kit/qml_types/kept_picture_item.h"

#include <QImage>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace quillora {

class BoxShadowItem : public KeptPictureItem {
    Q_OBJECT
    QML_NAMED_ELEMENT(BoxShadows)
    Q_PROPERTY(QVariantList shadows READ shadows WRITE setShadows NOTIFY shadowsChanged)
    Q_PROPERTY(double radius READ radius WRITE setRadius NOTIFY radiusChanged)
    Q_PROPERTY(double extent READ extent NOTIFY shadowsChanged)
public:
    explicit BoxShadowItem(QQuickItem *parent = nullptr);

    QVariantList shadows() const { return m_shadows; }
    void setShadows(const QVariantList &shadows);
    double radius() const { return m_radius; }
    void setRadius(double radius);
    double extent() const;

    void paint(QPainter *painter) override;

    // The sigma of a shadow's blur radius.
    static double sigmaOf(double blur) { return blur > 0 ? blur * 0.57735 + 0.5 : 0; }

protected:
    QByteArray lookKey() const override;

signals:
    void shadowsChanged();
    void radiusChanged();

private:
    QVariantList m_shadows;
    double m_radius = 0;
};

} // namespace quillora
