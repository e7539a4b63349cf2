#pragma once
// The chat list pane's prepared list, built from what the home hands it at one instant: the
// query filter, the merge of threads into the chats, the thread groups, the people, the message
// section, and the state line shown when nothing is listed. Row values of chats that did not
// change are taken from the previous build.

#include "core/time/instant.h"
#include "features/chats/presentation/chat_list_pane_inputs.h"
#include "features/chats/presentation/chat_list_pane_row.h"
#include "features/chats/presentation/chat_list_pane_rules.h"

#include <QDate>
#include <QHash>
#include <QTimeZone>

#include <vector>

namespace quillora {

struct ChatListPaneBuild {
    std::vector<ChatListPaneRow> rows;
    PaneStatus status;
    bool wide = true;
    bool searchActive = false;
    bool showArchiveFooter = false;
    Instant now;
};

// What a build keeps for the next one: each chat row's values with what they were made from,
// and the people in order with the list they were sorted from.
class ChatListPaneMemo {
public:
    const ChatRowValues &rowValues(const ChatRowInputs &in, const QDate &today);
    const std::vector<WorkspaceUser> &sortedPeople(const std::vector<WorkspaceUser> &contacts);
    // A person's row values; the presence line is read again once a minute.
    const UserRow &personRow(const WorkspaceUser &person, Instant now);
    // Keeps only the chat rows used since the last call.
    void sweep();
    int sorts() const { return m_sorts; }

private:
    struct Entry {
        ChatRowInputs inputs;
        QDate today;
        bool mutedNow = false;
        ChatRowValues values;
        bool used = false;
    };
    QHash<QString, Entry> m_rows;
    struct PersonEntry {
        WorkspaceUser person;
        qint64 minute = 0;
        UserRow row;
        bool used = false;
    };
    QHash<QString, PersonEntry> m_people;
    std::vector<WorkspaceUser> m_contacts;
    std::vector<WorkspaceUser> m_sorted;
    bool m_sortedOnce = false;
    int m_sorts = 0;
};

ChatListPaneBuild buildChatListPane(const ChatListPaneInputs &in, Instant now,
                                    const QTimeZone &zone, ChatListPaneMemo &memo);

// The next instant at which a build made at `now` may show something else without any source
// changing: the next local midnight, or the end of a timed mute, whichever comes first.
Instant nextTimeChange(const ChatListPaneInputs &in, Instant now, const QTimeZone &zone);

} // namespace quillora
