#pragma once
// The chat list pane's rules that need no state: the collapsing search strip as a function of
// the list's offset, the merge of threads into the chat rows, the grouping of threads by their
// group, the paging triggers, and which state line the pane shows instead of a list.

#include "features/chats/data/chat_list_store.h"

#include <QList>
#include <QString>

#include <optional>

namespace quillora {

// --- the search strip that collapses as the list scrolls
inline constexpr double kSearchStripHeight = 56.0;

struct SearchStrip {
    double offset = 0;  // the list offset it follows, clamped to 0..56
    double visible = 1; // v: 1 open, 0 collapsed
    double height = kSearchStripHeight;
    double contentOpacity = 1;
    double scale = 1;
    bool acceptsInput = true;

    bool operator==(const SearchStrip &) const = default;
};

// The strip for a list offset (negative overscroll counts as 0); a typed query keeps it open
// whatever the offset.
SearchStrip searchStripAt(double listOffset, bool searchActive);

// --- paging: each source with a next page is asked when less than 200 px remain
inline constexpr double kPagingThreshold = 200.0;

struct PagingRequests {
    bool chats = false;
    bool contacts = false;
    bool messages = false;

    bool operator==(const PagingRequests &) const = default;
};

PagingRequests pagingRequests(double maxExtent, double pixels, bool chatsHaveMore,
                              bool contactsHaveMore, bool messagesHaveMore);

// --- threads among the chats
// The chats with every thread placed before the first chat it sorts strictly before
// (ChatListItem::compare). Threads after the last chat follow it unless `holdBack`.
QList<ChatListItemPtr> withThreads(const QList<ChatListItemPtr> &chats,
                                   QList<ChatListItemPtr> threads, bool holdBack);

struct ThreadGroup {
    QString parentChatId; // empty for threads without one
    QList<ChatListItemPtr> threads;
};
// The thread items of `rows` by group, in order of first appearance, each in row order.
QList<ThreadGroup> threadsByGroup(const QList<ChatListItemPtr> &rows);

// The group header's title: the listed group's title, else the stored one, trimmed; "Группа"
// when empty.
QString threadGroupTitle(const ChatListItemPtr &listed, const std::optional<QString> &stored);

// --- what the pane shows when it shows no list
enum class PaneState {
    list,
    loading,    // one muted line: statusText
    notice,     // the failure text with "Повторить"
    emptyLine,  // one muted line: "Ничего не найдено", or the empty title
    emptyCard,  // the empty title and hint under the thread tile
};

struct PaneStateInputs {
    bool anyRows = false; // chat, thread, people, message or archive rows
    bool anyRowsBesidesArchive = false;
    bool queryTyped = false;
    bool chatsLoading = false;
    bool contactsLoading = false;
    bool contactsSearching = false;
    bool messagesPresent = false;
    std::optional<QString> contactsSearchError;
    std::optional<QString> contactsError;
    std::optional<QString> emptyTitle;
    std::optional<QString> emptyHint;
};

struct PaneStatus {
    PaneState state = PaneState::list;
    QString text;
    QString hint;

    bool operator==(const PaneStatus &) const = default;
};

PaneStatus paneStatus(const PaneStateInputs &in);

} // namespace quillora
