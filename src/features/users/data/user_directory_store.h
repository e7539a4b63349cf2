#pragma once
// The directory of the active workspace's people. It reads the directory page by page (the
// roster), searches it 300 ms after the last change of the query, fetches single persons that
// are in neither list, and keeps every known person's presence and profile current from the
// realtime events "presence.changed" and "workspace.user.profile_changed". When the connection
// leaves `ready`, every listed person's presence is marked stale (shown as last known); when
// it is ready again, the first roster page is read again to refresh presence.
//
// Late answers are dropped by generations: roster reads, next roster pages, single fetches and
// presence refreshes belong to the roster generation (moved only by clear()); searches and
// next result pages to the search generation (moved by setQuery, retrySearch and clear).
// Events are applied in the order they happened: a presence change older than the last one
// applied to a person is ignored, and changes of persons not known yet wait (at most 500)
// until the person arrives. The ids of the last 500 events are remembered to drop repeats.
//
// `changed` is emitted whenever what a screen shows may have changed; `revision` rises when
// the visible list is replaced.

#include "core/async/shared_task.h"
#include "core/async/subscriptions.h"
#include "core/time/clock.h"
#include "core/util/bounded_fifo_set.h"
#include "core/util/cursor_walk.h"
#include "core/util/enum_names.h"
#include "core/util/ordered_map.h"
#include "features/users/data/users_api.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace quillora {

class RealtimeConnection;
class SocketEvent;

enum class UserDirectoryPhase { idle, loading, ready, failed };
QUILLORA_ENUM_NAMES(UserDirectoryPhase,
                    {UserDirectoryPhase::idle, "idle"},
                    {UserDirectoryPhase::loading, "loading"},
                    {UserDirectoryPhase::ready, "ready"},
                    {UserDirectoryPhase::failed, "failed"});

class UserDirectoryStore : public QObject {
    Q_OBJECT
public:
    using TokenProvider = std::function<std::optional<QString>()>;
    using Revalidate = std::function<void()>;

    static constexpr Duration kSearchPause = std::chrono::milliseconds(300);
    static constexpr std::size_t kEventMemory = 500;
    static constexpr std::size_t kPendingPresenceLimit = 500;
    // Paging guards: a list stops offering more pages after this many, and the search for a
    // direct chat's colleague reads at most this many.
    static constexpr int kMaxPages = 1000;
    static constexpr int kColleagueSearchMaxPages = 100;

    // `onSessionInvalid` runs when a request finds the session invalid (the sign-in owner's
    // revalidation). Subscribes to the connection's events and status at once. `api`,
    // `realtime` and `clock` must outlive the store.
    UserDirectoryStore(UsersApi &api, Revalidate onSessionInvalid, RealtimeConnection &realtime,
                       TokenProvider sessionToken, Clock &clock, QObject *parent = nullptr);
    ~UserDirectoryStore() override;

    // --- what screens show
    // The visible list: search results while a query is set, else the roster; in server order.
    std::vector<WorkspaceUser> users() const;
    bool hasMore() const { return nextCursor().has_value(); }
    std::optional<QString> nextCursor() const;
    // The roster is loaded and holds nobody.
    bool isEmpty() const;
    bool isSearchActive() const { return !m_query.isEmpty(); }
    // The person's shown presence is the last known one (the connection dropped since).
    bool presenceStaleFor(const QString &userId) const { return m_stale.contains(userId); }
    UserDirectoryPhase phase() const { return m_phase; }
    const std::optional<QString> &error() const { return m_error; }
    const std::optional<QString> &moreError() const { return m_moreError; }
    const QString &query() const { return m_query; }
    bool searching() const { return m_searching; }
    const std::optional<QString> &searchError() const { return m_searchError; }
    bool loadingMore() const { return m_loadingMore; }
    qint64 revision() const { return m_revision; }

    // --- lookups
    // The roster, then the search results, then the persons fetched one by one.
    std::optional<WorkspaceUser> user(const QString &id) const;
    // The first person (same order) whose direct chat is `chatId`.
    std::optional<WorkspaceUser> colleagueForDirectChat(const QString &chatId) const;
    // A known person at once; else the running fetch of the id, else a new one. None for a
    // person the server does not know or an invalid session (which is revalidated); other
    // failures (UsersApiException) reach the caller.
    QCoro::Task<std::optional<WorkspaceUser>> resolve(QString id);
    // Like resolve, but reads the person again even when known.
    QCoro::Task<std::optional<WorkspaceUser>> reread(QString id);
    // A known colleague of the direct chat; else searches the directory for `title` (trimmed,
    // not blank) page by page for the person whose direct chat it is. None when not found or
    // on any failure.
    QCoro::Task<std::optional<WorkspaceUser>> findColleagueForDirectChat(QString chatId,
                                                                         QString title);

