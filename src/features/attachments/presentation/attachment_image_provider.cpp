/*
 * Turns a download address into an image address for QML and back, and decodes the fetched bytes
 * at a reduced size. `attachmentImageSource` and `attachmentUrlFromImageId` must stay exact
 * inverses, because the address travels only inside the image id. The provider hands the second of
 * them and the decoder to its base class.
 */
#include "features/attachments/presentation/attachment_image_provider.h"

#include <QBuffer>
#include <QImageReader>
#include <QQmlEngine>

#include <algorithm>
#include <cmath>

namespace quillora {

QUrl attachmentImageSource(const QString &downloadUrl)
{
    if (downloadUrl.trimmed().isEmpty())
        return {};
    const QByteArray id = downloadUrl.toUtf8().toBase64(QByteArray::Base64UrlEncoding
                                                        | QByteArray::OmitTrailingEquals);
    return QUrl(QStringLiteral("image://%1/%2").arg(QLatin1String(kAttachmentImageProvider),
                                                    QString::fromLatin1(id)));
}

std::optional<QString> attachmentUrlFromImageId(const QString &id)
{
    // Strict decoding makes an id with a foreign character give none, where the default would skip
    // that character and yield a wrong address.
    const auto result = QByteArray::fromBase64Encoding(
        id.toLatin1(), QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!result || result.decoded.isEmpty())
        return std::nullopt;
    return QString::fromUtf8(result.decoded);
}

QImage decodePictureCovering(const QByteArray &bytes, QSize requested)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    // Read before decoding, so the scale can be chosen first. Without a valid size the result is a
    // null image.
    QSize stored = reader.size();
    if (!stored.isValid())
        return {};
    // The requested box is upright; the stored picture may be turned a quarter.
    const bool turned = reader.transformation().testFlag(QImageIOHandler::TransformationRotate90);
    const QSize upright = turned ? stored.transposed() : stored;
    if (requested.width() > 0 || requested.height() > 0) {
        // The larger ratio wins, so both sides cover the box; a side of zero or less has no say. A
        // photo stored as 4000 x 3000 and turned is 3000 x 4000 upright: for 300 x 200 the ratios
        // are 0.1 and 0.05, so the scale is 0.1.
        const double scale = std::max(double(std::max(requested.width(), 0)) / upright.width(),
                                      double(std::max(requested.height(), 0)) / upright.height());
        if (scale < 1) {
            // Rounded up (less a hair for the arithmetic), so the result still covers the box.
            const auto up = [scale](int side) {
                return std::max(1, int(std::ceil(side * scale - 1e-6)));
            };
            // The reader scales before it turns, so this size follows the stored sides: 400 x 300
            // in that example, which comes out as 300 x 400.
            const QSize scaled(up(stored.width()), up(stored.height()));
            reader.setScaledSize(scaled);
        }
    }
    return reader.read();
}

AttachmentImageProvider::AttachmentImageProvider(AttachmentsScope *scope)
    : ScopeImageProvider(scope, attachmentUrlFromImageId, decodePictureCovering, true)
{
}

void installAttachmentImages(QQmlEngine &engine, AttachmentsScope *scope)
{
    const QString id = QString::fromLatin1(kAttachmentImageProvider);
    // The old provider is removed first, and the engine takes ownership of the new one.
    engine.removeImageProvider(id);
    engine.addImageProvider(id, new AttachmentImageProvider(scope));
}

} // namespace quillora
