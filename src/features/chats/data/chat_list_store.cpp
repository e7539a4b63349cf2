// Construction, reads, the ordered rows, clear and dispose.

#include "features/chats/data/chat_list_store.h"

#include "core/async/spawn.h"
#include "features/chats/data/chats_api.h"
#include "features/realtime/data/realtime_connection.h"

#include <QMetaObject>

#include <algorithm>

namespace quillora {

namespace {

bool before(const ChatListItemPtr &a, const ChatListItemPtr &b)
{
    return ChatListItem::compare(*a, *b) < 0;
}

template<typename Rows>
qint64 sumOf(const Rows &rows, qint64 ChatListItem::*counter)
{
    qint64 sum = 0;
    for (const ChatListItemPtr &row : rows)
        sum += (*row).*counter;
    return sum;
}

} // namespace

ChatListStore::ChatListStore(ChatsApi &api, Revalidate revalidate, RealtimeConnection &realtime,
                             TokenProvider sessionToken, Clock &clock, QObject *parent)
    : QObject(parent),
      m_api(api),
      m_revalidate(std::move(revalidate)),
      m_realtime(&realtime),
      m_sessionToken(std::move(sessionToken)),
      m_clock(clock),
      m_realtimeReady(realtime.status() == RealtimeStatus::Ready)
{
    m_eventSubscription += connect(&realtime, &RealtimeConnection::events, this,
                                   &ChatListStore::onEvent, Qt::DirectConnection);
    m_statusSubscription += connect(&realtime, &RealtimeConnection::changed, this,
                                    &ChatListStore::onRealtimeStatus, Qt::DirectConnection);
}

ChatListStore::~ChatListStore() = default;

// --- reads

const QList<ChatListItemPtr> &ChatListStore::items() const
{
    if (!m_sorted) {
        QList<ChatListItemPtr> sorted;
        sorted.reserve(m_rows.size());
        for (const ChatListItemPtr &row : m_rows)
            sorted.append(row);
        std::sort(sorted.begin(), sorted.end(), before);
        m_sorted = std::move(sorted);
    }
    return *m_sorted;
}

QList<ChatListItemPtr> ChatListStore::threads() const
{
    QList<ChatListItemPtr> threads;
    threads.reserve(m_mine.size());
    for (const ChatListItemPtr &thread : m_mine)
        threads.append(thread);
    std::sort(threads.begin(), threads.end(), [](const ChatListItemPtr &a, const ChatListItemPtr &b) {
        return ChatListItem::compareThreads(*a, *b) < 0;
    });
    return threads;
}

ChatListItemPtr ChatListStore::byId(const QString &chatId) const
{
    if (ChatListItemPtr row = m_rows.value(chatId))
        return row;
    return m_held.value(chatId);
}

qint64 ChatListStore::totalUnread() const
{
    return sumOf(m_rows, &ChatListItem::unreadCount);
}

qint64 ChatListStore::totalMentions() const
{
    return sumOf(m_rows, &ChatListItem::mentionCount);
}

qint64 ChatListStore::threadsUnread() const
{
    return sumOf(m_mine, &ChatListItem::unreadCount);
}

qint64 ChatListStore::threadsMentions() const
{
    return sumOf(m_mine, &ChatListItem::mentionCount);
}

std::optional<QString> ChatListStore::parentTitleOf(const QString &chatId) const
{
    if (const ChatListItemPtr row = byId(chatId))
        return row->title;
    if (const auto title = m_parentTitles.constFind(chatId); title != m_parentTitles.cend())
        return *title;
    return std::nullopt;
}

// --- the rows and their order

void ChatListStore::placeRow(ChatListItemPtr row)
{
    const QString id = row->id;
    ChatListItemPtr previous = m_rows.value(id);
    if (m_sorted) {
        // One row changed: move it within the ordered list instead of sorting again.
        QList<ChatListItemPtr> &sorted = *m_sorted;
        if (previous) {
            const auto at = std::lower_bound(sorted.begin(), sorted.end(), previous, before);
            if (at != sorted.end() && (*at)->id == id)
                sorted.erase(at);
            else
                m_sorted.reset(); // out of step; sort again on the next read
        }
        if (m_sorted) {
            const auto at = std::lower_bound(sorted.begin(), sorted.end(), row, before);
            sorted.insert(at, row);
        }
    }
    m_rows.insert(id, std::move(row));
}

ChatListItemPtr ChatListStore::takeRow(const QString &chatId)
{
    ChatListItemPtr previous = m_rows.take(chatId);
    if (previous && m_sorted) {
        QList<ChatListItemPtr> &sorted = *m_sorted;
        const auto at = std::lower_bound(sorted.begin(), sorted.end(), previous, before);
        if (at != sorted.end() && (*at)->id == chatId)
            sorted.erase(at);
        else
            m_sorted.reset();
    }
    return previous;
}

void ChatListStore::clearRows()
{
    m_rows.clear();
    m_sorted.reset();
}

// --- notification and announcements

void ChatListStore::notify()
{
    if (!m_disposed)
        emit changed();
}

void ChatListStore::announce(std::function<void()> emission)
{
    if (m_disposed)
        return;
    QMetaObject::invokeMethod(
        this,
        [this, emission = std::move(emission)] {
            if (!m_disposed)
                emission();
        },
        Qt::QueuedConnection);
}

std::optional<QString> ChatListStore::sessionToken() const
{
    return m_sessionToken ? m_sessionToken() : std::nullopt;
}

bool ChatListStore::isStale(const QPointer<ChatListStore> &self, quint64 generation)
{
    return !self || self->m_disposed || !self->m_epoch.isCurrent(generation);
}

void ChatListStore::revalidate()
{
    if (m_revalidate)
        spawnCall(m_revalidate, "chat list: revalidate the session");
}

// --- lifecycle

void ChatListStore::clear()
{
    m_epoch.begin();
    clearRows();
    m_held.clear();
    m_mine.clear();
    m_parentTitles.clear();
    m_parentReads.clear();
    m_buffer.clear();
    m_bufferOverflowed = false;
    m_spentDrafts.clear();
    m_feedOverlay.clear();
    m_revokedIds.clear();
    m_movedIds.clear();
    m_explainHold.clear();
    m_accessEnded.clear();
    m_accessEpochs.clear();
    m_revocationChecks.clear();
    m_seenEvents.clear();
    m_threadLoads.forget();
    m_mineOverlay.reset();
    m_nextCursor.reset();
    m_accountCursor.reset();
    m_accountSequence.reset();
    m_createError.reset();
    m_creating = false;
    // A page load of the old list ends without touching the new one: nothing shows it loading.
    m_loadingMore = false;
    m_phase = ChatListPhase::idle;
    notify();
}

void ChatListStore::dispose()
{
    if (m_disposed)
        return;
    m_disposed = true;
    m_eventSubscription.clear();
    m_statusSubscription.clear();
    m_realtime.clear();
}

} // namespace quillora

#include "moc_chat_list_store.cpp"
