/*
 * Turns each new list from the store into row inserts, removals and moves, then into dataChanged
 * signals for the roles that differ. follow() is the entry point: it picks the simplest path that
 * fits the change and brings m_rows into the store's order by chat id, so ids must be distinct
 * within the list. Only then does adoptVersions() swap in the new chat versions, because it pairs
 * rows with the store's list by index. Values are worked out on request in valueOf(), which
 * changedRoles() also uses to compare two versions.
 */
#include "features/chats/presentation/chat_list_model.h"

#include "core/time/clock.h"
#include "features/chats/domain/chat_preview.h"
#include "features/chats/domain/chat_row_view.h"

#include <QColor>

#include <algorithm>
#include <vector>

namespace quillora {

namespace {

// Two versions of one chat match by id; the pointer test answers first for a version that did not
// change.
bool sameChat(const ChatListItemPtr &a, const ChatListItemPtr &b)
{
    return a == b || a->id == b->id;
}

// Which of `positions` (distinct) form a longest increasing subsequence; those rows keep their
// place and every other row moves.
std::vector<bool> longestIncreasing(const std::vector<qsizetype> &positions)
{
    // Runs in O(n log n): each position either extends the longest run so far or lowers the tail
    // of a shorter one. For {2, 0, 1, 3}, 0 replaces 2, then 1 and 3 extend it, so indexes 1, 2
    // and 3 are kept and index 0 has to move.
    const std::size_t n = positions.size();
    std::vector<std::size_t> tails;     // index of the smallest tail of each length
    std::vector<std::ptrdiff_t> parent(n, -1);
    for (std::size_t i = 0; i < n; ++i) {
        const auto at = std::lower_bound(tails.begin(), tails.end(), positions[i],
                                         [&](std::size_t index, qsizetype value) {
                                             return positions[index] < value;
                                         });
        // The link to the run one shorter is stored now, because later positions may overwrite
        // that tail.
        if (at != tails.begin())
            parent[i] = static_cast<std::ptrdiff_t>(*(at - 1));
        if (at == tails.end())
            tails.push_back(i);
        else
            *at = i;
    }
    std::vector<bool> kept(n, false);
    // `tails` may mix indexes of different runs, so only the parent links, followed back from the
    // last tail, give one real run.
    std::ptrdiff_t index = tails.empty() ? -1 : static_cast<std::ptrdiff_t>(tails.back());
    while (index >= 0) {
        kept[static_cast<std::size_t>(index)] = true;
        index = parent[static_cast<std::size_t>(index)];
    }
    return kept;
}

} // namespace

ChatListModel::ChatListModel(ChatListStore &store, Clock &clock, QObject *parent)
    : QAbstractListModel(parent), m_store(&store), m_clock(clock)
{
    // Taken without insert signals, since no view can be attached during construction. The clock
    // is held by plain reference and must outlive the model.
    m_rows = store.items();
    connect(&store, &ChatListStore::changed, this, &ChatListModel::follow);
}

int ChatListModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent is itself a row, and rows of a flat list have no children.
    return parent.isValid() ? 0 : count();
}

QHash<int, QByteArray> ChatListModel::roleNames() const
{
    return {
        {IdRole, "chatId"},
        {KindRole, "kind"},
        {TitleRole, "title"},
        {PinnedRole, "pinned"},
        {MutedRole, "muted"},
        {ArchivedRole, "archived"},
        {UnreadCountRole, "unreadCount"},
        {MentionCountRole, "mentionCount"},
        {LastActivityAtRole, "lastActivityAt"},
        {TimeLabelRole, "timeLabel"},
        {PreviewRole, "preview"},
        {HasLastMessageRole, "hasLastMessage"},
        {SenderIdRole, "senderId"},
        {SenderNameRole, "senderName"},
        {ReceiptRole, "receipt"},
        {InitialsRole, "initials"},
        {AvatarColorRole, "avatarColor"},
        {AvatarUrlRole, "avatarUrl"},
        {HasDraftRole, "hasDraft"},
        {DraftTextRole, "draftText"},
        {ExternalRole, "external"},
        {HostWorkspaceNameRole, "hostWorkspaceName"},
        {AccessTypeRole, "accessType"},
        {HasGazeboRole, "hasGazebo"},
        {AccessibleNameRole, "accessibleName"},
    };
}

QVariant ChatListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= count())
        return {};
    // The display role is answered with the title, so a plain view that knows none of the custom
    // roles still has text.
    return valueOf(*m_rows.at(index.row()), role == Qt::DisplayRole ? TitleRole : role);
}

