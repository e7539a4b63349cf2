#pragma once
// Strokes the border of a rounded rectangle inside the item (the stroke rectangle is the item
// shrunk by half the width), in a flat colour or along a linear gradient given by alignments
// (QML `RoundedBorder`). The gradient may be shifted by an offset x 0.28 (the glass motion).

#include <QColor>
#include <QPointF>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace quillora {

class RoundedBorderItem : public QQuickPaintedItem {
    Q_OBJECT
    QML_NAMED_ELEMENT(RoundedBorder)
    Q_PROPERTY(double radius MEMBER m_radius WRITE setRadius NOTIFY changed)
    Q_PROPERTY(double borderWidth MEMBER m_borderWidth WRITE setBorderWidth NOTIFY changed)
    Q_PROPERTY(QColor color MEMBER m_color WRITE setColor NOTIFY changed)
    // A LinearGradientStyle, or undefined for the flat colour.
    Q_PROPERTY(QVariant gradient MEMBER m_gradient WRITE setGradient NOTIFY changed)
    Q_PROPERTY(QPointF gradientOffset MEMBER m_gradientOffset WRITE setGradientOffset NOTIFY changed)
public:
    explicit RoundedBorderItem(QQuickItem *parent = nullptr);

    void setRadius(double radius);
    void setBorderWidth(double width);
    void setColor(const QColor &color);
    void setGradient(const QVariant &gradient);
    void setGradientOffset(QPointF offset);

    void paint(QPainter *painter) override;

signals:
    void changed();

private:
    double m_radius = 0;
    double m_borderWidth = 1;
    QColor m_color;
    QVariant m_gradient;
    QPointF m_gradientOffset;
};

} // namespace quillora
