/*
 * Decides what an avatar shows: its presence dot and its picture. presenceDotOf() reduces the
 * three inputs to one kind, and presenceMark() builds the colour role and label on top of that
 * kind, so both agree on when a dot is hidden. avatarImageSource() and avatarUrlFromImageId() are
 * a pair that must use the same base64url encoding, or pictures could not be found again.
 * circularCover() works on the decoded image alone.
 */
#include "ui/kit/avatar_rules.h"

#include <QPainter>
#include <QPainterPath>

namespace quillora {

namespace {

// The kind a status stands for when no dot is hidden.
PresenceDot shownDotOf(const QString &status)
{
    // The names are matched exactly, case included; whatever matches none of them, "unknown" for
    // instance, ends as offline.
    if (status == QLatin1String("busy"))
        return PresenceDot::busy;
    if (status == QLatin1String("online"))
        return PresenceDot::online;
    if (status == QLatin1String("away"))
        return PresenceDot::away;
    return PresenceDot::offline;
}

} // namespace

PresenceDot presenceDotOf(const QString &presence, bool online, bool showOffline)
{
    // A given presence wins over both flags: "away" with `online` set stays away, and "offline"
    // shows even without `showOffline`. Only an empty presence with both flags off hides the dot.
    if (presence.isEmpty() && !online && !showOffline)
        return PresenceDot::none;
    return shownDotOf(!presence.isEmpty() ? presence
                      : online            ? QStringLiteral("online")
                                          : QStringLiteral("offline"));
}

QString presenceDotLabel(PresenceDot dot)
{
    switch (dot) {
    case PresenceDot::none:
        return {};
    case PresenceDot::busy:
        return QStringLiteral("Занят");
    case PresenceDot::online:
        return QStringLiteral("В сети");
    case PresenceDot::away:
        return QStringLiteral("Отошёл");
    case PresenceDot::offline:
        return QStringLiteral("Не в сети");
    }
    return {};
}

PresenceMark presenceMark(const QString &presence, bool online, bool showOffline)
{
    PresenceMark mark;
    mark.dot = presenceDotOf(presence, online, showOffline);
    mark.shown = mark.dot != PresenceDot::none;
    // A hidden dot keeps the offline colour and label, as a shown one without a status has.
    const PresenceDot look = mark.shown ? mark.dot : PresenceDot::offline;
    switch (look) {
    case PresenceDot::busy:
        mark.colorRole = QStringLiteral("danger");
        break;
    case PresenceDot::online:
        mark.colorRole = QStringLiteral("success");
        break;
    case PresenceDot::away:
        mark.colorRole = QStringLiteral("warning");
        break;
    // Only offline gets here, because none was replaced by it above.
    default:
        mark.colorRole = QStringLiteral("placeholderSurface");
        break;
    }
    mark.label = presenceDotLabel(look);
    return mark;
}

QUrl avatarImageSource(const QString &avatarUrl)
{
    // Blankness is tested on a trimmed copy; the address itself is encoded as it stands, outer
    // spaces included.
    if (avatarUrl.trimmed().isEmpty())
        return {};
    const QByteArray id = avatarUrl.toUtf8().toBase64(QByteArray::Base64UrlEncoding
                                                      | QByteArray::OmitTrailingEquals);
    return QUrl(QStringLiteral("image://%1/%2").arg(QLatin1String(kAvatarImageProvider),
                                                    QString::fromLatin1(id)));
}

std::optional<QString> avatarUrlFromImageId(const QString &id)
{
    // Without the abort option the decoder would skip illegal characters and return bytes for an
    // id that was never encoded here. The missing padding is no error.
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
    // Expanding makes the scaled image at least as large as the target on both sides. A 200×100
    // image for a 50×50 target becomes 100×50 and is drawn at x = (50 − 100) / 2 = −25, which cuts
    // 25 pixels from each side.
    const QImage scaled = image.scaled(size, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    QImage result(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels, and the corners outside the circle are never
    // painted.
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