QVariant ChatListModel::valueOf(const ChatListItem &chat, int role) const
{
    const auto &last = chat.lastMessage;
    switch (role) {
    case IdRole:
        return chat.id;
    case KindRole:
        return toName(chat.kind);
    case TitleRole:
        return chat.title;
    case PinnedRole:
        return chat.pinned;
    case MutedRole:
        // Depends on the clock as well as on the chat, so it can change without a new version;
        // refreshTimes() tells views about that.
        return chat.mutedAt(m_clock.now());
    case ArchivedRole:
        return chat.archived;
    case UnreadCountRole:
        return chat.unreadCount;
    case MentionCountRole:
        return chat.mentionCount;
    case LastActivityAtRole:
        return chat.lastActivityAt.toDateTime();
    case TimeLabelRole:
        return ChatRowView(chat).timeLabel(m_clock.now());
    case PreviewRole:
        return previewOf(chat).value_or(QString());
    case HasLastMessageRole:
        return last.has_value();
    case SenderIdRole:
        return last ? last->senderId : QString();
    case SenderNameRole:
        return last ? last->senderName.value_or(QString()) : QString();
    case ReceiptRole:
        return last && last->receipt ? toName(*last->receipt) : QString();
    case InitialsRole:
        return ChatRowView(chat).initials();
    case AvatarColorRole:
        return QColor::fromRgba(ChatRowView(chat).avatarColor());
    case AvatarUrlRole:
        return chat.avatarUrl.value_or(QString());
    case HasDraftRole:
        return chat.draft.has_value();
    case DraftTextRole:
        return chat.draft ? chat.draft->text : QString();
    case ExternalRole:
        return chat.external();
    case HostWorkspaceNameRole:
        return chat.hostWorkspaceName().value_or(QString());
    case AccessTypeRole:
        return chat.accessType.value_or(QString());
    case HasGazeboRole:
        return chat.gazebo.has_value();
    case AccessibleNameRole:
        return ChatRowView(chat).accessibleName();
    default:
        return {};
    }
}

QList<int> ChatListModel::changedRoles(const ChatListItem &before, const ChatListItem &after) const
{
    // Compared field by field: the derived texts (time label, preview, initials) are worked out
    // only where their source changed.
    QList<int> roles;
    const auto note = [&](bool differs, std::initializer_list<int> changed) {
        if (differs) {
            for (int role : changed)
                roles.append(role);
        }
    };
    // The avatar colour is reported along with the id, its only trigger here.
    note(before.id != after.id, {IdRole, AvatarColorRole});
    note(before.kind != after.kind, {KindRole});
    note(before.title != after.title, {TitleRole});
    note(before.pinned != after.pinned, {PinnedRole});
    // Both versions are judged at one instant, so only the effective state counts: moving a mute's
    // end from one future time to another reports nothing.
    const Instant now = m_clock.now();
    note(before.mutedAt(now) != after.mutedAt(now), {MutedRole});
    note(before.archived != after.archived, {ArchivedRole});
    note(before.unreadCount != after.unreadCount, {UnreadCountRole});
    note(before.mentionCount != after.mentionCount, {MentionCountRole});
    // The label is not worked out here: reading the local time zone costs more than a view
    // reading a label that did not change.
    note(before.lastActivityAt != after.lastActivityAt, {LastActivityAtRole, TimeLabelRole});
    // A differing last message need not change each of these values, so they are compared one by
    // one: a new text from the same sender leaves the sender roles out.
    if (before.lastMessage != after.lastMessage) {
        for (int role : {PreviewRole, HasLastMessageRole, SenderIdRole, SenderNameRole,
                         ReceiptRole})
            note(valueOf(before, role) != valueOf(after, role), {role});
    }
    if (before.title != after.title)
        note(valueOf(before, InitialsRole) != valueOf(after, InitialsRole), {InitialsRole});
    note(before.avatarUrl != after.avatarUrl, {AvatarUrlRole});
    note(before.draft.has_value() != after.draft.has_value(), {HasDraftRole});
    // Read through valueOf(), an absent draft and an empty one compare equal; HasDraftRole above
    // tells them apart.
    note(valueOf(before, DraftTextRole) != valueOf(after, DraftTextRole), {DraftTextRole});
    note(before.external() != after.external(), {ExternalRole});
    note(before.hostWorkspaceName() != after.hostWorkspaceName(), {HostWorkspaceNameRole});
    note(before.accessType != after.accessType, {AccessTypeRole});
    note(before.gazebo.has_value() != after.gazebo.has_value(), {HasGazeboRole});
    if (before.title != after.title || before.unreadCount != after.unreadCount
        || before.lastMessage != after.lastMessage)
        note(valueOf(before, AccessibleNameRole) != valueOf(after, AccessibleNameRole),
             {AccessibleNameRole});
    // Ascending order makes the result independent of the order of the checks above.
    std::sort(roles.begin(), roles.end());
    return roles;
}

