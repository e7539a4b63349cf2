/*
 * Turns a context store's messages into list rows and feeds them to the view with as little
 * disturbance as possible. Each change of the store runs rebuild, which lays out a fresh row list
 * around the anchor, and apply, which works out the inserts and removals leading from the old list
 * to the new one. Rows keep an index into the store's messages instead of a copy, so data reads
 * the message at the time of the request. Scrolling near either end asks the store for another
 * page, whose arrival comes back through the same rebuild.
 */
#include "features/conversation/presentation/navigation/message_context_model.h"

#include "core/async/spawn.h"
#include "features/conversation/presentation/bubble/message_bubble_presenter.h"
#include "features/conversation/presentation/bubble/text_measurer.h"
#include "features/messages/data/message_context_store.h"
#include "features/messages/domain/message.h"
#include "features/users/data/user_directory_store.h"
#include "ui/kit/overlay_requests.h"

#include "core/time/clock.h"

namespace quillora {

// For messages a, b, c, d and the anchor c, `older` is [1, 0] and `newer` is [2, 3]. For an
// unknown anchor the start value 0 stays, which leaves `older` empty.
MessageContextSplit splitAroundAnchor(const QList<Message> &messages, const QString &anchorId)
{
    int anchor = 0;
    for (int i = 0; i < messages.size(); ++i) {
        if (messages[i].id == anchorId) {
            anchor = i;
            break;
        }
    }
    MessageContextSplit split;
    for (int i = anchor - 1; i >= 0; --i)
        split.older.append(i);
    for (int i = anchor; i < messages.size(); ++i)
        split.newer.append(i);
    return split;
}

ModalRequest messageContextScreenRequest(MessageContextModel *model, bool inPane, bool dialog)
{
    ModalRequest request;
    request.source = QUrl(QStringLiteral(
        "qrc:/Quillora/features/conversation/presentation/MessageContextScreen.qml"));
    request.placement = dialog ? PaneModalPlacement::Centre : PaneModalPlacement::FullWindow;
    request.inPane = inPane;
    // The model is passed as a plain QObject pointer, a type that QML properties accept.
    request.properties = {{QStringLiteral("model"), QVariant::fromValue<QObject *>(model)},
                          {QStringLiteral("dialog"), dialog}};
    return request;
}

const QStringList &MessageContextModel::reactionChoices()
{
    static const QStringList choices{QStringLiteral("👍"), QStringLiteral("❤️"),
                                     QStringLiteral("😂"), QStringLiteral("🎉"),
                                     QStringLiteral("🔥")};
    return choices;
}

MessageContextModel::MessageContextModel(Clock &clock, MessageContextStore *store,
                                         QString selfId, UserDirectoryStore *directory,
                                         bool showsSenders, QObject *parent)
    : QAbstractListModel(parent), m_clock(clock), m_store(store), m_selfId(std::move(selfId)),
      m_directory(directory), m_showsSenders(showsSenders),
      m_measurer(std::make_unique<TextMeasurer>())
{
    if (m_store) {
        // As a child of the model the store is deleted with it at the latest; the QPointer turns
        // null if it goes earlier.
        m_store->setParent(this);
        connect(m_store, &MessageContextStore::changed, this, &MessageContextModel::rebuild);
    }
    if (m_directory)
        connect(m_directory, &UserDirectoryStore::changed, this, [this] {
            // A change in the directory can alter sender names, which are part of the bubble, so
            // just that role is refreshed and the rows stay. With no rows there is no valid index
            // range to report.
            if (count() > 0)
                emit dataChanged(index(0), index(count() - 1), {BubbleRole});
        });
    // The store may be ready already, in which case no change signal would come to fill the rows.
    rebuild();
}

MessageContextModel::~MessageContextModel()
{
    dispose();
}

void MessageContextModel::dispose()
{
    if (m_disposed)
        return;
    m_disposed = true;
    if (m_store) {
        // The signal is cut before the store ends, so its last changes cannot start a rebuild
        // while this object is being destroyed.
        disconnect(m_store, nullptr, this, nullptr);
        m_store->dispose();
    }
    if (m_directory)
        disconnect(m_directory, nullptr, this, nullptr);
}

void MessageContextModel::start()
{
    if (!m_disposed && m_store)
        spawn(m_store->load(), "message context");
}

void MessageContextModel::retry()
{
    start();
}

void MessageContextModel::scrolled(double above, double below)
{
    if (m_disposed || !m_store)
        return;
    // Both may be asked on one change; the store ignores what it cannot do now.
    if (above <= kContextPagingReach)
        spawn(m_store->loadOlder(), "message context older");
    if (below <= kContextPagingReach)
        spawn(m_store->loadNewer(), "message context newer");
}

QString MessageContextModel::phase() const
{
    // QPointer may have become null; the screen then shows the loading state.
    return m_store ? m_store->phaseName() : QStringLiteral("loading");
}

QString MessageContextModel::failureText() const
{
    const QString text = m_store ? m_store->errorText() : QString();
    return text.isEmpty() ? QStringLiteral("Не удалось загрузить сообщения") : text;
}

void MessageContextModel::rebuild()
{
    std::vector<Row> next;
    int anchorRow = 0;
    // In any other phase the new list stays empty, which clears rows shown before.
    if (m_store && m_store->phase() == MessageContextPhase::Ready) {
        const QList<Message> &messages = m_store->messages();
        const MessageContextSplit split = splitAroundAnchor(messages, m_store->messageId());
        // Edge rows have no message: their id is empty and their index −1, which data takes as "no
        // bubble".
        if (m_store->hasOlder())
            next.push_back({Row::Kind::olderEdge, QString(), -1, m_store->loadingOlder()});
        // `older` runs newest first, so it is walked backwards to put the oldest message on top.
        for (auto it = split.older.crbegin(); it != split.older.crend(); ++it)
            next.push_back({Row::Kind::message, messages[*it].id, *it, false});
        // The number of rows above the anchor: with an older edge and two older messages it is 3.
        anchorRow = static_cast<int>(next.size());
        for (int i : split.newer)
            next.push_back({Row::Kind::message, messages[i].id, i, false});
        if (m_store->hasNewer())
            next.push_back({Row::Kind::newerEdge, QString(), -1, m_store->loadingNewer()});
    }
    apply(std::move(next));
    // Set after the row signals and before `changed`, so listeners of `changed` find the anchor
    // and the rows in agreement.
    m_anchorRow = anchorRow;
    emit changed();
}

// Older rows come in above and newer ones below: they are inserted at the ends so the rows on
// screen stay where they are; anything else resets.
void MessageContextModel::apply(std::vector<Row> next)
{
    const auto idsOf = [](const std::vector<Row> &rows) {
        QStringList ids;
        for (const Row &row : rows)
            if (row.kind == Row::Kind::message)
                ids.append(row.messageId);
        return ids;
    };
    // The edge kinds can stand at one end each, so looking at the first or the last row is enough.
    const auto hasEdge = [](const std::vector<Row> &rows, Row::Kind kind) {
        return !rows.empty()
               && (kind == Row::Kind::olderEdge ? rows.front() : rows.back()).kind == kind;
    };
    const QStringList before = idsOf(m_rows);
    const QStringList after = idsOf(next);
    const qsizetype head = before.isEmpty() ? -1 : after.indexOf(before.front());
    // The old ids must appear as one unbroken run in the new ones. With c, d before and a, b, c,
    // d, e after, head is 2 and the run matches. An empty old list, a removed message or one
    // inserted in the middle fails the test and leads to a reset.
    const bool grows = head >= 0 && head + before.size() <= after.size()
                       && after.mid(head, before.size()) == before;
    if (!grows) {
        // An equal list is left alone, since a needless reset would lose the view's scroll
        // position.
        if (next != m_rows) {
            beginResetModel();
            m_rows = std::move(next);
            endResetModel();
        }
        return;
    }
    const bool topBefore = hasEdge(m_rows, Row::Kind::olderEdge);
    const bool topAfter = hasEdge(next, Row::Kind::olderEdge);
    // The top edge is settled first. From then on m_rows and `next` have the same number of rows
    // before their first message, and firstMessage fits both.
    if (topBefore && !topAfter) {
        beginRemoveRows(QModelIndex(), 0, 0);
        m_rows.erase(m_rows.begin());
        endRemoveRows();
    }
    if (!topBefore && topAfter) {
        beginInsertRows(QModelIndex(), 0, 0);
        m_rows.insert(m_rows.begin(), next.front());
        endInsertRows();
    }
    const int firstMessage = topAfter ? 1 : 0;
    // Each insert is announced before m_rows changes and closed right after it, as
    // QAbstractItemModel requires; the announced range must match the rows really added.
    if (head > 0) {
        beginInsertRows(QModelIndex(), firstMessage, firstMessage + int(head) - 1);
        m_rows.insert(m_rows.begin() + firstMessage, next.begin() + firstMessage,
                      next.begin() + firstMessage + head);
        endInsertRows();
    }
    const bool bottomBefore = hasEdge(m_rows, Row::Kind::newerEdge);
    const bool bottomAfter = hasEdge(next, Row::Kind::newerEdge);
    // A vanished bottom edge is removed before the newer messages are added, so they can go
    // straight to the end.
    if (bottomBefore && !bottomAfter) {
        beginRemoveRows(QModelIndex(), count() - 1, count() - 1);
        m_rows.pop_back();
        endRemoveRows();
    }
    // What is left after the new head and the old run: for the five ids above, 5 − 2 − 2 = 1.
    const qsizetype tail = after.size() - head - before.size();
    if (tail > 0) {
        // A bottom edge that stays must remain last, so the new rows go in before it. With edge,
        // a, b, c, d, edge there are 6 rows and e goes in at 5.
        const int at = count() - (bottomBefore && bottomAfter ? 1 : 0);
        const auto from = next.begin() + firstMessage + head + before.size();
        beginInsertRows(QModelIndex(), at, at + int(tail) - 1);
        m_rows.insert(m_rows.begin() + at, from, from + tail);
        endInsertRows();
    }
    if (!bottomBefore && bottomAfter) {
        beginInsertRows(QModelIndex(), count(), count());
        m_rows.push_back(next.back());
        endInsertRows();
    }
    Q_ASSERT(m_rows.size() == next.size());
    // Older messages at the front shift the indexes of the old rows: c moves from 0 to 2 in the
    // example. Without this assignment the kept rows would show the wrong messages.
    m_rows = std::move(next); // the same rows; loading flags and indexes may have moved
    // No roles are named, so views read everything again, including the loading flags and the
    // shifted messages.
    if (count() > 0)
        emit dataChanged(index(0), index(count() - 1));
}

QString MessageContextModel::senderLabelOf(const Message &message) const
{
    // Own messages carry no name, and neither does a sender the directory does not know.
    if (!m_showsSenders || message.senderId == m_selfId || !m_directory)
        return QString();
    const std::optional<WorkspaceUser> user = m_directory->user(message.senderId);
    return user ? user->title() : QString();
}

int MessageContextModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant MessageContextModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row &row = m_rows[static_cast<std::size_t>(index.row())];
    const Message *message = nullptr;
    if (row.kind == Row::Kind::message && m_store) {
        const QList<Message> &messages = m_store->messages();
        // The store's list can change before the rows are rebuilt, so an index may be out of range
        // for a moment; such a row has no bubble.
        if (row.index >= 0 && row.index < messages.size())
            message = &messages[row.index];
    }
    switch (role) {
    case KindRole:
        return row.kind == Row::Kind::olderEdge   ? QStringLiteral("olderEdge")
               : row.kind == Row::Kind::newerEdge ? QStringLiteral("newerEdge")
                                                  : QStringLiteral("message");
    case MessageIdRole:
        return row.messageId;
    case MineRole:
        // An empty own id makes no message mine, even one whose sender id is empty too.
        return message && !m_selfId.isEmpty() && message->senderId == m_selfId;
    case LoadingRole:
        return row.loading;
    case BubbleRole: {
        if (!message)
            return {};
        MessageBubbleInputs in{*message};
        in.isMine = !m_selfId.isEmpty() && message->senderId == m_selfId;
        in.highlighted = m_store && message->id == m_store->messageId();
        in.senderLabel = senderLabelOf(*message);
        in.reactionChoices = reactionChoices();
        // The clock is read on each request, so a bubble built later is presented against the
        // later time.
        in.now = m_clock.now();
        in.zone = m_zone;
        if (!m_selfId.isEmpty())
            in.selfId = m_selfId;
        return presentMessageBubble(in, *m_measurer);
    }
    default:
        return {};
    }
}

QHash<int, QByteArray> MessageContextModel::roleNames() const
{
    // QML delegates bind to these names, so renaming one means changing the delegates as well.
    return {{KindRole, "kind"},
            {MessageIdRole, "messageId"},
            {MineRole, "mine"},
            {LoadingRole, "loading"},
            {BubbleRole, "presentation"}};
}

} // namespace quillora

#include "moc_message_context_model.cpp"
