#include "features/conversation/presentation/timeline_rows.h"

#include "features/messages/domain/system_notice.h"

namespace quillora {

std::optional<QString> albumKeyOf(const Message &message)
{
    return message.content.groupId();
}

std::vector<TimelineRowPlan> planTimelineRows(const QList<Message> &messages,
                                              MessageDayLabeler &days)
{
    std::vector<TimelineRowPlan> rows;
    rows.reserve(static_cast<std::size_t>(messages.size()) + 8);
    std::optional<QDate> previousDay;
    // The album key of the last row when it is an album (or a one-item album so far).
    std::optional<QString> openAlbum;
    for (int i = 0; i < messages.size(); ++i) {
        const Message &message = messages[i];
        std::optional<QString> notice;
        if (message.isSystem()) {
            notice = systemNoticeFor(message);
            if (!notice)
                continue; // no row and no divider
        }
        const QDate day = days.dayOf(message.createdAt);
        if (!previousDay || *previousDay != day) {
            rows.push_back({TimelineRowKind::day, days.labelOf(day), {}});
            previousDay = day;
            openAlbum.reset();
        }
        if (notice) {
            rows.push_back({TimelineRowKind::notice, *notice, {i}});
            openAlbum.reset();
            continue;
        }
        const std::optional<QString> key = albumKeyOf(message);
        if (key && openAlbum && *openAlbum == *key && !rows.empty()
            && rows.back().kind == TimelineRowKind::album
            && messages[rows.back().first()].senderId == message.senderId) {
            rows.back().messages.push_back(i);
            continue;
        }
        if (key) {
            rows.push_back({TimelineRowKind::album, {}, {i}});
            openAlbum = key;
        } else {
            rows.push_back({TimelineRowKind::message, {}, {i}});
            openAlbum.reset();
        }
    }
    for (TimelineRowPlan &row : rows) {
        if (row.kind == TimelineRowKind::album && row.messages.size() == 1)
            row.kind = TimelineRowKind::message;
    }
    return rows;
}

} // namespace quillora
