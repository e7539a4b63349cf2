#pragma once
// A picture of the application's resources scaled to cover the item (cropped at the longer side,
// centred), clipped to a rounded rectangle of `radius`, drawn with smooth filtering (QML
// `RoundedImage`). Painted, so both the software and the OpenGL scene graph draw it alike.

#include <QImage>
#include <QQuickPaintedItem>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

namespace quillora {

class RoundedImageItem : public QQuickPaintedItem {
    Q_OBJECT
    QML_NAMED_ELEMENT(RoundedImage)
    // "qrc:/..." or ":/..." (resources only: nothing is read from disk or network here).
    Q_PROPERTY(QUrl source READ source WRITE setSource NOTIFY changed)
    Q_PROPERTY(double radius READ radius WRITE setRadius NOTIFY changed)
    Q_PROPERTY(bool ready READ ready NOTIFY changed)
public:
    explicit RoundedImageItem(QQuickItem *parent = nullptr);

    QUrl source() const { return m_source; }
    void setSource(const QUrl &source);
    double radius() const { return m_radius; }
    void setRadius(double radius);
    bool ready() const { return m_ready; }

    void paint(QPainter *painter) override;

signals:
    void changed();

private:
    // The picture's part `part` scaled to `pixels`, decoded from the resources when the part or
    // the size changes.
    QImage scaledPicture(const QRect &part, QSize pixels);

    QUrl m_source;
    QString m_path;
    QSize m_imageSize;
    bool m_ready = false;
    // The picture as last drawn, for the part and size it was scaled for.
    QImage m_scaled;
    QRect m_scaledPart;
    double m_radius = 0;
};

} // namespace quillora
