#pragma once
// A picture held in memory (the camera sheet's photo under review), drawn whole and centred in
// the item, letterboxed, with smooth filtering (QML `PhotoFrame`). Painted, so both scene graphs
// draw it alike.

#include <QImage>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace quillora {

class PhotoFrameItem : public QQuickPaintedItem {
    Q_OBJECT
    QML_NAMED_ELEMENT(PhotoFrame)
    Q_PROPERTY(QImage image READ image WRITE setImage NOTIFY imageChanged)
public:
    explicit PhotoFrameItem(QQuickItem *parent = nullptr);

    QImage image() const { return m_image; }
    void setImage(const QImage &image);

    // Where the picture goes inside `box`: as large as fits, centred.
    static QRectF fittedRect(QSizeF picture, QRectF box);

    void paint(QPainter *painter) override;

signals:
    void imageChanged();

private:
    QImage m_image;
};

} // namespace quillora
