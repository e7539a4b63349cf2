/*
 * Shows a store's messages as list rows, newest first, and passes changes on as narrow row
 * signals. `m_order` keeps the entries ascending and `m_shown` keeps the version of each message
 * that the rows show; both must be updated together. A batch of touched ids reaches follow, which
 * sorts them into removals, moves, inserts and content changes and applies them in that order.
 * Most roles are read from the shown copies, while receipts, ownership and the order of reactions
 * also ask the store.
 */
#include "features/messages/presentation/timeline_model.h"

#include "features/messages/data/timeline_store.h"
#include "features/messages/domain/reaction_catalogue.h"

#include <QVariantList>
#include <QVariantMap>

#include <algorithm>

namespace quillora {

namespace {

QVariant optionalText(const std::optional<QString> &text)
{
    return text ? QVariant(*text) : QVariant();
}

QVariant replyOf(const Message &message)
{
    if (!message.replyTo)
        return {};
    const MessageReply &reply = *message.replyTo;
    return QVariantMap{{QStringLiteral("messageId"), reply.messageId},
                       {QStringLiteral("senderName"), optionalText(reply.senderName)},
                       {QStringLiteral("contentType"), optionalText(reply.contentType)},
                       {QStringLiteral("preview"), optionalText(reply.preview)}};
}

QVariant forwardOf(const Message &message)
{
    if (!message.forward)
        return {};
    return QVariantMap{{QStringLiteral("mode"), toName(message.forward->mode)},
                       {QStringLiteral("originalSenderName"),
                        optionalText(message.forward->originalSenderName)}};
}

QVariant threadOf(const Message &message)
{
    if (!message.thread)
        return {};
    const MessageThread &thread = *message.thread;
    return QVariantMap{
        {QStringLiteral("id"), thread.id},
        {QStringLiteral("title"), thread.title},
        {QStringLiteral("replyCount"), thread.replyCount},
        {QStringLiteral("lastReplyAt"),
         thread.lastReplyAt ? QVariant(thread.lastReplyAt->toDateTime()) : QVariant()},
        {QStringLiteral("lastAuthors"), thread.lastAuthors},
        {QStringLiteral("archived"), thread.archived}};
}

QVariant reactionsOf(const Message &message, const QStringList &catalogue)
{
    QVariantList list;
    // No reactions give an empty list rather than an invalid value as in the helpers above, so a
    // reader can iterate over the result either way.
    if (!message.reactions)
        return list;
    for (const auto &[emoji, count] : message.reactions->ordered(catalogue)) {
        list.append(QVariantMap{{QStringLiteral("emoji"), emoji},
                                {QStringLiteral("count"), count},
                                {QStringLiteral("mine"),
                                 message.reactions->currentUserReaction == emoji}});
    }
    return list;
}

std::optional<QString> senderNameOf(const Message &message)
{
    return message.sender ? std::optional<QString>(message.sender->displayName) : std::nullopt;
}

} // namespace

TimelineModel::TimelineModel(TimelineStore &store, QObject *parent)
    : QAbstractListModel(parent), m_store(&store)
{
    // The initial rows need no insert signals, as no view can be connected while the constructor
    // runs.
    const QList<Message> &held = store.messages();
    for (const Message &message : held) {
        m_order.insert(TimelineOrderKey::of(message), message.id);
        m_shown.insert(message.id, message);
    }
    connect(&store, &TimelineStore::messagesTouched, this, &TimelineModel::follow);
    // Receipts are computed from the store at read time, not kept in the shown copies, so every
    // row has to be read again for this role.
    connect(&store, &TimelineStore::receiptsChanged, this,
            [this] { changeAllRows({ReceiptRole}); });
    connect(&store.reactionCatalogue(), &ReactionCatalogue::changed, this,
            [this] { changeAllRows({ReactionsRole}); });
}

int TimelineModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent is a row, and rows of a flat list have no children.
    return parent.isValid() ? 0 : count();
}

