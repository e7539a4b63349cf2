#pragma once
// An encoded PNG picture of one colour, for tests that decode or copy pictures.

#include <QBuffer>
#include <QByteArray>
#include <QImage>

namespace quillora::test {

inline QByteArray pngBytes(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace quillora::test
