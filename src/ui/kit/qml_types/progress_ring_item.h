#pragma once
// A circular progress arc (QML `ProgressRing`): `sweep` degrees of arc starting at `start`,
// stroked `strokeWidth` wide with round caps, inside the item. The spinner animates both.

#include <QColor>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace quillora {

class ProgressRingItem : public QQuickPaintedItem {
    Q_OBJECT
    QML_NAMED_ELEMENT(ProgressRing)
    Q_PROPERTY(QColor color MEMBER m_color WRITE setColor NOTIFY changed)
    Q_PROPERTY(double strokeWidth MEMBER m_strokeWidth WRITE setStrokeWidth NOTIFY changed)
    Q_PROPERTY(double start MEMBER m_start WRITE setStart NOTIFY changed)
    Q_PROPERTY(double sweep MEMBER m_sweep WRITE setSweep NOTIFY changed)
public:
    explicit ProgressRingItem(QQuickItem *parent = nullptr);

    void setColor(const QColor &color);
    void setStrokeWidth(double width);
    void setStart(double degrees);
    void setSweep(double degrees);
    void paint(QPainter *painter) override;

signals:
    void changed();

private:
    QColor m_color;
    double m_strokeWidth = 2;
    double m_start = 0;
    double m_sweep = 270;
};

} // namespace quillora