const Message *TimelineModel::messageAt(int row) const
{
    if (row < 0 || row >= count())
        return nullptr;
    // Rows run against the stored order: with 5 messages, row 0 is index 4 and row 4 is index 0.
    const auto found = m_shown.constFind(m_order.at(static_cast<std::size_t>(count() - 1 - row)).id);
    return found == m_shown.cend() ? nullptr : &found.value();
}

QString TimelineModel::idAt(int row) const
{
    const Message *message = messageAt(row);
    return message ? message->id : QString();
}

int TimelineModel::rowOf(const QString &id) const
{
    const std::size_t index = indexOf(id);
    return index < m_order.size() ? rowOfIndex(index) : -1;
}

// Returns the size of `m_order` for "not found", so callers must compare before using the result.
// The search key comes from the shown copy, not from the store, because the entries are still
// sorted by the shown version until a move is applied.
std::size_t TimelineModel::indexOf(const QString &id) const
{
    const auto found = m_shown.constFind(id);
    if (found == m_shown.cend())
        return m_order.size();
    return m_order.indexOf(TimelineOrderKey::of(found.value()), id);
}

QVariant TimelineModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Message *message = messageAt(index.row());
    if (!message)
        return {};
    switch (role) {
    case IdRole:
    case Qt::DisplayRole:
        return message->id;
    case SequenceRole:
        return message->sequence ? QVariant(*message->sequence) : QVariant();
    case SenderIdRole:
        return message->senderId;
    case SenderNameRole:
        return optionalText(senderNameOf(*message));
    case ContentTypeRole:
        return message->content.type;
    case TextRole:
        return message->content.display();
    case CreatedAtRole:
        return message->createdAt.toDateTime();
    case EditedRole:
        return message->editedAt.has_value();
    case DeletedRole:
        return message->isDeleted();
    case DeliveryRole:
        return toName(message->delivery);
    case RevisionRole:
        return message->revision;
    case ReactionsRole:
        // The pointer to the store turns null when the store is destroyed. The rows then stay
        // readable from the shown copies, and the roles that need the store fall back to plain
        // values.
        return reactionsOf(*message,
                           m_store ? m_store->reactionCatalogue().emojis() : QStringList());
    case ReplyRole:
        return replyOf(*message);
    case ForwardRole:
        return forwardOf(*message);
    case ThreadRole:
        return threadOf(*message);
    case MineRole:
        return m_store && m_store->isMine(*message);
    case ReceiptRole:
        return toName(m_store ? m_store->receiptOf(*message) : MessageReceipt::None);
    default:
        return {};
    }
}

QHash<int, QByteArray> TimelineModel::roleNames() const
{
    return {{IdRole, "messageId"},         {SequenceRole, "sequence"},
            {SenderIdRole, "senderId"},    {SenderNameRole, "senderName"},
            {ContentTypeRole, "contentType"}, {TextRole, "text"},
            {CreatedAtRole, "createdAt"},  {EditedRole, "edited"},
            {DeletedRole, "deleted"},      {DeliveryRole, "delivery"},
            {RevisionRole, "revision"},    {ReactionsRole, "reactions"},
            {ReplyRole, "replyTo"},        {ForwardRole, "forward"},
            {ThreadRole, "thread"},        {MineRole, "mine"},
            {ReceiptRole, "receipt"}};
}

