/*
 * Builds the rows of the chat list pane from one set of inputs: chats, threads, people and message
 * hits, or a status when there is nothing to list. buildChatListPane() filters and merges the
 * chats, then asks a ChatListPaneMemo for the rows, which hands back the same shared row while
 * what it shows is unchanged. The memo must live across builds for that, and each build ends with
 * a sweep that drops the entries it did not use. nextTimeChange() tells when the day turns or a
 * timed mute ends, since rows then change without new inputs.
 */
#include "features/chats/presentation/chat_list_pane_build.h"

#include "features/users/domain/contact_order.h"

#include <QDateTime>

#include <cmath>

namespace quillora {

namespace {

// Leaves out `now`, which differs from build to build and would keep rows from being reused;
// chatRow() compares the day and the effective mute instead. A field added to the inputs must be
// added here too, or a change in it alone will not reach the row.
bool sameInputs(const ChatRowInputs &a, const ChatRowInputs &b)
{
    return a.chat == b.chat && a.dense == b.dense && a.peer == b.peer
           && a.senderName == b.senderName && a.outgoingStatus == b.outgoingStatus
           && a.gazeboActivity == b.gazeboActivity && a.selected == b.selected
           && a.parentTitle == b.parentTitle && a.parentChat == b.parentChat
           && a.saysGroup == b.saysGroup && a.zone == b.zone;
}

// What one build shares among its row makers. It holds references to the caller's inputs, zone and
// memo, so it must not outlive the build.
struct Context {
    const ChatListPaneInputs &in;
    Instant now;
    const QTimeZone &zone;
    QDate today;
    bool wide = true;
    ChatListPaneMemo &memo;
};

// The name stored with the message wins over a lookup by sender id. An empty id is not looked up,
// and no name at all is a valid result.
std::optional<QString> senderNameOf(const ChatListPaneInputs &in, const ChatListItem &chat)
{
    if (!chat.lastMessage)
        return std::nullopt;
    if (chat.lastMessage->senderName)
        return chat.lastMessage->senderName;
    if (in.userName && !chat.lastMessage->senderId.isEmpty())
        return in.userName(chat.lastMessage->senderId);
    return std::nullopt;
}

// A row's inputs at the build's instant, in its zone. The zone is given as the inputs are made:
// the member's default asks the system for its zone (a file check and a new zone object), which
// cost more than everything else a row that did not change costs a rebuild.
ChatRowInputs rowInputs(const Context &c, const ChatListItemPtr &item)
{
    return ChatRowInputs{.chat = item, .now = c.now, .zone = c.zone, .dense = c.wide};
}

ChatListPaneRowPtr chatRow(Context &c, const ChatListItemPtr &chat)
{
    const ChatListPaneInputs &in = c.in;
    ChatRowInputs ri = rowInputs(c, chat);
    // Only direct chats have a peer, and the map is keyed by chat id, not by user id.
    if (chat->kind == ChatKind::direct) {
        const auto peer = in.colleagues.constFind(chat->id);
        if (peer != in.colleagues.constEnd())
            ri.peer = *peer;
    }
    ri.senderName = senderNameOf(in, *chat);
    if (in.outgoingStatus)
        ri.outgoingStatus = in.outgoingStatus(*chat);
    // Without a status from the callback, a last message by the own user counts as sent.
    if (!ri.outgoingStatus && chat->lastMessage && in.ownUserId
        && chat->lastMessage->senderId == *in.ownUserId)
        ri.outgoingStatus = ChatListOutgoingStatus::sent;
    if (chat->gazebo && in.gazeboActivity)
        ri.gazeboActivity = in.gazeboActivity(chat->gazebo->id);
    ri.selected = in.selectedChatId == chat->id;

    ChatRowShape shape;
    shape.type = PaneRowType::chat;
    const bool direct = chat->kind == ChatKind::direct;
    // A callback that is set means the action is offered, and one offered action is enough for a
    // menu. Leaving applies to chats that are not direct, removing to direct ones only.
    shape.hasMenu = in.pin || in.mute || in.archive || (in.leave && !direct) || (in.remove && direct);
    shape.swipe = static_cast<bool>(in.mute);
    shape.dropTarget = static_cast<bool>(in.messageDropped);
    return c.memo.chatRow(ri, c.today, shape);
}

// `saysGroup` is true in the flat list and false under a group header, which already names the
// parent chat. It is part of the compared inputs, so switching the order makes the thread rows
// anew.
ChatListPaneRowPtr threadRow(Context &c, const ChatListItemPtr &thread, bool saysGroup)
{
    const ChatListPaneInputs &in = c.in;
    ChatRowInputs ri = rowInputs(c, thread);
    ri.senderName = senderNameOf(in, *thread);
    ri.selected = in.selectedChatId == thread->id;
    // The stored title and the parent's own row are separate lookups, and either may be missing.
    if (const std::optional<QString> parent = thread->parentChatId()) {
        if (in.parentTitleOf)
            ri.parentTitle = in.parentTitleOf(*parent);
        if (in.rowById)
            ri.parentChat = in.rowById(*parent);
    }
    ri.saysGroup = saysGroup;

    ChatRowShape shape;
    shape.type = PaneRowType::thread;
    return c.memo.chatRow(ri, c.today, shape);
}

ChatListPaneRow groupHeader(Context &c, const ThreadGroup &group, bool first)
{
    const ChatListPaneInputs &in = c.in;
    ChatListPaneRow row;
    row.key = QStringLiteral("thread-group-") + group.parentChatId;
    row.type = PaneRowType::groupHeader;
    std::optional<QString> stored;
    // An empty parent id skips both lookups, and the picture is set to none further down; the
    // title is then left to threadGroupTitle().
    if (!group.parentChatId.isEmpty()) {
        if (in.rowById)
            row.chat = in.rowById(group.parentChatId);
        if (in.parentTitleOf)
            stored = in.parentTitleOf(group.parentChatId);
    }
    row.text = threadGroupTitle(row.chat, stored);
    row.count = static_cast<int>(group.threads.size());
    row.first = first;
    // The group's picture follows the thread picture's rule at 20 px.
    ChatRowInputs ri{.chat = group.threads.first(), .now = c.now, .zone = c.zone};
    // Presenting a row needs a chat, so the group's first thread lends itself and only the picture
    // fields are taken from the result. The group must therefore hold at least one thread.
    ri.parentTitle = stored;
    ri.parentChat = row.chat;
    const ChatRowValues pic = presentChatRow(ri);
    row.row.groupPicture = group.parentChatId.isEmpty() ? GroupPicture::none : pic.groupPicture;
    row.row.groupPictureUrl = pic.groupPictureUrl;
    row.row.groupInitials = pic.groupInitials;
    row.row.groupColor = pic.groupColor;
    row.row.id = group.parentChatId;
    row.row.accessibleName = QStringLiteral("%1, веток: %2").arg(row.text).arg(row.count);
    return row;
}

ChatListPaneRow lineRow(PaneRowType type, const QString &key, const QString &text)
{
    ChatListPaneRow row;
    row.type = type;
    row.key = key;
    row.text = text;
    return row;
}

// An error comes first and hides any hits; without hits, a running search shows a busy line. With
// neither, not even the section title is added, which lets the build see that there are no message
// rows.
void appendMessages(Context &c, const QString &q, std::vector<ChatListPaneRowPtr> &rows)
{
    const ChatListPaneInputs &in = c.in;
    const auto push = [&c, &rows](ChatListPaneRow row) {
        rows.push_back(c.memo.keep(std::move(row)));
    };
    // Hits still held in the inputs are not listed once the query is empty.
    if (q.isEmpty())
        return;
    const QString title = QStringLiteral("Сообщения");
    if (in.messageSearchError) {
        push(lineRow(PaneRowType::sectionTitle, QStringLiteral("messages-title"), title));
        ChatListPaneRow notice = lineRow(PaneRowType::messagesNotice,
                                         QStringLiteral("messages-error"), *in.messageSearchError);
        notice.retry = static_cast<bool>(in.retrySearch);
        push(std::move(notice));
        return;
    }
    if (in.messageResults.isEmpty()) {
        if (in.searchingMessages) {
            push(lineRow(PaneRowType::sectionTitle, QStringLiteral("messages-title"), title));
            push(lineRow(PaneRowType::messagesBusy, QStringLiteral("messages-busy"),
                         QStringLiteral("Ищем в переписке…")));
        }
        return;
    }
    push(lineRow(PaneRowType::sectionTitle, QStringLiteral("messages-title"), title));
    for (const MessageSearchResult &hit : in.messageResults) {
        ChatListPaneRow row;
        row.type = PaneRowType::message;
        // One chat can have several hits, so the key needs both ids: keep() stores rows by key,
        // and two rows with the same key would replace each other.
        row.key = QStringLiteral("message-") + hit.chatId + QLatin1Char('/') + hit.messageId;
        const QString chatTitle = in.resultChatTitle ? in.resultChatTitle(hit.chatId)
                                                     : QStringLiteral("Чат");
        std::optional<QString> subtitle;
        if (hit.senderId && in.userName)
            subtitle = in.userName(*hit.senderId);
        row.text = searchResultHeader(chatTitle, subtitle);
        row.date = searchShortDate(hit.createdAt, c.zone);
        row.runs = snippetRuns(hit.snippet);
        row.tappable = static_cast<bool>(in.openResult);
        row.result = hit;
        row.row.accessibleName = QStringLiteral("%1, %2: %3").arg(row.text, row.date,
                                                                   hit.snippet.text);
        push(std::move(row));
    }
    // The key stays the same while the text changes, so the memo replaces the line in place.
    if (in.moreResults) {
        push(lineRow(PaneRowType::messagesMore, QStringLiteral("messages-more"),
                     in.searchingMessages ? QStringLiteral("Ищем ещё…")
                                          : QStringLiteral("Прокрутите, чтобы найти ещё")));
    }
}

} // namespace

ChatListPaneRowPtr ChatListPaneMemo::chatRow(const ChatRowInputs &in, const QDate &today,
                                             const ChatRowShape &shape)
{
    // Kept apart from the inputs because time alone can flip it: with a mute until 10:00, a build
    // at 10:05 makes a new row although the chat is the same.
    const bool mutedNow = in.chat->mutedAt(in.now);
    // Entries are keyed by chat id alone, so a chat should be asked for once per build; two shapes
    // of it would keep displacing each other.
    const auto found = m_rows.find(in.chat->id);
    if (found != m_rows.end()) {
        Entry &entry = found.value();
        // Marked before the comparison, so the entry survives the sweep whether its row is reused
        // or replaced.
        entry.used = true;
        if (entry.shape == shape && entry.today == today && entry.mutedNow == mutedNow
            && sameInputs(entry.inputs, in))
            return entry.row;
    }
    auto row = std::make_shared<ChatListPaneRow>();
    row->key = QStringLiteral("chat-row-") + in.chat->id;
    row->type = shape.type;
    row->chat = in.chat;
    row->row = presentChatRow(in);
    row->hasMenu = shape.hasMenu;
    row->swipe = shape.swipe;
    row->dropTarget = shape.dropTarget;
    // Made whole rather than default-made and assigned: a default entry's inputs would ask the
    // system for its time zone once per new chat.
    ChatListPaneRowPtr shown = row;
    // `row` is moved into the entry here, which is why `shown` was copied from it first.
    Entry entry{.inputs = in, .today = today, .mutedNow = mutedNow, .shape = shape,
                .row = std::move(row), .used = true};
    if (found != m_rows.end())
        found.value() = std::move(entry);
    else
        m_rows.insert(in.chat->id, std::move(entry));
    return shown;
}

const std::vector<WorkspaceUser> &ChatListPaneMemo::sortedPeople(
    const std::vector<WorkspaceUser> &contacts)
{
    // Comparing the whole list takes one pass and spares the sort when the contacts are equal. The
    // returned reference shows the new order after the next call with other contacts.
    if (!m_sortedOnce || contacts != m_contacts) {
        m_contacts = contacts;
        m_sorted = sortContactsAlphabetically(contacts);
        m_sortedOnce = true;
        ++m_sorts;
    }
    return m_sorted;
}

ChatListPaneRowPtr ChatListPaneMemo::personRow(const WorkspaceUser &person, Instant now,
                                               bool busy)
{
    // Presence text is worked out at most once a minute for an unchanged person: 125,000 ms and
    // 179,999 ms both give minute 2 and share a row, 180,000 ms gives 3 and makes a new one.
    const qint64 minute = now.millis() / 60'000;
    // A person not seen before gets an empty entry here, hence the test for a row below.
    PersonEntry &entry = m_people[person.id];
    entry.used = true;
    if (entry.row && entry.minute == minute && entry.busy == busy && entry.person == person)
        return entry.row;
    auto row = std::make_shared<ChatListPaneRow>();
    row->type = PaneRowType::contact;
    row->key = QStringLiteral("contact-") + person.id;
    row->person = person;
    row->user = UserRowView(person).row(now);
    row->busy = busy;
    row->row.accessibleName = row->user.title;
    row->row.accessibleDescription = row->user.presenceText;
    entry.person = person;
    entry.minute = minute;
    entry.busy = busy;
    entry.row = std::move(row);
    return entry.row;
}

// The row arrives fully built, so this saves no work on it; it keeps the old pointer when the
// content is equal, so an unchanged line stays the same object.
ChatListPaneRowPtr ChatListPaneMemo::keep(ChatListPaneRow row)
{
    LineEntry &entry = m_lines[row.key];
    entry.used = true;
    if (!entry.row || !(*entry.row == row))
        entry.row = std::make_shared<const ChatListPaneRow>(std::move(row));
    return entry.row;
}

namespace {

// Drops the entries no build used since the last sweep and marks the rest unused.
template<typename Entries>
void sweepEntries(Entries &entries)
{
    // erase() already returns the next entry, so the iterator is advanced only when the entry
    // stays.
    for (auto it = entries.begin(); it != entries.end();) {
        if (!it->used) {
            it = entries.erase(it);
        } else {
            it->used = false;
            ++it;
        }
    }
}

} // namespace

// Must run once, after the build has asked for all its rows; run midway, it would drop entries the
// build still needs. A chat that is absent from one build gets a new row when it returns.
void ChatListPaneMemo::sweep()
{
    sweepEntries(m_people);
    sweepEntries(m_rows);
    sweepEntries(m_lines);
}

ChatListPaneBuild buildChatListPane(const ChatListPaneInputs &in, Instant now,
                                    const QTimeZone &zone, ChatListPaneMemo &memo)
{
    ChatListPaneBuild out;
    out.now = now;
    // An unset or infinite width counts as narrow.
    out.wide = in.width && std::isfinite(*in.width);
    // A query of spaces alone becomes empty and counts as no search.
    const QString q = in.query.trimmed().toLower();
    out.searchActive = !q.isEmpty();
    // The day is taken in the pane's zone: 22:30 UTC is already tomorrow at UTC+3, and the time
    // labels depend on that.
    Context c{in, now, zone, now.toDateTime().toTimeZone(zone).date(), out.wide, memo};
    const auto matches = [&q](const ChatListItemPtr &item) {
        return q.isEmpty() || item->title.toLower().contains(q);
    };

    QList<ChatListItemPtr> chats;
    chats.reserve(in.chats.size());
    for (const ChatListItemPtr &chat : in.chats) {
        // A direct chat without messages is left out even when its title matches the query.
        if (chat->kind == ChatKind::direct && !chat->lastMessage)
            continue;
        if (matches(chat))
            chats.append(chat);
    }
    QList<ChatListItemPtr> threads;
    for (const ChatListItemPtr &thread : in.threads) {
        if (matches(thread))
            threads.append(thread);
    }
    const QList<ChatListItemPtr> merged = withThreads(chats, threads, in.moreChats && q.isEmpty());
    memo.expectChats(merged.size());
    const std::vector<WorkspaceUser> &people = memo.sortedPeople(in.contacts);
    const bool messagesPresent = !in.messageResults.isEmpty() || in.searchingMessages
                                 || in.messageSearchError.has_value();
    const bool showArchiveRow = !out.wide && in.openArchive && q.isEmpty();
    out.showArchiveFooter = out.wide && in.openArchive && q.isEmpty();

    std::vector<ChatListPaneRowPtr> &rows = out.rows;
    // An estimate only: group headers may go past it, and the vector then grows.
    rows.reserve(static_cast<std::size_t>(merged.size()) + people.size() + in.messageResults.size() + 4);
    if (in.setThreadsByGroup) {
        ChatListPaneRow toggle = lineRow(PaneRowType::orderToggle, QStringLiteral("threads-order"), {});
        // The toggle row carries the current order in `first`.
        toggle.first = in.threadsByGroup;
        rows.push_back(memo.keep(std::move(toggle)));
    }
    if (showArchiveRow) {
        rows.push_back(memo.keep(lineRow(PaneRowType::archive, QStringLiteral("archive-row"),
                                         in.archivedLabel.value_or(QString()))));
    }
    for (const ChatListItemPtr &item : merged) {
        if (item->kind == ChatKind::thread) {
            // With grouping on, threads are held back here and follow under their headers after
            // all the chats.
            if (!in.threadsByGroup)
                rows.push_back(threadRow(c, item, true));
        } else {
            rows.push_back(chatRow(c, item));
        }
    }
    if (in.threadsByGroup) {
        const QList<ThreadGroup> groups = threadsByGroup(merged);
        for (qsizetype g = 0; g < groups.size(); ++g) {
            rows.push_back(memo.keep(groupHeader(c, groups[g], g == 0)));
            for (const ChatListItemPtr &thread : groups[g].threads)
                rows.push_back(threadRow(c, thread, false));
        }
    }
    for (const WorkspaceUser &person : people)
        rows.push_back(memo.personRow(person, now, in.openingContactIds.contains(person.id)));
    // Any growth past this size means that appendMessages() had something to show.
    const std::size_t beforeMessages = rows.size();
    appendMessages(c, q, rows);
    // Sweeping does not depend on the status below: rows cleared from the result stay in the memo,
    // so the next build can reuse them.
    memo.sweep();

    PaneStateInputs state;
    // The order toggle is not counted, so a pane holding nothing else still counts as empty.
    state.anyRows = !merged.isEmpty() || !people.empty() || rows.size() > beforeMessages
                    || showArchiveRow;
    state.anyRowsBesidesArchive = !merged.isEmpty() || !people.empty();
    state.queryTyped = !q.isEmpty();
    state.chatsLoading = in.chatsLoading;
    state.contactsLoading = in.contactsLoading;
    state.contactsSearching = in.searchingContacts;
    state.messagesPresent = messagesPresent;
    state.contactsSearchError = in.contactSearchError;
    state.contactsError = in.directoryError;
    state.emptyTitle = in.emptyText;
    state.emptyHint = in.hint;
    out.status = paneStatus(state);
    // Any state other than the list replaces the rows, including the toggle and the archive row.
    if (out.status.state != PaneState::list)
        rows.clear();
    return out;
}

// Starts from the next local midnight and takes an earlier mute end if there is one. At 21:00,
// with mutes ending at 23:15 and at 08:00 tomorrow, the result is 23:15; the later one is found by
// a call after midnight.
Instant nextTimeChange(const ChatListPaneInputs &in, Instant now, const QTimeZone &zone)
{
    const QDateTime local = now.toDateTime().toTimeZone(zone);
    // Built from the next calendar date rather than by adding 24 hours, because a day on which the
    // clocks change is shorter or longer.
    const QDateTime midnight(local.date().addDays(1), QTime(0, 0), zone);
    Instant next = Instant::fromDateTime(midnight);
    for (const ChatListItemPtr &chat : in.chats) {
        // Mutes that have already ended are passed over, so they cannot pull the result back to a
        // past instant.
        if (chat->muted && chat->muteUntil && now < *chat->muteUntil && *chat->muteUntil < next)
            next = *chat->muteUntil;
    }
    return next;
}

} // namespace quillora
