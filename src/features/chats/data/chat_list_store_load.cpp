// The snapshot, the catch-up with the account feed, going live, the next pages and resuming.

#include "features/chats/data/chat_list_store.h"

#include "core/async/spawn.h"
#include "features/cache/data/chat_list_cache.h"
#include "features/chats/data/chats_api.h"
#include "features/realtime/data/realtime_connection.h"

#include <algorithm>

namespace quillora {

// --- the snapshot

QCoro::Task<> ChatListStore::load()
{
    const auto token = sessionToken();
    if (m_disposed || !token)
        co_return;
    const quint64 generation = m_epoch.current();
    m_phase = ChatListPhase::loading;
    notify();

    QPointer self(this);
    try {
        ChatListPage page = co_await m_api.list(*token, false, std::nullopt);
        if (isStale(self, generation))
            co_return;

        QSet<QString> firstPageIds;
        QList<ChatListItemPtr> rows;
        for (ChatListItem &item : page.items) {
            firstPageIds.insert(item.id);
            if (m_accessEnded.contains(item.id))
                continue;
            rows.append(withFresherDraft(sharedRow(std::move(item))));
        }
        // A page without a next one is the whole list; otherwise cached rows of later pages stay
        // until the reconcile has seen the rest of the server's list.
        if (!page.nextCursor)
            clearRows();
        m_sorted.reset();
        for (ChatListItemPtr &row : rows)
            placeRow(std::move(row));
        m_nextCursor = page.nextCursor;
        m_accountCursor = page.accountCursor;
        m_accountSequence = page.accountSequence;
        m_seenEvents.clear();
        const quint64 snapshot = ++m_snapshots;
        rememberListOnDisk();
        m_phase = ChatListPhase::syncing;
        notify();

        co_await catchUp();
        // A newer snapshot (a reset's reload, another load) settles the cache against its own
        // first page; this one's ids would prune the newer rows.
        if (isStale(self, generation) || snapshot != m_snapshots)
            co_return;
        co_await reconcileCache(firstPageIds);
    } catch (const ChatsSessionInvalidException &) {
        if (isStale(self, generation))
            co_return;
        m_phase = ChatListPhase::failed;
        notify();
        revalidate();
    } catch (const ChatsApiException &) {
        if (isStale(self, generation))
            co_return;
        m_phase = ChatListPhase::failed;
        notify();
    }
}

// --- the catch-up

SharedTask<> ChatListStore::catchUp()
{
    // A catch-up of a list that was cleared since is not joined: it ends without going live.
    return m_catchUps.join(m_epoch.current(),
                           [this](quint64 flight) { return driveCatchUp(flight); });
}

void ChatListStore::startCatchUp()
{
    spawn(catchUp().task(), "chat list: catch-up");
}

QCoro::Task<> ChatListStore::driveCatchUp(quint64 flight)
{
    QPointer self(this);
    const quint64 generation = m_epoch.current();
    CatchUpEnd end = CatchUpEnd::finished;
    for (int sessionRetries = 0;;) {
        end = co_await runCatchUp();
        if (end != CatchUpEnd::sessionInvalid || !self || m_disposed)
            break;
        // An invalid session would leave the list syncing for ever while live events pile up:
        // once the sign-in owner has confirmed the session, catch up again.
        if (m_revalidate) {
            const Revalidate call = m_revalidate; // its captures outlive the store
            co_await call();
        }
        if (isStale(self, generation) || m_phase != ChatListPhase::syncing || !sessionToken())
            break;
        if (++sessionRetries > kCatchUpSessionRetries) {
            finishCatchUp();
            break;
        }
    }
    if (!self)
        co_return;
    // The catch-up is over: a reload below runs a catch-up of its own.
    m_catchUps.finish(flight);

    if (end != CatchUpEnd::reset || isStale(self, generation))
        co_return;
    // The server cannot replay the feed from our position: start over from a new snapshot.
    if (const std::shared_ptr<ChatListCache> cache = m_cache)
        co_await cache->forget();
    if (isStale(self, generation))
        co_return;
    co_await load();
}

QCoro::Task<ChatListStore::CatchUpEnd> ChatListStore::runCatchUp()
{
    const auto token = sessionToken();
    if (!m_accountCursor || !token) {
        finishCatchUp();
        co_return CatchUpEnd::finished;
    }
    const quint64 generation = m_epoch.current();
    QPointer self(this);
    QSet<QString> cursorsNamed;
    try {
        for (int pages = 1;; ++pages) {
            const QString cursor = *m_accountCursor;
            ChatSyncPage page = co_await m_api.sync(cursor, *token);
            if (isStale(self, generation))
                co_return CatchUpEnd::dropped;
            if (page.resetRequired) {
                m_buffer.clear();
                m_bufferOverflowed = false;
                co_return CatchUpEnd::reset;
            }
            for (Json &object : page.events) {
                if (const auto event = SocketEvent::tryFrom(std::move(object)))
                    apply(*event, false);
            }
            if (!m_accountSequence && page.sequence)
                m_accountSequence = page.sequence;
            if (page.nextCursor)
                m_accountCursor = page.nextCursor;
            rememberOnDisk(std::nullopt, std::nullopt);

            bool more = page.hasMore;
            // Held-back events were let go while this ran: fetch once more to replay them.
            if (!more && std::exchange(m_bufferOverflowed, false))
                more = true;
            if (!more || pages >= kMaxSyncPages)
                break;
            // A server that names a position it named before would be asked for ever.
            if (page.nextCursor && (*page.nextCursor == cursor || cursorsNamed.contains(*page.nextCursor)))
                break;
            if (page.nextCursor)
                cursorsNamed.insert(*page.nextCursor);
        }
    } catch (const ChatsSessionInvalidException &) {
        if (isStale(self, generation))
            co_return CatchUpEnd::dropped;
        co_return CatchUpEnd::sessionInvalid;
    } catch (const ChatsApiException &) {
        if (isStale(self, generation))
            co_return CatchUpEnd::dropped;
        // Live with what we have; a later gap catches up again.
    }
    finishCatchUp();
    co_return CatchUpEnd::finished;
}

void ChatListStore::finishCatchUp()
{
    if (m_disposed)
        return;
    m_phase = ChatListPhase::live;
    drainBuffer();
    notify();
    spawn(readMine().task(), "chat list: the user's threads");
}

void ChatListStore::drainBuffer()
{
    if (m_buffer.isEmpty())
        return;
    QList<SocketEvent> events = std::exchange(m_buffer, {});
    std::stable_sort(events.begin(), events.end(), [](const SocketEvent &a, const SocketEvent &b) {
        return a.sequence().value_or(0) < b.sequence().value_or(0);
    });
    for (const SocketEvent &event : std::as_const(events))
        apply(event, false);
}

void ChatListStore::holdBack(const SocketEvent &event)
{
    if (m_buffer.size() >= kBufferLimit) {
        // The feed replays what is let go here: the catch-up fetches once more before it ends.
        m_buffer.clear();
        m_bufferOverflowed = true;
    }
    m_buffer.append(event);
}

void ChatListStore::onRealtimeStatus()
{
    if (!m_realtime || m_disposed)
        return;
    const bool ready = m_realtime->status() == RealtimeStatus::Ready;
    const bool cameBack = ready && !m_realtimeReady;
    m_realtimeReady = ready;
    if (cameBack && m_phase == ChatListPhase::live) {
        m_phase = ChatListPhase::syncing;
        startCatchUp();
    }
}

QCoro::Task<> ChatListStore::recoverOnResume()
{
    if (m_disposed || !sessionToken())
        co_return;
    switch (m_phase) {
    case ChatListPhase::idle:
    case ChatListPhase::failed:
        co_await load();
        break;
    case ChatListPhase::loading:
        break;
    case ChatListPhase::syncing:
    case ChatListPhase::live:
        m_phase = ChatListPhase::syncing;
        notify();
        co_await catchUp();
        break;
    }
}

// --- next pages

QCoro::Task<> ChatListStore::loadMore()
{
    return m_nextPages.join(m_epoch.current(), [this](quint64) { return loadNextPage(); }).task();
}

QCoro::Task<> ChatListStore::loadNextPage()
{
    const auto token = sessionToken();
    if (!m_nextCursor || !token || m_disposed)
        co_return;
    const quint64 generation = m_epoch.current();
    const QString cursor = *m_nextCursor;
    m_loadingMore = true;
    notify();

    QPointer self(this);
    try {
        const FeedFetch overlay(*this);
        ChatListPage page = co_await m_api.list(*token, false, cursor);
        if (!isStale(self, generation)) {
            for (const ChatListItemPtr &row : overlaid(std::move(page.items))) {
                if (m_accessEnded.contains(row->id))
                    continue;
                grant(row->id);
                const ChatListItemPtr present = listRow(row->id);
                if (present && present->lastSequence && row->lastSequence
                    && *row->lastSequence < *present->lastSequence)
                    continue;
                placeRow(withFresherDraft(row));
            }
            m_nextCursor = page.nextCursor;
            if (!m_accountCursor)
                m_accountCursor = page.accountCursor;
            rememberListOnDisk();
        }
    } catch (const ChatsSessionInvalidException &) {
        if (self && !m_disposed)
            revalidate();
    } catch (const ChatsApiException &) {
        // Given up silently; the list pane offers the next page again.
    }
    if (!isStale(self, generation)) {
        m_loadingMore = false;
        notify();
    }
}

QCoro::Task<> ChatListStore::loadAllPages()
{
    QPointer self(this);
    for (int pages = 0; self && !m_disposed && m_nextCursor && pages < kMaxListPages; ++pages) {
        const std::optional<QString> before = m_nextCursor;
        co_await loadMore();
        if (!self || m_nextCursor == before)
            co_return;
    }
}

void ChatListStore::holdOpen(const ChatListItem &row)
{
    if (m_disposed)
        return;
    ChatListItemPtr incoming = sharedRow(row);
    const ChatListItemPtr held = m_held.value(row.id);
    m_held.insert(row.id, held ? mergedThread(held, incoming) : incoming);
    notify();
}

} // namespace quillora