// Roles computed from several members are listed with each member they depend on. A role that gets
// a new source in data() needs a matching entry here, or views keep the old value.
QList<int> TimelineModel::changedRoles(const Message &before, const Message &after)
{
    QList<int> roles;
    if (before.sequence != after.sequence)
        roles << SequenceRole << ReceiptRole;
    if (before.senderId != after.senderId)
        roles << SenderIdRole << MineRole << ReceiptRole;
    if (senderNameOf(before) != senderNameOf(after))
        roles << SenderNameRole;
    if (before.content.type != after.content.type)
        roles << ContentTypeRole;
    if (!(before.content == after.content))
        roles << TextRole;
    if (before.createdAt != after.createdAt)
        roles << CreatedAtRole;
    // The role tells only whether the message was edited, so a second edit with a new time does
    // not change it.
    if (before.editedAt.has_value() != after.editedAt.has_value())
        roles << EditedRole;
    if (before.isDeleted() != after.isDeleted())
        roles << DeletedRole;
    if (before.delivery != after.delivery)
        roles << DeliveryRole << ReceiptRole;
    if (before.revision != after.revision)
        roles << RevisionRole;
    if (before.reactions != after.reactions)
        roles << ReactionsRole;
    if (before.replyTo != after.replyTo)
        roles << ReplyRole;
    if (before.forward != after.forward)
        roles << ForwardRole;
    if (before.thread != after.thread)
        roles << ThreadRole;
    // A change of both sequence and delivery adds ReceiptRole twice. std::unique drops only
    // neighbouring duplicates, hence the sort before it.
    std::sort(roles.begin(), roles.end());
    roles.erase(std::unique(roles.begin(), roles.end()), roles.end());
    return roles;
}

void TimelineModel::follow(const QSet<QString> &ids)
{
    if (!m_store)
        return;
    // The whole batch is sorted into lists before the first row signal. Messages are copied into
    // them, so they do not depend on pointers into the store while the signals run other code.
    std::vector<QString> removed;
    std::vector<std::pair<Message, QList<int>>> moved;
    std::vector<std::pair<QString, QList<int>>> changed;
    std::vector<Message> inserted;
    for (const QString &id : ids) {
        const Message *now = m_store->messageById(id);
        const auto shown = m_shown.find(id);
        if (shown == m_shown.end()) {
            if (now)
                inserted.push_back(*now);
            // An id that is neither shown nor in the store, such as one added and removed within a
            // batch, needs no row.
            continue;
        }
        if (!now) {
            removed.push_back(id);
            continue;
        }
        const QList<int> roles = changedRoles(shown.value(), *now);
        // The shown copy is deliberately left at its old version here: moveRow needs the old key
        // to find the entry.
        if (TimelineOrderKey::of(shown.value()) != TimelineOrderKey::of(*now)) {
            moved.emplace_back(*now, roles);
            continue;
        }
        // With an equal order key the copy can be replaced in place. This happens even when no
        // role differs, so the next comparison starts from the latest version.
        shown.value() = *now;
        if (!roles.isEmpty())
            changed.emplace_back(id, roles);
    }

    // Compared at the end, so one removal together with one insert does not announce a new count.
    const int before = count();
    if (!removed.empty())
        removeShown(removed);
    for (const auto &[message, roles] : moved)
        moveRow(message, roles);
    if (!inserted.empty())
        insertShown(std::move(inserted));
    // Rows are looked up only now, because the removals, moves and inserts above may have shifted
    // them.
    for (const auto &[id, roles] : changed) {
        const int row = rowOf(id);
        if (row >= 0)
            emit dataChanged(index(row), index(row), roles);
    }
    if (count() != before)
        emit countChanged();
}

void TimelineModel::removeShown(const std::vector<QString> &ids)
{
    // The indexes are all collected while the order is still unchanged; removing during the search
    // would shift the later ones.
    std::vector<std::size_t> indexes;
    indexes.reserve(ids.size());
    for (const QString &id : ids) {
        const std::size_t index = indexOf(id);
        if (index < m_order.size())
            indexes.push_back(index);
    }
    // From the highest index down, one signal per run of neighbouring rows.
    std::sort(indexes.begin(), indexes.end(), std::greater<>());
    // With 6 messages and indexes 5, 4, 1, the first run covers indexes 4 to 5, which are rows 0
    // to 1. Then 4 messages are left and index 1 is row 2. Going downwards keeps the lower indexes
    // valid after each removal.
    for (std::size_t i = 0; i < indexes.size();) {
        std::size_t j = i;
        while (j + 1 < indexes.size() && indexes[j + 1] + 1 == indexes[j])
            ++j;
        const std::size_t high = indexes[i];
        const std::size_t low = indexes[j];
        beginRemoveRows(QModelIndex(), rowOfIndex(high), rowOfIndex(low));
        // The ids come from `m_order`, so the shown copies must go before the range is removed.
        for (std::size_t k = low; k <= high; ++k)
            m_shown.remove(m_order.at(k).id);
        m_order.removeRange(low, high - low + 1);
        endRemoveRows();
        i = j + 1;
    }
}

