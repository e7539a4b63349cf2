/*
 * Plans the rows of a timeline from messages read in order. The planner remembers the last day and
 * the album still open, from its own last row or from a seed, and for each message decides between
 * a new divider, a new row, joining the open album, or nothing. Seeding comes before the first add
 * when planning starts mid-history, and taking the rows comes last, since it settles one-item
 * albums and empties the planner.
 */
#include "features/conversation/presentation/timeline_rows.h"

#include "features/messages/domain/system_notice.h"

namespace quillora {

std::optional<QString> albumKeyOf(const Message &message)
{
    return message.content.groupId();
}

std::optional<QString> runSenderOf(const TimelineRowPlan &plan, const QList<Message> &messages)
{
    // Dividers, notices and albums have no run sender, so they break the run of the messages
    // around them.
    return plan.kind == TimelineRowKind::message
               ? std::optional<QString>(messages[plan.first()].senderId)
               : std::nullopt;
}

TimelineRowPlanner::TimelineRowPlanner(const QList<Message> &messages, MessageDayLabeler &days)
    : m_messages(messages), m_days(days)
{
}

void TimelineRowPlanner::seed(const std::optional<TimelineRowSeed> &seed)
{
    m_rows.clear();
    m_joinedSeed = false;
    m_previousDay.reset();
    m_openAlbum.reset();
    m_openSender.clear();
    if (!seed)
        return;
    m_previousDay = seed->day;
    m_openAlbum = seed->albumKey;
    m_openSender = seed->albumSender;
}

bool TimelineRowPlanner::joinsOpenAlbum(const Message &message, const std::optional<QString> &key,
                                        QDate day) const
{
    // The day is compared here because wouldJoin() asks before add() has had the chance to place a
    // divider and close the album.
    return key && m_openAlbum && *m_openAlbum == *key && m_previousDay && *m_previousDay == day
           && m_openSender == message.senderId;
}

bool TimelineRowPlanner::wouldJoin(int index)
{
    const Message &message = m_messages[index];
    if (message.isSystem() || !m_openAlbum)
        return false;
    return joinsOpenAlbum(message, albumKeyOf(message), m_days.dayOf(message.createdAt));
}

void TimelineRowPlanner::add(int index)
{
    const Message &message = m_messages[index];
    std::optional<QString> notice;
    if (message.isSystem()) {
        notice = systemNoticeFor(message);
        // Returning before any state changes also leaves an open album open, so attachments on
        // both sides of such a message still share one row.
        if (!notice)
            return; // no row and no divider
    }
    const QDate day = m_days.dayOf(message.createdAt);
    if (!m_previousDay || *m_previousDay != day) {
        m_rows.push_back({TimelineRowKind::day, m_days.labelOf(day), {}, day});
        m_previousDay = day;
        m_openAlbum.reset();
    }
    if (notice) {
        m_rows.push_back({TimelineRowKind::notice, *notice, {index}, day});
        m_openAlbum.reset();
        return;
    }
    std::optional<QString> key = albumKeyOf(message);
    if (joinsOpenAlbum(message, key, day)) {
        // An open album with no planned row behind it can only come from the seed, so the message
        // belongs to a row this planner does not hold.
        if (m_rows.empty() || m_rows.back().kind != TimelineRowKind::album)
            m_joinedSeed = true; // the album began before the planned stretch
        else
            m_rows.back().messages.push_back(index);
        return;
    }
    // Even a single keyed attachment starts as an album, so that the next one can join it; take()
    // turns it back if none did.
    if (key) {
        m_rows.push_back({TimelineRowKind::album, {}, {index}, day});
        m_openAlbum = std::move(key);
        m_openSender = message.senderId;
    } else {
        m_rows.push_back({TimelineRowKind::message, {}, {index}, day});
        m_openAlbum.reset();
    }
}

std::vector<TimelineRowPlan> TimelineRowPlanner::take()
{
    for (TimelineRowPlan &row : m_rows) {
        if (row.kind == TimelineRowKind::album && row.messages.size() == 1)
            row.kind = TimelineRowKind::message;
    }
    return std::move(m_rows);
}

std::vector<TimelineRowPlan> planTimelineRows(const QList<Message> &messages,
                                              MessageDayLabeler &days)
{
    TimelineRowPlanner planner(messages, days);
    for (int i = 0; i < messages.size(); ++i)
        planner.add(i);
    return planner.take();
}

} // namespace quillora
