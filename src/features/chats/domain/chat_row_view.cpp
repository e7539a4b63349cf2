#include "features/chats/domain/chat_row_view.h"

#include "core/util/identity_color.h"
#include "core/util/initials.h"

namespace quillora {

QString chatInitials(const QString &title)
{
    return initialsOf(title);
}

QString chatTimeLabel(Instant lastActivityAt, Instant now, const QTimeZone &zone)
{
    const QDateTime local = lastActivityAt.toDateTime().toTimeZone(zone);
    const QDate day = local.date();
    const QDate today = now.toDateTime().toTimeZone(zone).date();
    if (day == today)
        return local.time().toString(QStringLiteral("HH:mm"));
    if (day == today.addDays(-1))
        return QStringLiteral("Вчера");
    return day.toString(QStringLiteral("dd.MM"));
}

std::uint32_t ChatRowView::avatarColor() const
{
    return identityColor(m_chat.id);
}

QString ChatRowView::timeLabel(Instant now) const
{
    return timeLabel(now, QTimeZone::systemTimeZone());
}

QString ChatRowView::timeLabel(Instant now, const QTimeZone &zone) const
{
    return chatTimeLabel(m_chat.lastActivityAt, now, zone);
}

} // namespace quillora
