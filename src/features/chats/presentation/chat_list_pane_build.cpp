#include "features/chats/presentation/chat_list_pane_build.h"

#include "features/users/domain/contact_order.h"

#include <QDateTime>

#include <cmath>

namespace quillora {

namespace {

bool sameInputs(const ChatRowInputs &a, const ChatRowInputs &b)
{
    return a.chat == b.chat && a.dense == b.dense && a.peer == b.peer
           && a.senderName == b.senderName && a.outgoingStatus == b.outgoingStatus
           && a.gazeboActivity == b.gazeboActivity && a.selected == b.selected
           && a.parentTitle == b.parentTitle && a.parentChat == b.parentChat
           && a.saysGroup == b.saysGroup && a.zone == b.zone;
}

struct Context {
    const ChatListPaneInputs &in;
    Instant now;
    const QTimeZone &zone;
    QDate today;
    bool wide = true;
    ChatListPaneMemo &memo;
};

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

ChatListPaneRow chatRow(Context &c, const ChatListItemPtr &chat)
{
    const ChatListPaneInputs &in = c.in;
    ChatRowInputs ri;
    ri.chat = chat;
    ri.now = c.now;
    ri.zone = c.zone;
    ri.dense = c.wide;
    if (chat->kind == ChatKind::direct) {
        const auto peer = in.colleagues.constFind(chat->id);
        if (peer != in.colleagues.constEnd())
            ri.peer = *peer;
    }
    ri.senderName = senderNameOf(in, *chat);
    if (in.outgoingStatus)
        ri.outgoingStatus = in.outgoingStatus(*chat);
    if (!ri.outgoingStatus && chat->lastMessage && in.ownUserId
        && chat->lastMessage->senderId == *in.ownUserId)
        ri.outgoingStatus = ChatListOutgoingStatus::sent;
    if (chat->gazebo && in.gazeboActivity)
        ri.gazeboActivity = in.gazeboActivity(chat->gazebo->id);
    ri.selected = in.selectedChatId == chat->id;

    ChatListPaneRow row;
    row.key = QStringLiteral("chat-row-") + chat->id;
    row.type = PaneRowType::chat;
    row.chat = chat;
    row.row = c.memo.rowValues(ri, c.today);
    const bool direct = chat->kind == ChatKind::direct;
    row.hasMenu = in.pin || in.mute || in.archive || (in.leave && !direct) || (in.remove && direct);
    row.swipe = static_cast<bool>(in.mute);
    row.dropTarget = static_cast<bool>(in.messageDropped);
    return row;
}

ChatListPaneRow threadRow(Context &c, const ChatListItemPtr &thread, bool saysGroup)
{
    const ChatListPaneInputs &in = c.in;
    ChatRowInputs ri;
    ri.chat = thread;
    ri.now = c.now;
    ri.zone = c.zone;
    ri.dense = c.wide;
    ri.senderName = senderNameOf(in, *thread);
    ri.selected = in.selectedChatId == thread->id;
    if (const std::optional<QString> parent = thread->parentChatId()) {
        if (in.parentTitleOf)
            ri.parentTitle = in.parentTitleOf(*parent);
        if (in.rowById)
            ri.parentChat = in.rowById(*parent);
    }
    ri.saysGroup = saysGroup;

    ChatListPaneRow row;
    row.key = QStringLiteral("chat-row-") + thread->id;
    row.type = PaneRowType::thread;
    row.chat = thread;
    row.row = c.memo.rowValues(ri, c.today);
    return row;
}

ChatListPaneRow groupHeader(Context &c, const ThreadGroup &group, bool first)
{
    const ChatListPaneInputs &in = c.in;
    ChatListPaneRow row;
    row.key = QStringLiteral("thread-group-") + group.parentChatId;
    row.type = PaneRowType::groupHeader;
    std::optional<QString> stored;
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
    ChatRowInputs ri;
    ri.chat = group.threads.first();
    ri.now = c.now;
    ri.zone = c.zone;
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

void appendMessages(Context &c, const QString &q, std::vector<ChatListPaneRow> &rows)
{
    const ChatListPaneInputs &in = c.in;
    if (q.isEmpty())
        return;
    const QString title = QStringLiteral("Сообщения");
    if (in.messageSearchError) {
        rows.push_back(lineRow(PaneRowType::sectionTitle, QStringLiteral("messages-title"), title));
        ChatListPaneRow notice = lineRow(PaneRowType::messagesNotice,
                                         QStringLiteral("messages-error"), *in.messageSearchError);
        notice.retry = static_cast<bool>(in.retrySearch);
        rows.push_back(std::move(notice));
        return;
    }
    if (in.messageResults.isEmpty()) {
        if (in.searchingMessages) {
            rows.push_back(lineRow(PaneRowType::sectionTitle, QStringLiteral("messages-title"), title));
            rows.push_back(lineRow(PaneRowType::messagesBusy, QStringLiteral("messages-busy"),
                                   QStringLiteral("Ищем в переписке…")));
        }
        return;
    }
    rows.push_back(lineRow(PaneRowType::sectionTitle, QStringLiteral("messages-title"), title));
    for (const MessageSearchResult &hit : in.messageResults) {
        ChatListPaneRow row;
        row.type = PaneRowType::message;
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
        rows.push_back(std::move(row));
    }
    if (in.moreResults) {
        rows.push_back(lineRow(PaneRowType::messagesMore, QStringLiteral("messages-more"),
                               in.searchingMessages ? QStringLiteral("Ищем ещё…")
                                                    : QStringLiteral("Прокрутите, чтобы найти ещё")));
    }
}

} // namespace

const ChatRowValues &ChatListPaneMemo::rowValues(const ChatRowInputs &in, const QDate &today)
{
    const bool mutedNow = in.chat->mutedAt(in.now);
    Entry &entry = m_rows[in.chat->id];
    entry.used = true;
    if (!entry.inputs.chat || !sameInputs(entry.inputs, in) || entry.today != today
        || entry.mutedNow != mutedNow) {
        entry.inputs = in;
        entry.today = today;
        entry.mutedNow = mutedNow;
        entry.values = presentChatRow(in);
    }
    return entry.values;
}

const std::vector<WorkspaceUser> &ChatListPaneMemo::sortedPeople(
    const std::vector<WorkspaceUser> &contacts)
{
    if (!m_sortedOnce || contacts != m_contacts) {
        m_contacts = contacts;
        m_sorted = sortContactsAlphabetically(contacts);
        m_sortedOnce = true;
        ++m_sorts;
    }
    return m_sorted;
}

const UserRow &ChatListPaneMemo::personRow(const WorkspaceUser &person, Instant now)
{
    const qint64 minute = now.millis() / 60'000;
    PersonEntry &entry = m_people[person.id];
    entry.used = true;
    if (entry.row.userId.isEmpty() || entry.minute != minute || !(entry.person == person)) {
        entry.person = person;
        entry.minute = minute;
        entry.row = UserRowView(person).row(now);
    }
    return entry.row;
}

void ChatListPaneMemo::sweep()
{
    for (auto it = m_people.begin(); it != m_people.end();) {
        if (!it->used) {
            it = m_people.erase(it);
        } else {
            it->used = false;
            ++it;
        }
    }
    for (auto it = m_rows.begin(); it != m_rows.end();) {
        if (!it->used) {
            it = m_rows.erase(it);
        } else {
            it->used = false;
            ++it;
        }
    }
}

ChatListPaneBuild buildChatListPane(const ChatListPaneInputs &in, Instant now,
                                    const QTimeZone &zone, ChatListPaneMemo &memo)
{
    ChatListPaneBuild out;
    out.now = now;
    out.wide = in.width && std::isfinite(*in.width);
    const QString q = in.query.trimmed().toLower();
    out.searchActive = !q.isEmpty();
    Context c{in, now, zone, now.toDateTime().toTimeZone(zone).date(), out.wide, memo};
    const auto matches = [&q](const ChatListItemPtr &item) {
        return q.isEmpty() || item->title.toLower().contains(q);
    };

    QList<ChatListItemPtr> chats;
    chats.reserve(in.chats.size());
    for (const ChatListItemPtr &chat : in.chats) {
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
    const std::vector<WorkspaceUser> &people = memo.sortedPeople(in.contacts);
    const bool messagesPresent = !in.messageResults.isEmpty() || in.searchingMessages
                                 || in.messageSearchError.has_value();
    const bool showArchiveRow = !out.wide && in.openArchive && q.isEmpty();
    out.showArchiveFooter = out.wide && in.openArchive && q.isEmpty();

    std::vector<ChatListPaneRow> &rows = out.rows;
    rows.reserve(static_cast<std::size_t>(merged.size()) + people.size() + in.messageResults.size() + 4);
    if (in.setThreadsByGroup) {
        ChatListPaneRow toggle = lineRow(PaneRowType::orderToggle, QStringLiteral("threads-order"), {});
        toggle.first = in.threadsByGroup;
        rows.push_back(std::move(toggle));
    }
    if (showArchiveRow) {
        ChatListPaneRow archive = lineRow(PaneRowType::archive, QStringLiteral("archive-row"),
                                          in.archivedLabel.value_or(QString()));
        rows.push_back(std::move(archive));
    }
    for (const ChatListItemPtr &item : merged) {
        if (item->kind == ChatKind::thread) {
            if (!in.threadsByGroup)
                rows.push_back(threadRow(c, item, true));
        } else {
            rows.push_back(chatRow(c, item));
        }
    }
    if (in.threadsByGroup) {
        const QList<ThreadGroup> groups = threadsByGroup(merged);
        for (qsizetype g = 0; g < groups.size(); ++g) {
            rows.push_back(groupHeader(c, groups[g], g == 0));
            for (const ChatListItemPtr &thread : groups[g].threads)
                rows.push_back(threadRow(c, thread, false));
        }
    }
    for (const WorkspaceUser &person : people) {
        ChatListPaneRow row;
        row.type = PaneRowType::contact;
        row.key = QStringLiteral("contact-") + person.id;
        row.person = person;
        row.user = memo.personRow(person, now);
        row.busy = in.openingContactIds.contains(person.id);
        row.row.accessibleName = row.user.title;
        row.row.accessibleDescription = row.user.presenceText;
        rows.push_back(std::move(row));
    }
    const std::size_t beforeMessages = rows.size();
    appendMessages(c, q, rows);
    memo.sweep();

    PaneStateInputs state;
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
    if (out.status.state != PaneState::list)
        rows.clear();
    return out;
}

Instant nextTimeChange(const ChatListPaneInputs &in, Instant now, const QTimeZone &zone)
{
    const QDateTime local = now.toDateTime().toTimeZone(zone);
    const QDateTime midnight(local.date().addDays(1), QTime(0, 0), zone);
    Instant next = Instant::fromDateTime(midnight);
    for (const ChatListItemPtr &chat : in.chats) {
        if (chat->muted && chat->muteUntil && now < *chat->muteUntil && *chat->muteUntil < next)
            next = *chat->muteUntil;
    }
    return next;
}

} // namespace quillora