ChatListItemPtr ChatListModel::chatAt(int row) const
{
    return row >= 0 && row < count() ? m_rows.at(row) : nullptr;
}

QString ChatListModel::chatIdAt(int row) const
{
    const ChatListItemPtr chat = chatAt(row);
    return chat ? chat->id : QString();
}

int ChatListModel::rowOf(const QString &chatId) const
{
    return static_cast<int>(indexOf(chatId));
}

// A linear scan over the rows as they stand now, so reorder() gets correct places even between its
// own moves.
qsizetype ChatListModel::indexOf(const QString &chatId) const
{
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        if (m_rows.at(i)->id == chatId)
            return i;
    }
    return -1;
}

void ChatListModel::refreshTimes()
{
    // Without rows, count() - 1 would be -1 and the signal would carry invalid indexes.
    if (m_rows.isEmpty())
        return;
    // One signal spans all rows, because nothing here records which labels or mutes have changed
    // since they were last read.
    emit dataChanged(index(0), index(count() - 1), {TimeLabelRole, MutedRole});
}

// --- following the store

void ChatListModel::follow()
{
    // The guarded pointer reads null once the store is destroyed; the rows then stay as they were.
    if (!m_store)
        return;
    const QList<ChatListItemPtr> &next = m_store->items();
    const qsizetype before = m_rows.size();
    // Filling an empty list and emptying a full one are each a single range signal. Anything else
    // is first tried as one row move and goes to reorder() only when that does not fit.
    if (m_rows.isEmpty()) {
        insertAll(next);
    } else if (next.isEmpty()) {
        beginRemoveRows(QModelIndex(), 0, count() - 1);
        m_rows.clear();
        endRemoveRows();
    } else if (!moveSingle(next)) {
        reorder(next);
    }
    // Needed after each path: the steps above settle places by id and can leave old versions in
    // the rows.
    adoptVersions(next);
    // Sizes are compared, so one chat replaced by another in the same change does not report a new
    // count.
    if (m_rows.size() != before)
        emit countChanged();
}

void ChatListModel::insertAll(const QList<ChatListItemPtr> &next)
{
    if (next.isEmpty())
        return;
    beginInsertRows(QModelIndex(), 0, static_cast<int>(next.size()) - 1);
    m_rows = next;
    endInsertRows();
}

// The common change: the same chats, one of them in another place (a new message lifts a chat
// to the top, unpinning lets it sink). True when that was all, or nothing moved.
bool ChatListModel::moveSingle(const QList<ChatListItemPtr> &next)
{
    const qsizetype n = m_rows.size();
    // Another size means chats came or went, which a move cannot express.
    if (next.size() != n)
        return false;
    // Trims the common head and tail, leaving the window from low to high in which the orders
    // differ. For rows A B C D and a new order A D B C, low is 1 and high is 3.
    qsizetype low = 0;
    while (low < n && sameChat(m_rows.at(low), next.at(low)))
        ++low;
    if (low == n)
        return true;
    qsizetype high = n - 1;
    while (high > low && sameChat(m_rows.at(high), next.at(high)))
        --high;
    const auto shifted = [&](qsizetype from, qsizetype to, qsizetype length) {
        for (qsizetype i = 0; i < length; ++i) {
            if (!sameChat(m_rows.at(from + i), next.at(to + i)))
                return false;
        }
        return true;
    };
    // The window holds length + 1 rows: one that travels across it and `length` others that each
    // shift by one place.
    const qsizetype length = high - low;
    if (sameChat(m_rows.at(low), next.at(high)) && shifted(low + 1, low, length)) {
        moveRow(low, high);
        return true;
    }
    // The upward case. In the example D at 3 is wanted at 1, while B and C each shift down by one,
    // so moveRow(3, 1) completes the order.
    if (sameChat(m_rows.at(high), next.at(low)) && shifted(low, low + 1, length)) {
        moveRow(high, low);
        return true;
    }
    // No row has been touched on this path, so reorder() starts from the rows as they were.
    return false;
}

