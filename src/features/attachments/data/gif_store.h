#pragma once
// GIF search: the current query, the pages loaded for it with their cursor, the phase and
// failure of the last load, the locale and country sent with every request, and the account's
// recently sent GIFs, read from and written to its recent-GIFs cache.
//
// A search starts 350 ms after the last change of the text (typing within the pause restarts
// it); an empty text lists trending. Every load takes the next generation, and a load that a
// later search, load or clear() overtook drops its outcome. A refused next page whose cursor
// the server no longer knows starts the same query over from the first page, silently.
//
// Everything runs on the UI thread. `changed` announces every change of what screens read.

#include "core/time/clock.h"
#include "core/util/enum_names.h"
#include "features/attachments/data/gifs_api.h"
#include "features/attachments/presentation/gif_items_model.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace quillora {

class RecentGifsCache;

enum class GifPhase { idle, loading, ready, failed };
QUILLORA_ENUM_NAMES(GifPhase,
                    {GifPhase::idle, "idle"},
                    {GifPhase::loading, "loading"},
                    {GifPhase::ready, "ready"},
                    {GifPhase::failed, "failed"});

class GifStore : public QObject {
    Q_OBJECT
    Q_PROPERTY(QObject *items READ itemsModel CONSTANT)
    Q_PROPERTY(bool isSearching READ isSearching NOTIFY changed)
    Q_PROPERTY(QString phase READ phaseName NOTIFY changed)
    // The failure's name ("offline", "rateLimited", ...), empty when there is none.
    Q_PROPERTY(QString failure READ failureName NOTIFY changed)
    Q_PROPERTY(QString query READ query NOTIFY changed)
    Q_PROPERTY(bool loadingMore READ loadingMore NOTIFY changed)
    Q_PROPERTY(bool hasMore READ hasMore NOTIFY changed)

public:
    using TokenProvider = std::function<std::optional<QString>()>;
    using Revalidate = std::function<void()>;

    static constexpr Duration kSearchPause = std::chrono::milliseconds(350);

    // `api` and `clock` must outlive the store.
    GifStore(GifsApi &api, TokenProvider sessionToken, Revalidate onSessionInvalid, Clock &clock,
             QObject *parent = nullptr);
    ~GifStore() override;

    // --- what screens read
    // The results while searching or without recents; else the recents, then the results
    // that are not recents (by asset id).
    QList<GifItem> items() const;
    GifItemsModel *itemsModel() { return &m_model; }
    bool isSearching() const { return !m_query.isEmpty(); }
    GifPhase phase() const { return m_phase; }
    QString phaseName() const;
    const std::optional<GifFailure> &failure() const { return m_failure; }
    QString failureName() const;
    const QString &query() const { return m_query; }
    bool loadingMore() const { return m_loadingMore; }
    bool hasMore() const { return m_cursor.has_value(); }
    const QList<GifItem> &recents() const { return m_recents; }
    const QString &locale() const { return m_locale; }
    const std::optional<QString> &country() const { return m_country; }

    // --- operations
    // Loads the first page unless the phase is ready or loading.
    QCoro::Task<> open();
    // The trimmed text becomes the query; it is loaded after the pause.
    Q_INVOKABLE void searchFor(const QString &text);
    // The next page, when a cursor exists, the phase is ready and no next page is loading.
    QCoro::Task<> loadMore();
    // The first page again.
    QCoro::Task<> retry();
    // A sent GIF goes to the front of the recents and into the bound cache (failures of the
    // cache are ignored).
    QCoro::Task<> remember(GifItem item);
    // Binds (or, with none, unbinds) the recent-GIFs cache and shows its recents. A read that
    // another binding overtook is dropped, so one account never shows another's recents.
    QCoro::Task<> useCache(std::shared_ptr<RecentGifsCache> cache);
    // Forgets everything of the workspace; the cache binding, locale and country stay.
    void clear();
    // Locale "ru", or "ru-<country>" with a non-empty country. Announces and loads nothing.
    void useAppLocale(const std::optional<QString> &country);
    void useLocale(const std::optional<QString> &country, const QString &tag);

    // The same operations started from QML, which cannot await.
    Q_INVOKABLE void requestOpen();
    Q_INVOKABLE void requestMore();
    Q_INVOKABLE void requestRetry();

    // Stops all work; later outcomes are dropped.
    void dispose();

signals:
    void changed();

private:
    QCoro::Task<> load(bool fromFirstPage);
    void searchPauseEnded();
    void announce();

    GifsApi &m_api;
    TokenProvider m_sessionToken;
    Revalidate m_onSessionInvalid;
    Clock &m_clock;
    GifItemsModel m_model;

    QList<GifItem> m_results;
    QList<GifItem> m_recents;
    GifPhase m_phase = GifPhase::idle;
    std::optional<GifFailure> m_failure;
    QString m_query;
    QString m_locale = QStringLiteral("en");
    std::optional<QString> m_country;
    std::shared_ptr<RecentGifsCache> m_cache;
    quint64 m_cacheBinding = 0;
    std::optional<QString> m_cursor;
    bool m_loadingMore = false;
    Timer m_searchTimer;
    quint64 m_generation = 0;
    bool m_disposed = false;
};

} // namespace quillora
