// The account's cache of the list: hydrating an empty list, writing changes through, the
// overlay that keeps a fetched page from undoing newer live changes, and the background
// reconcile against the rest of the server's list.

#include "features/chats/data/chat_list_store.h"

#include "core/async/spawn.h"
#include "features/cache/data/chat_list_cache.h"
#include "features/chats/data/chats_api.h"

#include <QMetaObject>

namespace quillora {

namespace {

const std::string_view kSpentMark = "draftSpentRevision";

} // namespace

void ChatListStore::useCache(std::shared_ptr<ChatListCache> cache)
{
    if (cache == m_cache)
        return;
    m_cache = std::move(cache);
    if (m_cache && !m_rows.isEmpty())
        rememberListOnDisk();
}

QCoro::Task<> ChatListStore::hydrate()
{
    if (!m_cache || m_disposed || !m_rows.isEmpty())
        co_return;
    const quint64 generation = m_epoch.current();
    const std::shared_ptr<ChatListCache> cache = m_cache;
    QPointer self(this);
    std::optional<CachedChatList> cached = co_await cache->read();
    // A first page that arrived meanwhile wins.
    if (!cached || isStale(self, generation) || !m_rows.isEmpty())
        co_return;
    for (const ChatListItem &item : std::as_const(cached->items)) {
        const Json *spent = findMember(item.json, kSpentMark);
        if (spent && spent->is_number_integer())
            noteSpentDraft(item.id, spent->get<qint64>());
    }
    m_sorted.reset();
    for (ChatListItem &item : cached->items)
        placeRow(withoutSpentDraft(sharedRow(std::move(item))));
    m_accountCursor = cached->cursor;
    m_accountSequence = cached->sequence;
    notify();
}

// --- write-through: queued tasks that write what the store holds when they run

void ChatListStore::rememberListOnDisk()
{
    if (!m_cache)
        return;
    // The epoch is captured so that a write queued before clear() cannot wipe the cached list
    // (an empty list is written as an empty snapshot).
    QMetaObject::invokeMethod(
        this,
        [this, cache = m_cache, epoch = m_epoch.current()] {
            if (m_epoch.isCurrent(epoch))
                spawn(writeListNow(cache), "chat list: write the list to the cache");
        },
        Qt::QueuedConnection);
}

void ChatListStore::rememberOnDisk(std::optional<QString> upserted, std::optional<QString> removed)
{
    if (!m_cache)
        return;
    QMetaObject::invokeMethod(
        this,
        [this, cache = m_cache, epoch = m_epoch.current(), upserted, removed] {
            if (m_epoch.isCurrent(epoch))
                spawn(writeChangesNow(cache, upserted, removed),
                      "chat list: write a change to the cache");
        },
        Qt::QueuedConnection);
}

QCoro::Task<> ChatListStore::writeListNow(std::shared_ptr<ChatListCache> cache)
{
    QList<ChatListItemPtr> rows;
    rows.reserve(m_rows.size());
    for (const ChatListItemPtr &row : std::as_const(m_rows))
        rows.append(row);
    if (!m_nextCursor)
        return cache->writeSnapshot(withSpentMarks(rows), m_accountCursor, m_accountSequence,
                                    m_clock.now());
    return cache->writePage(withSpentMarks(rows), m_accountCursor, m_accountSequence,
                            m_clock.now());
}

QCoro::Task<> ChatListStore::writeChangesNow(std::shared_ptr<ChatListCache> cache,
                                             std::optional<QString> upserted,
                                             std::optional<QString> removed)
{
    QList<ChatListItem> changed;
    if (upserted) {
        if (const ChatListItemPtr row = listRow(*upserted))
            changed.append(withSpentMark(*row));
    }
    QStringList removedIds;
    if (removed)
        removedIds.append(*removed);
    return cache->applyChanges(std::move(changed), std::move(removedIds), m_accountCursor,
                               m_accountSequence, m_clock.now());
}

QList<ChatListItem> ChatListStore::withSpentMarks(const QList<ChatListItemPtr> &rows) const
{
    QList<ChatListItem> marked;
    marked.reserve(rows.size());
    for (const ChatListItemPtr &row : rows)
        marked.append(withSpentMark(*row));
    return marked;
}

ChatListItem ChatListStore::withSpentMark(const ChatListItem &row) const
{
    const auto spent = m_spentDrafts.constFind(row.id);
    if (spent == m_spentDrafts.cend() || *spent < row.draftRevision || row.json.empty())
        return row;
    // Hydration reads it back, so a draft sent before the application stopped stays spent.
    Json json = row.json;
    json[std::string(kSpentMark)] = *spent;
    return row.copyWith({.json = std::move(json)});
}

// --- the page overlay

void ChatListStore::leaveFeedOverlay()
{
    if (--m_feedFetches > 0)
        return;
    m_feedFetches = 0;
    m_feedOverlay.clear();
}

void ChatListStore::recordInOverlay(const QString &chatId, const ChatListItemPtr &row)
{
    if (m_feedFetches > 0)
        m_feedOverlay.insert(chatId, row);
}

QList<ChatListItemPtr> ChatListStore::overlaid(std::vector<ChatListItem> rows) const
{
    QList<ChatListItemPtr> result;
    result.reserve(static_cast<qsizetype>(rows.size()));
    for (ChatListItem &row : rows) {
        const auto entry = m_feedOverlay.constFind(row.id);
        if (entry == m_feedOverlay.cend())
            result.append(sharedRow(std::move(row)));
        else if (*entry)
            result.append(*entry); // the feed's newer row
        // else: removed by the feed meanwhile
    }
    return result;
}

// --- the reconcile

QCoro::Task<> ChatListStore::reconcileCache(QSet<QString> firstPageIds)
{
    const auto token = sessionToken();
    if (!m_cache || !m_nextCursor || !token || m_disposed)
        co_return;
    const quint64 generation = m_epoch.current();
    const std::shared_ptr<ChatListCache> cache = m_cache;
    QSet<QString> before;
    for (auto it = m_rows.cbegin(); it != m_rows.cend(); ++it)
        before.insert(it.key());

    QPointer self(this);
    QSet<QString> collected;
    QSet<QString> touchedByFeed;  // upserted while the walk ran: the feed says they exist
    QSet<QString> removedByFeed;
    QString cursor = *m_nextCursor;
    QSet<QString> cursorsUsed;
    bool complete = false;
    try {
        const FeedFetch overlay(*this);
        for (int pages = 0; pages < kMaxReconcilePages;) {
            ChatListPage page = co_await m_api.list(*token, false, cursor);
            if (isStale(self, generation))
                break;
            QList<ChatListItem> rows;
            for (const ChatListItemPtr &row : overlaid(std::move(page.items))) {
                collected.insert(row->id);
                rows.append(withSpentMark(*withFresherDraft(row)));
            }
            // Not into the list: only the cache learns the later pages.
            co_await cache->writePage(std::move(rows), m_accountCursor, m_accountSequence,
                                      m_clock.now());
            if (isStale(self, generation))
                break;
            ++pages;
            if (!page.nextCursor) {
                complete = true;
                break;
            }
            // A position named before would walk in a circle: stop without pruning.
            cursorsUsed.insert(cursor);
            if (cursorsUsed.contains(*page.nextCursor))
                break;
            cursor = *page.nextCursor;
        }
        if (complete) {
            for (auto it = m_feedOverlay.cbegin(); it != m_feedOverlay.cend(); ++it)
                (it.value() ? touchedByFeed : removedByFeed).insert(it.key());
        }
    } catch (const ChatsApiException &) {
        // Cut short: cached rows stay until the next complete snapshot.
    }
    if (!complete || isStale(self, generation))
        co_return;

    QSet<QString> keep = firstPageIds;
    keep.unite(collected);
    keep.unite(touchedByFeed);
    for (auto it = m_rows.cbegin(); it != m_rows.cend(); ++it) {
        if (!before.contains(it.key()))
            keep.insert(it.key()); // entered the list while the walk ran
    }
    keep.subtract(removedByFeed);
    // Silently: the server no longer lists them, nobody is told.
    QStringList gone;
    for (auto it = m_rows.cbegin(); it != m_rows.cend(); ++it) {
        if (!keep.contains(it.key()))
            gone.append(it.key());
    }
    for (const QString &chatId : std::as_const(gone))
        takeRow(chatId);
    notify();
    co_await cache->pruneTo(std::move(keep));
}

} // namespace quillora
