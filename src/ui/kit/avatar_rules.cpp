#include "ui/kit/avatar_rules.h"

#include <QPainter>
#include <QPainterPath>

namespace quillora {

PresenceMark presenceMark(const QString &presence, bool online, bool showOffline)
{
    PresenceMark mark;
    mark.shown = !presence.isEmpty() || online || showOffline;
    const QString status = !presence.isEmpty() ? presence
                           : online            ? QStringLiteral("online")
                                               : QStringLiteral("offline");
    if (status == QLatin1String("busy")) {
        mark.colorRole = QStringLiteral("danger");
        mark.label = QStringLiteral("Занят");
    } else if (status == QLatin1String("online")) {
        mark.colorRole = QStringLiteral("success");
        mark.label = QStringLiteral("В сети");
    } else if (status == QLatin1String("away")) {
        mark.colorRole = QStringLiteral("warning");
        mark.label = QStringLiteral("Отошёл");
    } else {
        mark.colorRole = QStringLiteral("placeholderSurface");
        mark.label = QStringLiteral("Не в сети");
    }
    return mark;
}

QUrl avatarImageSource(const QString &avatarUrl)
{
    if (avatarUrl.trimmed().isEmpty())
        return {};
    const QByteArray id = avatarUrl.toUtf8().toBase64(QByteArray::Base64UrlEncoding
                                                      | QByteArray::OmitTrailingEquals);
    return QUrl(QStringLiteral("image://%1/%2").arg(QLatin1String(kAvatarImageProvider),
                                                    QString::fromLatin1(id)));
}

std::optional<QString> avatarUrlFromImageId(const QString &id)
{
    const auto result = QByteArray::fromBase64Encoding(
        id.toLatin1(), QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!result || result.decoded.isEmpty())
        return std::nullopt;
    return QString::fromUtf8(result.decoded);
}

QImage circularCover(const QImage &image, QSize size)
{
    if (image.isNull())
        return {};
    if (size.width() <= 0 || size.height() <= 0) {
        const int side = std::min(image.width(), image.height());
        size = QSize(side, side);
    }
    const QImage scaled = image.scaled(size, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    QImage result(size, QImage::Format_ARGB32_Premultiplied);
    result.fill(Qt::transparent);
    QPainter painter(&result);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath circle;
    circle.addEllipse(QRectF(0, 0, size.width(), size.height()));
    painter.setClipPath(circle);
    painter.drawImage(QPointF((size.width() - scaled.width()) / 2.0, (size.height() - scaled.height()) / 2.0),
                      scaled);
    return result;
}

} // namespace quillora