    // --- operations; none raises
    // Reads the first roster page.
    QCoro::Task<> load();
    // Reads the next page of the visible list.
    QCoro::Task<> loadMore();
    // Sets the trimmed query; a non-empty one is searched 300 ms later, unless it changes
    // again meanwhile; an empty one shows the roster again.
    void setQuery(const QString &text);
    // Searches the current query again at once (loads the roster without a query).
    QCoro::Task<> retrySearch();
    // Reads the first roster page again to refresh the presence of the persons on it.
    QCoro::Task<> refreshPresence();
    // Forgets everything of the session (sign-out, workspace left). `revision` stays.
    void clear();
    void dispose();

signals:
    void changed();

private:
    using UserMap = OrderedMap<QString, WorkspaceUser>;
    using FetchResult = std::optional<WorkspaceUser>;
    struct PendingPresence {
        PresenceStatus status = PresenceStatus::unknown;
        Instant occurredAt;
        std::optional<Instant> lastSeenAt;
    };
    struct InFlight {
        quint64 ticket = 0;
        SharedTask<FetchResult> task;
    };
    // One page read: the page, or the failure of the users client.
    struct PageOutcome {
        std::optional<WorkspaceUserPage> page;
        std::optional<QString> failure; // the client's message
        bool sessionInvalid = false;
    };
    // One of the two lists the screens page through.
    struct Listing {
        UserMap users;
        std::optional<QString> cursor;
        CursorWalk walk{kMaxPages};
    };

    QCoro::Task<PageOutcome> readPage(QString token, std::optional<QString> query,
                                      std::optional<QString> cursor);
    QCoro::Task<> runSearch(quint64 generation);
    QCoro::Task<> loadMoreOf(bool results);
    QCoro::Task<FetchResult> fetchShared(QString id);
    QCoro::Task<FetchResult> fetchOne(QString id, quint64 ticket);
    void fail(const QString &text);
    void revalidate();
    static void startListing(Listing &listing, const WorkspaceUserPage &page);
    static void mergeIntoListing(Listing &listing, const WorkspaceUserPage &page);
    void pruneStale();
    const UserMap &visible() const;
    const Listing &visibleListing() const;

    // Adopting persons read from the server, and events (user_directory_events.cpp).
    void adopt(const std::vector<WorkspaceUser> &persons);
    void replace(const QString &id, const WorkspaceUser &person);
    const WorkspaceUser *findListed(const QString &id) const;
    const WorkspaceUser *findKnown(const QString &id) const;
    void onEvent(const SocketEvent &event);
    // The envelope's version is one this store reads and its id was not applied before.
    bool isNewEvent(const SocketEvent &event) const;
    void remember(const SocketEvent &event);
    void onPresenceChanged(const SocketEvent &event);
    void onProfileChanged(const SocketEvent &event);
    void applyPresence(const QString &userId, PresenceStatus status, Instant occurredAt,
                       std::optional<Instant> lastSeenAt);
    void onRealtimeStatus();
    void notify();

    UsersApi &m_api;
    Revalidate m_onSessionInvalid;
    RealtimeConnection *m_realtime;
    TokenProvider m_sessionToken;
    Clock &m_clock;

    Listing m_roster;
    Listing m_results;
    UserMap m_fetched;
    QHash<QString, InFlight> m_inFlight;
    quint64 m_fetchTickets = 0;
    QString m_query;
    UserDirectoryPhase m_phase = UserDirectoryPhase::idle;
    std::optional<QString> m_error;
    std::optional<QString> m_moreError;
    bool m_searching = false;
    std::optional<QString> m_searchError;
    bool m_loadingMore = false;
    qint64 m_revision = 0;
    quint64 m_rosterGeneration = 0;
    quint64 m_searchGeneration = 0;
    std::optional<quint64> m_moreTicket;
    quint64 m_moreTickets = 0; // never reset
    Timer m_searchTimer;
    QHash<QString, Instant> m_confirmedAt;
    OrderedMap<QString, PendingPresence> m_pendingPresence;
    BoundedFifoSet<QString> m_seenEventIds{kEventMemory};
    QSet<QString> m_stale;
    bool m_wasReady = false;
    bool m_disposed = false;
    Subscriptions m_subscriptions;
};

} // namespace quillora
