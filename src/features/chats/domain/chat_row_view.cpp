/*
 * Works out the avatar colour, time label and spoken name of a chat row. The free functions do the
 * work on plain values, and ChatRowView feeds them from its chat, which it holds by reference, so
 * the chat must outlive the view.
 */
#include "features/chats/domain/chat_row_view.h"

#include "core/util/identity_color.h"
#include "features/chats/domain/chat_preview.h"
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
    // Steps back one calendar date, not 24 hours: activity at 23:50 seen at 00:10 gives "Вчера"
    // after only twenty minutes.
    if (day == today.addDays(-1))
        return QStringLiteral("Вчера");
    return day.toString(QStringLiteral("dd.MM"));
}

QString chatAccessibleName(const QString &title, const QString &preview, qint64 unreadCount)
{
    // The same separator and count form as the rail's label.
    QString name = title;
    // Without a preview its separator goes too, giving "Команда — непрочитанных: 2".
    if (!preview.isEmpty())
        name += QStringLiteral(" — ") + preview;
    if (unreadCount > 0)
        name += QStringLiteral(" — непрочитанных: ") + QString::number(unreadCount);
    return name;
}

std::uint32_t ChatRowView::avatarColor() const
{
    return identityColor(m_chat.id);
}

QString ChatRowView::timeLabel(Instant now) const
{
    return timeLabel(now, QTimeZone::systemTimeZone());
}

QString ChatRowView::accessibleName() const
{
    return chatAccessibleName(m_chat.title, previewOf(m_chat).value_or(QString()),
                              m_chat.unreadCount);
}

QString ChatRowView::timeLabel(Instant now, const QTimeZone &zone) const
{
    return chatTimeLabel(m_chat.lastActivityAt, now, zone);
}

} // namespace quillora
