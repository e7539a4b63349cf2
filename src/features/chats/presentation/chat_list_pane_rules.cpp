/*
 * Computes the pane's strip geometry, paging triggers, row order and state line from the arguments
 * alone, so equal inputs give equal results and no call depends on an earlier one. Threads can be
 * merged between the chats by the store's item order or collected under their parent chat. The
 * state line is picked by a chain of early returns, so the order of its checks is its priority.
 */
#include "features/chats/presentation/chat_list_pane_rules.h"

#include <QHash>

#include <algorithm>

namespace quillora {

// At offset 14 the strip is a quarter collapsed: visible 0.75, height 42, content opacity 0.5,
// scale 0.93. An active search only overrides the collapse; strip.offset still reports the clamped
// list offset.
SearchStrip searchStripAt(double listOffset, bool searchActive)
{
    SearchStrip strip;
    strip.offset = std::clamp(listOffset, 0.0, kSearchStripHeight);
    const double collapsed = searchActive ? 0.0 : strip.offset / kSearchStripHeight;
    strip.visible = 1.0 - collapsed;
    strip.height = kSearchStripHeight * strip.visible;
    // Content fades over the first half of the collapse, reaching zero at offset 28 while the
    // strip is still 28 high.
    strip.contentOpacity = std::clamp((strip.visible - 0.5) * 2.0, 0.0, 1.0);
    strip.scale = 0.72 + 0.28 * strip.visible;
    strip.acceptsInput = collapsed <= 0.8;
    return strip;
}

PagingRequests pagingRequests(double maxExtent, double pixels, bool chatsHaveMore,
                              bool contactsHaveMore, bool messagesHaveMore)
{
    // Overscroll past the end counts as nothing remaining. A list too short to scroll has extent
    // 0, so it is near its end at once and asks for the next pages.
    const double remaining = std::max(0.0, maxExtent - pixels);
    const bool near = remaining < kPagingThreshold;
    return {near && chatsHaveMore, near && contactsHaveMore, near && messagesHaveMore};
}

QList<ChatListItemPtr> withThreads(const QList<ChatListItemPtr> &chats,
                                   QList<ChatListItemPtr> threads, bool holdBack)
{
    if (threads.isEmpty())
        return chats;
    // Sorts the by-value copy, so the caller's list keeps its order; threads that compare equal
    // keep theirs.
    std::stable_sort(threads.begin(), threads.end(),
                     [](const ChatListItemPtr &a, const ChatListItemPtr &b) {
                         return ChatListItem::compare(*a, *b) < 0;
                     });
    QList<ChatListItemPtr> rows;
    rows.reserve(chats.size() + threads.size());
    qsizetype next = 0;
    for (const ChatListItemPtr &chat : chats) {
        // One forward pass: next never goes back, and the chats are never reordered. A thread that
        // ties with a chat lands after it, because only strictly smaller ones are taken here.
        while (next < threads.size() && ChatListItem::compare(*threads[next], *chat) < 0)
            rows.append(threads[next++]);
        rows.append(chat);
    }
    if (!holdBack) {
        for (; next < threads.size(); ++next)
            rows.append(threads[next]);
    }
    return rows;
}

QList<ThreadGroup> threadsByGroup(const QList<ChatListItemPtr> &rows)
{
    QList<ThreadGroup> groups;
    // Maps a parent id to its index in groups; an index stays valid when append reallocates the
    // list, a pointer to an element might not.
    QHash<QString, qsizetype> at;
    for (const ChatListItemPtr &row : rows) {
        if (row->kind != ChatKind::thread)
            continue;
        const QString id = row->parentChatId().value_or(QString());
        auto found = at.constFind(id);
        if (found == at.constEnd()) {
            found = at.insert(id, groups.size());
            groups.append(ThreadGroup{id, {}});
        }
        groups[*found].threads.append(row);
    }
    return groups;
}

QString threadGroupTitle(const ChatListItemPtr &listed, const std::optional<QString> &stored)
{
    const QString title = listed ? listed->title.trimmed() : stored.value_or(QString()).trimmed();
    return title.isEmpty() ? QStringLiteral("Группа") : title;
}

PaneStatus paneStatus(const PaneStateInputs &in)
{
    // An archive row alone still counts as nothing listed, so loading and failure lines can show
    // beside it.
    const bool nothingListed = !in.anyRowsBesidesArchive && !in.messagesPresent;
    if (nothingListed && (in.chatsLoading || in.contactsLoading || in.contactsSearching)) {
        const QString text = in.contactsSearching ? QStringLiteral("Ищем…")
                             : in.contactsLoading ? QStringLiteral("Загружаем чаты и контакты…")
                                                  : QStringLiteral("Загружаем чаты…");
        return {PaneState::loading, text, {}};
    }
    // A failed contact search takes precedence over a failed contact load.
    const std::optional<QString> error = in.contactsSearchError ? in.contactsSearchError
                                                                : in.contactsError;
    if (nothingListed && error)
        return {PaneState::notice, *error, {}};
    // Reached with the archive row alone too, once nothing loads or failed: the default status
    // means the list is shown.
    if (in.anyRows)
        return {};
    if (in.queryTyped)
        return {PaneState::emptyLine, QStringLiteral("Ничего не найдено"), {}};
    const QString title = in.emptyTitle.value_or(QStringLiteral("Чатов пока нет"));
    if (!in.emptyHint)
        return {PaneState::emptyLine, title, {}};
    return {PaneState::emptyCard, title, *in.emptyHint};
}

} // namespace quillora
