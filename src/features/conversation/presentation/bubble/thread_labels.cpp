#include "features/conversation/presentation/bubble/thread_labels.h"

#include <QDateTime>

namespace quillora {

QString threadAgo(Instant lastReplyAt, Instant now, const QTimeZone &zone)
{
    const qint64 seconds = std::max<qint64>(0, (now.millis() - lastReplyAt.millis()) / 1000);
    if (seconds < 60)
        return QStringLiteral("только что");
    if (seconds < 3600)
        return QStringLiteral("%1 мин").arg(seconds / 60);
    const QDateTime then =
        QDateTime::fromMSecsSinceEpoch(lastReplyAt.millis(), QTimeZone::utc()).toTimeZone(zone);
    const QDateTime today =
        QDateTime::fromMSecsSinceEpoch(now.millis(), QTimeZone::utc()).toTimeZone(zone);
    const qint64 days = then.date().daysTo(today.date());
    if (days == 0)
        return QStringLiteral("%1 ч").arg(seconds / 3600);
    if (days == 1)
        return QStringLiteral("вчера");
    return then.toString(QStringLiteral("dd.MM"));
}

} // namespace quillora
