#pragma once
// What a chat row shows besides its title and preview: the initials and colour of its avatar,
// the label of its time column, and what a screen reader says for the whole row.

#include "core/time/instant.h"
#include "features/chats/domain/chat_list_item.h"

#include <QString>
#include <QTimeZone>

#include <cstdint>

namespace quillora {

// The initials of a chat title (see initialsOf).
QString chatInitials(const QString &title);

// The time column for a last activity seen from `now`, both taken as calendar dates in `zone`:
// the same day gives "HH:mm" (24-hour clock), the calendar day before gives "Вчера" (also on
// days of 23 or 25 hours), any other day "dd.MM".
QString chatTimeLabel(Instant lastActivityAt, Instant now, const QTimeZone &zone);

// The row as one accessible item: "Команда — Созвон в 12:30 — непрочитанных: 2"; the preview
// part only with a preview, the count only while something is unread.
QString chatAccessibleName(const QString &title, const QString &preview, qint64 unreadCount);

class ChatRowView {
public:
    explicit ChatRowView(const ChatListItem &chat) : m_chat(chat) {}

    QString initials() const { return chatInitials(m_chat.title); }
    // The identity colour of the chat id, 32-bit ARGB.
    std::uint32_t avatarColor() const;
    // In the system's time zone.
    QString timeLabel(Instant now) const;
    QString timeLabel(Instant now, const QTimeZone &zone) const;
    // chatAccessibleName of the title, the preview line and the unread count.
    QString accessibleName() const;

private:
    const ChatListItem &m_chat;
};

} // namespace quillora
