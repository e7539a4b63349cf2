// Downloaded pictures decode straight at the size they are drawn: never above what covers the
// requested box, never enlarged, upright; bytes that are no picture give nothing.

#include "features/attachments/presentation/attachment_image_provider.h"

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

using namespace quillora;

namespace {

QByteArray jpeg(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::darkRed);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");
    return bytes;
}

} // namespace

TEST(AttachmentImageProvider, DecodesAtTheCoveringSize)
{
    const struct {
        QSize picture;
        QSize requested;
        QSize decoded;
    } cases[] = {
        {{4000, 3000}, {300, 200}, {300, 225}},  // covers the box: the width rules
        {{4000, 3000}, {100, 400}, {534, 400}},  // the height rules
        {{200, 100}, {300, 200}, {200, 100}},    // never enlarged
        {{640, 480}, {}, {640, 480}},            // no box: whole
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.picture.width() << "x" << c.picture.height());
        const QImage image = decodePictureCovering(jpeg(c.picture), c.requested);
        EXPECT_EQ(image.size(), c.decoded);
    }
    EXPECT_TRUE(decodePictureCovering(QByteArray("not a picture"), {100, 100}).isNull());
}

TEST(AttachmentImageProvider, TheImageAddressCarriesTheDownloadAddress)
{
    const QString url = QStringLiteral("/v1/attachments/a b/download?x=1");
    const QUrl source = attachmentImageSource(url);
    EXPECT_EQ(source.scheme(), QStringLiteral("image"));
    EXPECT_EQ(source.host(), QStringLiteral("attachment"));
    EXPECT_EQ(attachmentUrlFromImageId(source.path().mid(1)), url);
    EXPECT_TRUE(attachmentImageSource(QStringLiteral("  ")).isEmpty());
    EXPECT_FALSE(attachmentUrlFromImageId(QStringLiteral("%%%")).has_value());
}
