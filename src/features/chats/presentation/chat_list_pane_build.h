#pragma once
// The chat list pane's prepared list, built from what the home hands it at one instant: the
// query filter, the merge of threads into the chats, the thread groups, the people, the message
// section, and the state line shown when nothing is listed. The rows of chats, threads and
// people that did not change are the previous build's rows themselves.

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
    std::vector<ChatListPaneRowPtr> rows;
    PaneStatus status;
    bool wide = true;
    bool searchActive = false;
    bool showArchiveFooter = false;
    Instant now;
};

// What a chat or thread row offers beside its values.
struct ChatRowShape {
    PaneRowType type = PaneRowType::chat;
    bool hasMenu = false;
    bool swipe = false;
    bool dropTarget = false;

    bool operator==(const ChatRowShape &) const = default;
};

// What a build keeps for the next one: each chat's and person's row with what it was made from,
// and the people in order with the list they were sorted from.
class ChatListPaneMemo {
public:
    // The row of a chat or thread: the previous one while its inputs, the day and its mute at
    // `in.now` are unchanged, else a new one.
    ChatListPaneRowPtr chatRow(const ChatRowInputs &in, const QDate &today,
                               const ChatRowShape &shape);
    // Room for the rows of `count` chats and threads, so a first build of a long list does not
    // grow its table step by step.
    void expectChats(qsizetype count)
    {
        if (m_rows.capacity() < count)
            m_rows.reserve(count);
    }
    const std::vector<WorkspaceUser> &sortedPeople(const std::vector<WorkspaceUser> &contacts);
    // A person's row; the presence line is read again once a minute.
    ChatListPaneRowPtr personRow(const WorkspaceUser &person, Instant now, bool busy);
    // Any other row (a header, a switch, a line of the message section): the previous row of
    // the same key when it is equal, else this one.
    ChatListPaneRowPtr keep(ChatListPaneRow row);
    // Keeps only the rows used since the last call.
    void sweep();
    int sorts() const { return m_sorts; }

private:
    struct Entry {
        ChatRowInputs inputs;
        QDate today;
        bool mutedNow = false;
        ChatRowShape shape;
        ChatListPaneRowPtr row;
        bool used = false;
    };
    QHash<QString, Entry> m_rows;
    struct PersonEntry {
        WorkspaceUser person;
        qint64 minute = 0;
        bool busy = false;
        ChatListPaneRowPtr row;
        bool used = false;
    };
    QHash<QString, PersonEntry> m_people;
    struct LineEntry {
        ChatListPaneRowPtr row;
        bool used = false;
    };
    QHash<QString, LineEntry> m_lines;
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
