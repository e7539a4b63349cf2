#pragma once
// How a chat's held messages become the rows of its timeline, oldest first: a day divider
// before the first message of each local day, a notice for a system message that has one
// (a system message without one, such as "chat_created", makes no row and no divider), an album
// for adjacent attachments of one album key and one sender (an album of one is a plain message
// row), and a message row for everything else.

#include "features/conversation/presentation/message_day.h"
#include "features/messages/domain/message.h"

#include <QList>
#include <QString>

#include <optional>
#include <vector>

namespace quillora {

enum class TimelineRowKind { day, notice, message, album, top };

struct TimelineRowPlan {
    TimelineRowKind kind = TimelineRowKind::message;
    // The day label of a divider, the text of a notice.
    QString label;
    // Indexes into the messages: one for a notice or message, two or more for an album.
    std::vector<int> messages;

    int first() const { return messages.empty() ? -1 : messages.front(); }
};

// The album key of a message: a non-empty "groupId" of attachment content.
std::optional<QString> albumKeyOf(const Message &message);

// The rows of `messages` (oldest first), oldest first.
std::vector<TimelineRowPlan> planTimelineRows(const QList<Message> &messages,
                                              MessageDayLabeler &days);

} // namespace quillora