void TimelineModel::moveRow(const Message &message, const QList<int> &roles)
{
    const std::size_t from = indexOf(message.id);
    if (from >= m_order.size())
        return;
    const TimelineOrderKey oldKey = TimelineOrderKey::of(m_shown.value(message.id));
    const TimelineOrderKey newKey = TimelineOrderKey::of(message);
    // Where the message lands once it has left its old place.
    std::size_t to = m_order.insertionIndex(newKey);
    // The insertion index still counts the old entry. Moving the first of A, B, C behind C gives
    // 3, which becomes 2 once A has left its place; row 2 then moves to row 0.
    if (from < to)
        --to;
    const int fromRow = rowOfIndex(from);
    const int toRow = count() - 1 - static_cast<int>(to);
    const bool moves = fromRow != toRow;
    // Qt refuses a move of a row onto its own place, so a key that changes without changing the
    // row skips the move signals.
    if (moves) {
        // The destination is counted before the move: below the row when moving down.
        beginMoveRows(QModelIndex(), fromRow, fromRow, QModelIndex(),
                      toRow > fromRow ? toRow + 1 : toRow);
    }
    // Needed even when the row stays put, as later lookups search by the key of the new copy. The
    // old key was taken above, before the shown copy is overwritten.
    m_order.rekey(oldKey, newKey, message.id);
    m_shown.insert(message.id, message);
    if (moves)
        endMoveRows();
    // Sent after the move has ended, when `toRow` is the message's actual row.
    if (!roles.isEmpty())
        emit dataChanged(index(toRow), index(toRow), roles);
}

void TimelineModel::insertShown(std::vector<Message> messages)
{
    // Ascending order makes the places below ascend too, so messages for the same gap are
    // neighbours and enter it already sorted.
    std::stable_sort(messages.begin(), messages.end(), [](const Message &a, const Message &b) {
        return TimelineOrderKey::of(a) < TimelineOrderKey::of(b);
    });
    // Messages that land in the same gap go in with one signal, the highest gap first so that
    // the lower places stay valid.
    std::vector<std::size_t> places;
    places.reserve(messages.size());
    for (const Message &message : messages)
        places.push_back(m_order.insertionIndex(TimelineOrderKey::of(message)));
    // With 5 rows and places 2, 5, 5, the last two messages go in first at place 5 as rows 0 to 1.
    // The size is then 7, so the one for place 2 becomes row 5.
    for (std::size_t end = messages.size(); end > 0;) {
        std::size_t begin = end - 1;
        while (begin > 0 && places[begin - 1] == places[end - 1])
            --begin;
        const std::size_t place = places[begin];
        std::vector<TimelineOrder::Entry> entries;
        entries.reserve(end - begin);
        for (std::size_t k = begin; k < end; ++k)
            entries.push_back({TimelineOrderKey::of(messages[k]), messages[k].id});
        const int size = count();
        // The entries from `place` upwards are newer and stay in the rows before the new ones, so
        // their number is the first new row. The size is read anew for each run because earlier
        // runs have enlarged it.
        const int first = size - static_cast<int>(place);
        beginInsertRows(QModelIndex(), first, first + static_cast<int>(end - begin) - 1);
        m_order.insertAt(place, std::move(entries));
        for (std::size_t k = begin; k < end; ++k) {
            // The id is copied out first because the message that holds it is moved from in the
            // next statement.
            const QString id = messages[k].id;
            m_shown.emplace(id, std::move(messages[k]));
        }
        endInsertRows();
        end = begin;
    }
}

void TimelineModel::changeAllRows(const QList<int> &roles)
{
    // An empty model has no valid first or last index to name in the signal.
    if (count() > 0)
        emit dataChanged(index(0), index(count() - 1), roles);
}

} // namespace quillora

#include "moc_timeline_model.cpp"
