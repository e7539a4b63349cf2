/*
 * Keeps the list behind a GIF picker: recents from a bound cache, results paged from the server,
 * and the phase, failure and cursor that belong to them. Opening, retrying, paging, the end of the
 * search pause and a stale cursor all run through load, which takes its inputs before the wait and
 * writes the outcome afterwards. Because the store can change while a coroutine waits,
 * m_generation marks which load may still write, and m_cacheBinding does the same for cache reads.
 */
#include "features/attachments/data/gif_store.h"

#include "core/async/spawn.h"
#include "core/json/json.h"
#include "features/cache/data/recent_gifs_cache.h"

#include <QDebug>
#include <QPointer>
#include <QSet>

#include <chrono>

namespace quillora {

GifStore::GifStore(GifsApi &api, TokenProvider sessionToken, Revalidate onSessionInvalid,
                   Clock &clock, QObject *parent)
    : QObject(parent)
    , m_api(api)
    , m_sessionToken(std::move(sessionToken))
    , m_onSessionInvalid(std::move(onSessionInvalid))
    , m_clock(clock)
{
}

GifStore::~GifStore()
{
    dispose();
}

void GifStore::dispose()
{
    // load and useCache test this flag again after their waits, so a reply that arrives later
    // writes nothing.
    m_disposed = true;
    m_searchTimer.cancel();
    ++m_generation;
    ++m_cacheBinding;
    // The account's database may close and go once the root is disposed.
    m_cache.reset();
}

QList<GifItem> GifStore::items() const
{
    if (m_recents.isEmpty() || !m_query.isEmpty())
        return m_results;
    QSet<QString> recentIds;
    for (const GifItem &item : m_recents)
        recentIds.insert(item.assetId);
    // With recents A, B and results B, C the list is A, B, C: a recent keeps its place in front
    // and its copy among the results is skipped.
    QList<GifItem> shown = m_recents;
    for (const GifItem &item : m_results) {
        if (!recentIds.contains(item.assetId))
            shown.append(item);
    }
    return shown;
}

QString GifStore::phaseName() const
{
    return toName(m_phase);
}

QString GifStore::failureName() const
{
    return m_failure ? gifFailureName(*m_failure) : QString();
}

void GifStore::announce()
{
    // The model is refreshed before the signal, so a handler of changed that reads it finds the
    // new list.
    m_model.setItems(items());
    emit changed();
}

QCoro::Task<> GifStore::open()
{
    // The phase is already loading during the search pause, so opening then does not send a
    // request ahead of the timer.
    if (m_disposed || m_phase == GifPhase::ready || m_phase == GifPhase::loading)
        co_return;
    co_await load(true);
}

QCoro::Task<> GifStore::retry()
{
    if (m_disposed)
        co_return;
    co_await load(true);
}

QCoro::Task<> GifStore::loadMore()
{
    if (m_disposed || m_loadingMore || !m_cursor || m_phase != GifPhase::ready)
        co_return;
    // Set before the load starts, so a repeated call returns at the check above instead of
    // overtaking the running load with a second request for the same cursor.
    m_loadingMore = true;
    announce();
    co_await load(false);
}

void GifStore::requestOpen()
{
    spawn(open(), "gif open");
}

void GifStore::requestMore()
{
    spawn(loadMore(), "gif next page");
}

void GifStore::requestRetry()
{
    spawn(retry(), "gif retry");
}

QCoro::Task<> GifStore::load(bool fromFirstPage)
{
    const std::optional<QString> token = m_sessionToken ? m_sessionToken() : std::nullopt;
    if (!token) {
        // A next page asked for without a session cannot start: let the guard open again.
        if (!fromFirstPage && m_loadingMore) {
            m_loadingMore = false;
            announce();
        }
        co_return;
    }
    // Compared again after the wait: if load 5 is waiting when searchFor moves the counter to 6,
    // the reply of 5 is dropped, however late it comes.
    const quint64 generation = ++m_generation;
    if (fromFirstPage) {
        m_phase = GifPhase::loading;
        m_failure.reset();
        announce();
    }
    GifRequest request{m_country, fromFirstPage ? std::nullopt : m_cursor, m_locale, *token};
    const QString query = m_query;

    // Turns null when the store is destroyed during the wait, so it is tested before any member is
    // read.
    QPointer self(this);
    GifPage page;
    std::optional<GifFailure> failure;
    std::optional<Duration> retryAfter;
    bool sessionInvalid = false;
    try {
        if (query.isEmpty())
            page = co_await m_api.trending(std::move(request));
        else
            page = co_await m_api.search(std::move(request), query);
    } catch (const GifsSessionInvalidException &error) {
        // The derived type has to be caught before GifsApiException, which would otherwise take it
        // and leave sessionInvalid false.
        failure = error.failure();
        sessionInvalid = true;
    } catch (const GifsApiException &error) {
        failure = error.failure();
        retryAfter = error.retryAfter();
    }
    if (!self || m_disposed || generation != m_generation)
        co_return;

    if (!failure) {
        // Old results go only once the first page is here, so a retry keeps the earlier list on
        // screen while it loads.
        if (fromFirstPage)
            m_results.clear();
        m_results.append(page.items);
        m_cursor = page.nextCursor;
        m_phase = GifPhase::ready;
        m_failure.reset();
        m_loadingMore = false;
        announce();
        co_return;
    }

    QString line = QStringLiteral("[gif] refused ") + gifFailureName(*failure);
    if (retryAfter) {
        // Whole seconds, rounded down: a wait of 1500 ms is logged as 1.
        line += QStringLiteral(" retryAfterSeconds=%1")
                    .arg(std::chrono::duration_cast<std::chrono::seconds>(*retryAfter).count());
    }
    qDebug().noquote() << line;
    m_loadingMore = false;
    if (sessionInvalid && m_onSessionInvalid)
        m_onSessionInvalid();
    // The callback runs outside code that may dispose or destroy the store, so both are checked
    // again before members are touched.
    if (!self || m_disposed)
        co_return;
    // The list cannot be continued from this cursor. The first page is started as its own task,
    // and this coroutine ends without recording a failure.
    if (*failure == GifFailure::staleCursor) {
        m_cursor.reset();
        spawn(load(true), "gif first page after a stale cursor");
        co_return;
    }
    m_failure = failure;
    m_phase = GifPhase::failed;
    announce();
}

void GifStore::searchFor(const QString &text)
{
    // Going from "cat" to "cat " changes nothing after trimming, so a running pause is not
    // restarted.
    const QString trimmed = text.trimmed();
    if (m_disposed || trimmed == m_query)
        return;
    m_query = trimmed;
    m_searchTimer.cancel();
    // Moved on now rather than when the pause ends, so a reply for the old text cannot fill the
    // list cleared below.
    ++m_generation;
    m_results.clear();
    m_cursor.reset();
    m_failure.reset();
    m_loadingMore = false;
    m_phase = GifPhase::loading;
    announce();
    m_searchTimer = m_clock.singleShot(kSearchPause, this, [this] { searchPauseEnded(); });
}

void GifStore::searchPauseEnded()
{
    if (m_disposed)
        return;
    // Without a session the load would do nothing and leave the spinner turning for good.
    const std::optional<QString> token = m_sessionToken ? m_sessionToken() : std::nullopt;
    if (!token) {
        m_phase = GifPhase::failed;
        m_failure = GifFailure::session;
        announce();
        return;
    }
    spawn(load(true), "gif search");
}

QCoro::Task<> GifStore::remember(GifItem item)
{
    if (m_disposed)
        co_return;
    // Removing the earlier entry keeps an asset id once in the list: sending C with recents A, B,
    // C gives C, A, B.
    m_recents.removeIf([&](const GifItem &recent) { return recent.assetId == item.assetId; });
    m_recents.prepend(item);
    announce();
    // This local share keeps the cache alive through the wait, even if dispose or useCache lets go
    // of m_cache meanwhile.
    const std::shared_ptr<RecentGifsCache> cache = m_cache;
    if (!cache)
        co_return;
    try {
        co_await cache->remember(item.assetId, item.toJson());
    } catch (const std::exception &error) {
        // The GIF stays first among the in-memory recents; the cache catches up next time.
        qDebug().noquote() << QStringLiteral("[gif] could not store a recent GIF: %1")
                                  .arg(QString::fromUtf8(error.what()));
    }
}

QCoro::Task<> GifStore::useCache(std::shared_ptr<RecentGifsCache> cache)
{
    if (m_disposed)
        co_return;
    const quint64 binding = ++m_cacheBinding;
    m_cache = cache;
    // Emptied before the read, so the previous binding's recents disappear at once, also when no
    // cache follows.
    m_recents.clear();
    announce();
    if (!cache)
        co_return;
    QPointer self(this);
    const QList<Json> rows = co_await cache->read();
    // Another binding (sign-out, another account) came meanwhile: these rows are not its own.
    if (!self || m_disposed || binding != m_cacheBinding)
        co_return;
    QList<GifItem> recents;
    for (const Json &row : rows) {
        // A row that does not parse is skipped; the remaining rows still show.
        if (auto item = GifItem::fromJson(row))
            recents.append(std::move(*item));
    }
    m_recents = std::move(recents);
    announce();
}

void GifStore::clear()
{
    // Outdates a load still waiting, whose reply would otherwise bring back results cleared below.
    ++m_generation;
    m_searchTimer.cancel();
    m_results.clear();
    m_recents.clear();
    m_query.clear();
    m_cursor.reset();
    m_failure.reset();
    m_loadingMore = false;
    m_phase = GifPhase::idle;
    announce();
}

void GifStore::useAppLocale(const std::optional<QString> &country)
{
    // Counts from the next request on; a load already waiting was sent with the old values.
    m_country = country;
    m_locale = country && !country->isEmpty() ? QStringLiteral("ru-") + *country
                                              : QStringLiteral("ru");
}

void GifStore::useLocale(const std::optional<QString> &country, const QString &tag)
{
    m_country = country;
    m_locale = tag;
}

} // namespace quillora

#include "moc_gif_store.cpp"