void ChatListModel::reorder(const QList<ChatListItemPtr> &next)
{
    QHash<QString, qsizetype> target;
    target.reserve(next.size());
    for (qsizetype i = 0; i < next.size(); ++i)
        target.insert(next.at(i)->id, i);
    // Must come before the positions are read: value() gives 0 for an id it does not know, so a
    // gone chat would pass for the first row.
    removeMissing(target);

    // Rows along a longest run already in the new order stay; the others move next to the row
    // they follow in the new order, in that order, and new chats are inserted the same way.
    std::vector<qsizetype> positions;
    positions.reserve(static_cast<std::size_t>(m_rows.size()));
    for (const ChatListItemPtr &row : std::as_const(m_rows))
        positions.push_back(target.value(row->id));
    const std::vector<bool> kept = longestIncreasing(positions);
    // Ids are collected rather than indexes, because indexes shift with each move and insert
    // below.
    QSet<QString> stable;
    QSet<QString> shown;
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        shown.insert(m_rows.at(i)->id);
        if (kept[static_cast<std::size_t>(i)])
            stable.insert(m_rows.at(i)->id);
    }

    // Goes down the new order. After each step the chats handled so far stand in the right
    // relative order, possibly with rows still waiting to move between them.
    for (qsizetype t = 0; t < next.size(); ++t) {
        const QString &id = next.at(t)->id;
        if (stable.contains(id))
            continue;
        // The predecessor was placed in an earlier step or is stable, so indexOf() finds it.
        const qsizetype destination = t == 0 ? 0 : indexOf(next.at(t - 1)->id) + 1;
        if (!shown.contains(id)) {
            // Neighbouring new chats go in as one insert. `last` is the end of that run, and the
            // loop continues behind it.
            qsizetype last = t;
            while (last + 1 < next.size() && !shown.contains(next.at(last + 1)->id))
                ++last;
            beginInsertRows(QModelIndex(), static_cast<int>(destination),
                            static_cast<int>(destination + last - t));
            for (qsizetype k = t; k <= last; ++k) {
                m_rows.insert(destination + k - t, next.at(k));
                shown.insert(next.at(k)->id);
            }
            endInsertRows();
            t = last;
            continue;
        }
        const qsizetype from = indexOf(id);
        // `destination` is counted with the row still in its old place, and taking the row out
        // from above shifts it up by one. With rows A B C and new order C B A, B at 1 has
        // destination 3 and so ends at index 2.
        if (from != destination)
            moveRow(from, from < destination ? destination - 1 : destination);
    }
    // adoptVersions() indexes the new list by row and relies on this equality.
    Q_ASSERT(m_rows.size() == next.size());
}

void ChatListModel::removeMissing(const QHash<QString, qsizetype> &target)
{
    // Works from the bottom up, so a removal does not shift rows still to be visited, and joins
    // adjacent gone rows into one range. For A x y B with x and y gone, rows 1 to 2 leave in one
    // signal and the scan goes on at 0.
    for (qsizetype last = m_rows.size() - 1; last >= 0;) {
        if (target.contains(m_rows.at(last)->id)) {
            --last;
            continue;
        }
        qsizetype first = last;
        while (first > 0 && !target.contains(m_rows.at(first - 1)->id))
            --first;
        beginRemoveRows(QModelIndex(), static_cast<int>(first), static_cast<int>(last));
        m_rows.remove(first, last - first + 1);
        endRemoveRows();
        last = first - 1;
    }
}

// Moves one row so that it ends at index `to`.
void ChatListModel::moveRow(qsizetype from, qsizetype to)
{
    if (from == to)
        return;
    // beginMoveRows() wants the row to land before, counted prior to the move, while QList::move()
    // takes the final index. Moving row 0 to index 2 therefore passes 3; moving up needs no
    // correction.
    const int destination = static_cast<int>(to > from ? to + 1 : to);
    beginMoveRows(QModelIndex(), static_cast<int>(from), static_cast<int>(from), QModelIndex(),
                  destination);
    m_rows.move(from, to);
    endMoveRows();
}

// The rows are in the new order; a row whose chat changed takes its new version and tells the
// roles that changed.
void ChatListModel::adoptVersions(const QList<ChatListItemPtr> &next)
{
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        if (m_rows.at(i) == next.at(i))
            continue;
        // The new version is in place before the signal goes out, so a view that reads data() in
        // response gets the new values.
        const ChatListItemPtr before = std::exchange(m_rows[i], next.at(i));
        const QList<int> roles = changedRoles(*before, *next.at(i));
        // A version can differ in something no role shows; it is then taken over silently.
        if (!roles.isEmpty())
            emit dataChanged(index(static_cast<int>(i)), index(static_cast<int>(i)), roles);
    }
}

} // namespace quillora

#include "moc_chat_list_model.cpp"
