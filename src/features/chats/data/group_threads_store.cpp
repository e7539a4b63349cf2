/*
 * Reads a group's threads into two independent sections through one shared routine. The three
 * public loads differ only in the section they pass to read() and in whether it starts over or
 * follows the stored cursor. Each read announces itself through changed() when it starts and again
 * when it ends, unless the store was disposed.
 */
#include "features/chats/data/group_threads_store.h"

namespace quillora {

GroupThreadsStore::GroupThreadsStore(ChatsApi &api, QString chatId, TokenProvider sessionToken,
                                     QObject *parent)
    : QObject(parent),
      m_api(api),
      m_chatId(std::move(chatId)),
      m_sessionToken(std::move(sessionToken))
{
    m_archive.section.isArchive = true;
}

GroupThreadsStore::~GroupThreadsStore() = default;

std::optional<QString> GroupThreadsStore::session() const
{
    return currentAccessToken(m_sessionToken);
}

QCoro::Task<> GroupThreadsStore::load()
{
    co_await read(m_active, true);
}

QCoro::Task<> GroupThreadsStore::loadMore()
{
    co_await read(m_active, false);
}

QCoro::Task<> GroupThreadsStore::loadArchive()
{
    // Only a successful page sets `loaded`, so after a failed first read the next call asks for
    // the first page again.
    co_await read(m_archive, !m_archive.section.loaded);
}

QCoro::Task<> GroupThreadsStore::read(Reader &reader, bool reset)
{
    ThreadSection &section = reader.section;
    if (m_disposed || section.loading || (!reset && !section.cursor))
        co_return;
    const auto token = session();
    if (!token)
        co_return;
    // Set before the wait, so a second call for this section returns at the check above.
    section.loading = true;
    section.error.reset();
    notify();

    QPointer self(this);
    try {
        ThreadPage page = co_await m_api.threads(section.isArchive,
                                                 reset ? std::nullopt : section.cursor, m_chatId,
                                                 *token);
        // `section` lives inside the store, so it may be touched only after this check.
        if (!self)
            co_return;
        section.loading = false;
        if (m_disposed)
            co_return;
        if (reset) {
            section.items = std::move(page.items);
            reader.walk = CursorWalk(kMaxThreadPages);
        } else {
            // Appended as it came, repeats included.
            for (ChatListItem &item : page.items)
                section.items.push_back(std::move(item));
        }
        // A cursor the walk refuses is stored as none, and the next loadMore() then returns
        // without a request.
        section.cursor = reader.walk.follow(page.nextCursor) ? page.nextCursor : std::nullopt;
        section.loaded = true;
        notify();
    } catch (const ChatsApiException &failure) {
        if (!self)
            co_return;
        section.loading = false;
        if (m_disposed)
            co_return;
        section.error = failure.message(); // the rows already shown stay
        notify();
    } catch (...) {
        if (self) {
            section.loading = false;
            notify();
        }
        throw;
    }
}

void GroupThreadsStore::dispose()
{
    m_disposed = true;
}

void GroupThreadsStore::notify()
{
    if (!m_disposed)
        emit changed();
}

} // namespace quillora

#include "moc_group_threads_store.cpp"
