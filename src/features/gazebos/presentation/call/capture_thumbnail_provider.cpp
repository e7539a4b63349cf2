/*
 * Builds and parses the image addresses of capture thumbnails and keeps the encoded pictures in
 * one process-wide map, which publish, take and forget touch only under the lock.
 */
#include "features/gazebos/presentation/call/capture_thumbnail_provider.h"

namespace quillora {

QUrl captureThumbnailUrl(const QString &sourceId, int revision)
{
    // base64url keeps the slashes and backslashes of an id out of the path. Id "DP-1" at revision
    // 3 gives the image id "3/RFAtMQ".
    const QByteArray encoded = sourceId.toUtf8().toBase64(QByteArray::Base64UrlEncoding |
                                                          QByteArray::OmitTrailingEquals);
    return QUrl(QStringLiteral("image://%1/%2/%3")
                    .arg(QLatin1String(kCaptureThumbnailProvider))
                    .arg(revision)
                    .arg(QString::fromLatin1(encoded)));
}

std::optional<QString> captureSourceIdOf(const QString &imageId)
{
    const qsizetype slash = imageId.indexOf(QLatin1Char('/'));
    // Refuses an id with no slash (-1) and one with an empty revision (0); the revision is not
    // checked to be a number.
    if (slash <= 0)
        return std::nullopt;
    const auto decoded = QByteArray::fromBase64Encoding(
        imageId.mid(slash + 1).toLatin1(),
        QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return QString::fromUtf8(*decoded);
}

CaptureThumbnails &CaptureThumbnails::shared()
{
    static CaptureThumbnails thumbnails;
    return thumbnails;
}

void CaptureThumbnails::publish(const QString &sourceId, const QByteArray &encoded)
{
    QMutexLocker locker(&m_lock);
    m_images.insert(sourceId, encoded);
}

QByteArray CaptureThumbnails::take(const QString &sourceId) const
{
    QMutexLocker locker(&m_lock);
    // The entry stays in the map; an unknown id yields an empty array.
    return m_images.value(sourceId);
}

void CaptureThumbnails::forget(const QString &sourceId)
{
    QMutexLocker locker(&m_lock);
    m_images.remove(sourceId);
}

} // namespace quillora
