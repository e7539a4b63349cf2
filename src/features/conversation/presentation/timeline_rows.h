#pragma once
// How a chat's held messages become the rows of its timeline, oldest first: a day divider
// before the first message of each local day, a notice for a system message that has one
// (a system message without one, such as "chat_created", makes no row and no divider), an album
// for adjacent attachments of one album key and one sender (an album of one is a plain message
// row), and a message row for everything else.
//
// The planner reads messages one by one and can start in the middle of a timeline from the
// row before, so that a change near one message plans only the rows around it.

#include "features/conversation/presentation/message_day.h"
#include "features/messages/domain/message.h"

#include <QDate>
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
    // The local day the row belongs to.
    QDate day;

    int first() const { return messages.empty() ? -1 : messages.front(); }
};

// The album key of a message: a non-empty "groupId" of attachment content.
std::optional<QString> albumKeyOf(const Message &message);

// The sender whose run a planned row continues: only message rows make runs.
std::optional<QString> runSenderOf(const TimelineRowPlan &plan, const QList<Message> &messages);

// What the row before the planned stretch leaves for it.
struct TimelineRowSeed {
    QDate day;
    // The album key and sender of that row when it is an album (or a lone album item).
    std::optional<QString> albumKey;
    QString albumSender;
};

class TimelineRowPlanner {
public:
    TimelineRowPlanner(const QList<Message> &messages, MessageDayLabeler &days);

    // Plans as if the row before was `seed` (none: from the start of the history).
    void seed(const std::optional<TimelineRowSeed> &seed);
    // Plans the message at `index`; messages come in order.
    void add(int index);
    // Whether the message at `index`, planned next, would join the last row (an album).
    bool wouldJoin(int index);
    // Whether a message joined the seed's row, which lies outside what this planner returns.
    bool joinedSeed() const { return m_joinedSeed; }
    // The day of the last row planned, or of the seed.
    std::optional<QDate> lastDay() const { return m_previousDay; }
    const std::vector<TimelineRowPlan> &planned() const { return m_rows; }
    // The rows planned; an album of one is a message row.
    std::vector<TimelineRowPlan> take();

private:
    bool joinsOpenAlbum(const Message &message, const std::optional<QString> &key, QDate day) const;

    const QList<Message> &m_messages;
    MessageDayLabeler &m_days;
    std::vector<TimelineRowPlan> m_rows;
    std::optional<QDate> m_previousDay;
    // The album key and sender of the last row when it is an album (or a one-item album so far).
    std::optional<QString> m_openAlbum;
    QString m_openSender;
    bool m_joinedSeed = false;
};

// The rows of `messages` (oldest first), oldest first.
std::vector<TimelineRowPlan> planTimelineRows(const QList<Message> &messages,
                                              MessageDayLabeler &days);

} // namespace quillora
