/*
 * Pages through the archived chats: refresh() replaces the rows, loadMore() appends to them, and
 * both go through readPage(), which makes the request and decides whether its answer still counts.
 * They share a generation number, a busy flag and a cursor walk that bounds the paging. A refresh
 * begins a new generation and so overrides a running read, while a next page joins the current
 * generation and is refused as long as the store is busy.
 */
#include "features/chats/data/archived_chats_store.h"

#include <QSet>

#include <algorithm>

namespace quillora {

namespace {

// Appends the rows of `page` whose chat is not listed yet, in page order.
void appendNew(std::vector<ChatListItem> &items, std::vector<ChatListItem> page)
{
    QSet<QString> listed;
    for (const ChatListItem &item : items)
        listed.insert(item.id);
    for (ChatListItem &item : page) {
        if (listed.contains(item.id))
            continue;
        // Ids join the set as rows are taken, so a repeat inside the page is skipped too: rows a,
        // b and a page b, c, c give a, b, c.
        listed.insert(item.id);
        items.push_back(std::move(item));
    }
}

} // namespace

ArchivedChatsStore::ArchivedChatsStore(ChatsApi &api, TokenProvider sessionToken,
                                       QObject *parent)
    : QObject(parent), m_api(api), m_sessionToken(std::move(sessionToken))
{
}

ArchivedChatsStore::~ArchivedChatsStore() = default;

std::optional<QString> ArchivedChatsStore::session() const
{
    return currentAccessToken(m_sessionToken);
}

QCoro::Task<> ArchivedChatsStore::refresh()
{
    const auto token = session();
    if (!token || m_disposed)
        co_return;
    // Begun without looking at m_busy, since a refresh may overtake a running read.
    const quint64 generation = m_generation.begin();
    m_busy = true;
    m_phase = ArchivePhase::loading;
    m_error.reset();
    notify();
    co_await readPage(
        *token, std::nullopt, generation,
        [this](ChatListPage page) {
            std::vector<ChatListItem> items;
            appendNew(items, std::move(page.items));
            m_items = std::move(items);
            // The page limit counts afresh from here. When follow() refuses the cursor none is
            // kept, and hasMore() turns false.
            m_walk = CursorWalk(kMaxArchivePages);
            m_nextCursor = m_walk.follow(page.nextCursor) ? page.nextCursor : std::nullopt;
            m_phase = ArchivePhase::ready;
        },
        [this](const QString &message) {
            m_error = message; // the rows already shown stay
            m_phase = ArchivePhase::failed;
        });
}

QCoro::Task<> ArchivedChatsStore::loadMore()
{
    const auto token = session();
    if (!token || !m_nextCursor || m_busy || m_disposed)
        co_return;
    m_busy = true;
    notify();
    // A failure leaves m_nextCursor as it was, so the next call asks for the same page again.
    co_await readPage(
        *token, m_nextCursor, m_generation.current(),
        [this](ChatListPage page) {
            appendNew(m_items, std::move(page.items));
            m_nextCursor = m_walk.follow(page.nextCursor) ? page.nextCursor : std::nullopt;
        },
        [this](const QString &message) { m_error = message; }); // the phase stays
}

QCoro::Task<> ArchivedChatsStore::readPage(QString token, std::optional<QString> cursor,
                                           quint64 generation, Apply apply, Failed failed)
{
    QPointer self(this);
    const auto current = [&] {
        // The store may be destroyed during the wait, so self is tested before a member is
        // touched.
        return self && !m_disposed && m_generation.isCurrent(generation);
    };
    const auto settle = [&] {
        // An overtaken read must not release the flag, which by then belongs to the newer refresh.
        if (!current())
            return;
        m_busy = false;
        notify();
    };
    try {
        ChatListPage page = co_await m_api.list(token, true, cursor);
        if (current())
            apply(std::move(page));
    } catch (const ChatsApiException &failure) {
        if (current())
            failed(failure.message());
    } catch (...) {
        // Released before rethrowing; otherwise later loadMore() calls would return at once.
        settle();
        throw;
    }
    settle();
}

void ArchivedChatsStore::forget(const QString &chatId)
{
    std::erase_if(m_items, [&](const ChatListItem &item) { return item.id == chatId; });
    notify();
}

void ArchivedChatsStore::dispose()
{
    m_disposed = true;
}

void ArchivedChatsStore::notify()
{
    if (!m_disposed)
        emit changed();
}

} // namespace quillora

#include "moc_archived_chats_store.cpp"
