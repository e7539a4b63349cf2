/*
 * Keeps the state of a message search, from typed text to paged hits, and tells listeners through
 * changed. ask goes through replace, which starts a generation and arms the pause timer; the timer
 * or retry then calls run for the first page, and loadMore merges in further ones. After a
 * request, the generation, the disposed flag and a QPointer decide whether its reply still counts,
 * since the query can change or the store can go away while the coroutine is suspended.
 */
#include "features/messages/data/message_search_store.h"

#include "core/async/spawn.h"
#include "features/messages/data/messages_api.h"

#include <QHash>
#include <QPointer>

namespace quillora {

MessageSearchStore::MessageSearchStore(MessagesApi &api, TokenProvider sessionToken, Clock &clock,
                                       MessageSearchQuery initial, QObject *parent)
    : QObject(parent),
      m_api(api),
      m_sessionToken(std::move(sessionToken)),
      m_clock(clock),
      m_query(std::move(initial))
{
}

MessageSearchStore::~MessageSearchStore() = default;

void MessageSearchStore::ask(const QString &text)
{
    replace(m_query.withText(text));
}

void MessageSearchStore::replace(const MessageSearchQuery &query)
{
    // An unchanged query keeps its timer, hits and generation; running the same text again is left
    // to retry.
    if (m_disposed || query == m_query)
        return;
    m_query = query;
    m_generation.begin();
    m_pauseTimer.cancel();
    m_nextCursor.reset();
    m_error.reset();
    // A page load made stale by the new generation no longer clears this flag itself, so it is
    // cleared here.
    m_loadingMore = false;

    if (!m_query.isSearchable()) {
        m_results.clear();
        m_phase = MessageSearchPhase::Idle;
        notify();
        return;
    }
    // The hits of the previous query stay until the new ones arrive.
    m_phase = MessageSearchPhase::Searching;
    notify();
    // With "ab" typed at 0 ms and "abc" at 200 ms, the first timer is cancelled and one search
    // starts at 500 ms. The generation read on firing is still this query's own, because replace
    // and retry cancel the timer whenever they begin a new one.
    m_pauseTimer = m_clock.singleShot(kMessageSearchPause, this, [this] {
        spawn(run(m_generation.current()), "message search");
    });
}

QCoro::Task<> MessageSearchStore::run(quint64 generation)
{
    const auto token = m_sessionToken();
    if (!token)
        co_return; // stays searching until the next query or retry
    const MessageSearchQuery query = m_query;
    QPointer<MessageSearchStore> self(this);
    try {
        MessageSearchPage page = co_await m_api.search(
            {.chatId = query.chatId, .query = query.trimmedText()}, *token);
        // self is tested first, as the other two tests read members of a store that may be gone.
        if (!self || m_disposed || !m_generation.isCurrent(generation))
            co_return;
        m_results = std::move(page.results);
        m_nextCursor = std::move(page.nextCursor);
        m_phase = MessageSearchPhase::Ready;
        m_error.reset();
        notify();
    } catch (const MessagesApiException &error) {
        if (!self || m_disposed || !m_generation.isCurrent(generation))
            co_return;
        m_error = error.message();
        // Unlike a failed loadMore, a failed first page drops the hits, which may belong to an
        // earlier query.
        m_results.clear();
        m_nextCursor.reset();
        m_phase = MessageSearchPhase::Failed;
        notify();
    }
}

QCoro::Task<> MessageSearchStore::loadMore()
{
    if (m_disposed || !m_nextCursor || m_loadingMore || m_phase != MessageSearchPhase::Ready)
        co_return;
    const auto token = m_sessionToken();
    if (!token)
        co_return;

    const quint64 generation = m_generation.current();
    const MessageSearchQuery query = m_query;
    const QString cursor = *m_nextCursor;
    m_loadingMore = true;
    notify();

    QPointer<MessageSearchStore> self(this);
    const auto stillCurrent = [&] {
        return self && !m_disposed && m_generation.isCurrent(generation);
    };
    const auto finish = [&] {
        // A newer search may already have its own page load under way, and the flag must then stay
        // set.
        if (!stillCurrent())
            return;
        m_loadingMore = false;
        notify();
    };
    try {
        MessageSearchPage page = co_await m_api.search(
            {.chatId = query.chatId, .query = query.trimmedText(), .cursor = cursor}, *token);
        if (stillCurrent()) {
            mergePage(page.results);
            m_nextCursor = std::move(page.nextCursor);
            m_error.reset();
            notify();
        }
    } catch (const MessagesSearchCursorException &) {
        // The cursor went stale: the hits stay, but this search cannot be paged any further.
        if (stillCurrent()) {
            m_nextCursor.reset();
            m_error = QStringLiteral("Дальше не листается — начните поиск заново");
            notify();
        }
    } catch (const MessagesApiException &error) {
        // The cursor stays, so the same page can be asked for again.
        if (stillCurrent()) {
            m_error = error.message();
            notify();
        }
    } catch (...) {
        finish();
        throw;
    }
    finish();
}

QCoro::Task<> MessageSearchStore::retry()
{
    if (m_disposed || !m_query.isSearchable())
        co_return;
    m_pauseTimer.cancel();
    const quint64 generation = m_generation.begin();
    m_nextCursor.reset();
    m_error.reset();
    m_loadingMore = false;
    m_phase = MessageSearchPhase::Searching;
    notify();
    co_await run(generation);
}

void MessageSearchStore::mergePage(const QList<MessageSearchResult> &page)
{
    // Pages may overlap. Hits a, b merged with a page b, c become a, b, c, where b is the newer
    // copy at its old place.
    QHash<QString, qsizetype> positions;
    positions.reserve(m_results.size() + page.size());
    for (qsizetype i = 0; i < m_results.size(); ++i)
        positions.insert(m_results.at(i).messageId, i);
    for (const auto &hit : page) {
        if (const auto found = positions.constFind(hit.messageId); found != positions.cend()) {
            m_results[*found] = hit;
        } else {
            positions.insert(hit.messageId, m_results.size());
            m_results.append(hit);
        }
    }
}

void MessageSearchStore::dispose()
{
    m_disposed = true;
    m_pauseTimer.cancel();
}

void MessageSearchStore::notify()
{
    if (!m_disposed)
        emit changed();
}

} // namespace quillora

#include "moc_message_search_store.cpp"
