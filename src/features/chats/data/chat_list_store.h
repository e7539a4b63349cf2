#pragma once
// The one chat list of the signed-in workspace: the sidebar's rows (every chat the user belongs
// to that is not archived), the user's own threads, and rows that screens hold open outside the
// list (an archived chat or a thread being viewed).
//
// Three sources are merged without going backwards: the list snapshot (its first page carries
// the account feed position it was taken at), the account event feed (sync pages and realtime
// events with increasing sequence numbers) and the account's cache. The store catches up from
// the snapshot's position, then applies live events that follow on without a gap; an event
// that leaves a gap, or arrives before any baseline, waits in a bounded buffer while the store
// catches up again.
//
// The class is split by concern over several files:
//   chat_list_store.cpp           construction, reads, the sorted rows, clear and dispose
//   chat_list_store_load.cpp      the snapshot, catch-up, going live, next pages, resume
//   chat_list_store_threads.cpp   the user's threads and their parents' titles
//   chat_list_store_events.cpp    live events, revocations and departures
//   chat_list_store_commands.cpp  pin, mute, archive, delete, leave, creation, group reads
//   chat_list_store_drafts.cpp    draft writes, spent drafts and read state
//   chat_list_store_cache.cpp     the cache: hydrate, write-through, page overlay, reconcile
//
// Rules every part keeps:
//   - `m_rows` changes only through placeRow / takeRow / clearRows, which keep the ordered
//     list (items()) in step without sorting it again for a single row.
//   - Every coroutine takes `QPointer self(this)` before its first co_await and, after each
//     await, drops its answer when the store was disposed or the generation (m_epoch) moved on.
//   - The five announcement streams reach their listeners after the step that emitted them
//     (queued, in order); nothing is announced once the store is disposed.
//   - A wrongly typed value inside an event's or a cache's record is a malformed record: it is
//     skipped like one.

#include "core/async/operation_fence.h"
#include "core/async/shared_task.h"
#include "core/async/single_flight.h"
#include "core/async/subscriptions.h"
#include "core/time/clock.h"
#include "core/util/bounded_fifo_set.h"
#include "features/chats/data/chat_list_phase.h"
#include "features/chats/data/chat_list_timeline_hooks.h"
#include "features/chats/domain/chat_departure.h"
#include "features/chats/domain/chat_list_item.h"
#include "features/chats/domain/chat_member_page.h"
#include "features/chats/domain/chat_move.h"
#include "features/chats/domain/group_capabilities.h"
#include "features/chats/domain/read_state.h"
#include "features/realtime/domain/socket_event.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace quillora {

class ChatListCache;
class ChatsApi;
class RealtimeConnection;
struct ChatListPage;

// Rows are immutable values shared freely with screens.
using ChatListItemPtr = std::shared_ptr<const ChatListItem>;

inline ChatListItemPtr sharedRow(ChatListItem row)
{
    return std::make_shared<const ChatListItem>(std::move(row));
}

// The user's standing in a group: an owner or admin, and what the group allows.
struct ChatStanding {
    bool admin = false;
    GroupCapabilities can;

    bool operator==(const ChatStanding &) const = default;
};

class ChatListStore : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString phase READ phaseName NOTIFY changed)
    Q_PROPERTY(bool hasMore READ hasMore NOTIFY changed)
    Q_PROPERTY(bool loadingMore READ loadingMore NOTIFY changed)
    Q_PROPERTY(qint64 totalUnread READ totalUnread NOTIFY changed)
    Q_PROPERTY(qint64 totalMentions READ totalMentions NOTIFY changed)
    Q_PROPERTY(qint64 threadsUnread READ threadsUnread NOTIFY changed)
    Q_PROPERTY(qint64 threadsMentions READ threadsMentions NOTIFY changed)
    Q_PROPERTY(bool creating READ creating NOTIFY changed)
    Q_PROPERTY(QString createError READ createErrorText NOTIFY changed)

public:
    using TokenProvider = std::function<std::optional<QString>()>;
    // The sign-in owner's revalidation; completes when the session was confirmed or dropped.
    using Revalidate = std::function<QCoro::Task<>()>;

    static constexpr int kPageLimit = 30;
    // Applied event ids remembered to drop repeats.
    static constexpr std::size_t kSeenEventLimit = 500;
    // Live events held back while not live; one more makes the held ones go and the store
    // catch up again from its cursor, which replays them.
    static constexpr qsizetype kBufferLimit = 1000;
    // A catch-up that meets an invalid session asks for revalidation and, once the session is
    // confirmed, tries again this many times before it goes live with what it has.
    static constexpr int kCatchUpSessionRetries = 3;
    // Guards of the paging loops against a server that never ends its list.
    static constexpr int kMaxSyncPages = 1000;
    static constexpr int kMaxThreadPages = 1000;
    static constexpr int kMaxReconcilePages = 1000;
    static constexpr int kMaxListPages = 1000;

    // Subscribes to the connection's events and follows its status from here on.
    ChatListStore(ChatsApi &api, Revalidate revalidate, RealtimeConnection &realtime,
                  TokenProvider sessionToken, Clock &clock, QObject *parent = nullptr);
    ~ChatListStore() override;

    // --- reads (none of them notifies)
    ChatListPhase phase() const { return m_phase; }
    QString phaseName() const { return toName(m_phase); }
    bool hasMore() const { return m_nextCursor.has_value(); }
    bool loadingMore() const { return m_loadingMore; }
    // The list rows in the order of ChatListItem::compare. The same list until the rows change.
    const QList<ChatListItemPtr> &items() const;
    // The user's threads: later activity first, then ascending id.
    QList<ChatListItemPtr> threads() const;
    // In the list (held rows do not count).
    bool contains(const QString &chatId) const { return m_rows.contains(chatId); }
    // The list row, else the held row, else null.
    ChatListItemPtr byId(const QString &chatId) const;
    // Sums over the list rows, muted chats included.
    qint64 totalUnread() const;
    qint64 totalMentions() const;
    // Sums over the user's threads.
    qint64 threadsUnread() const;
    qint64 threadsMentions() const;
    // The title of byId(chatId), else the remembered title of a thread's parent chat.
    std::optional<QString> parentTitleOf(const QString &chatId) const;
    bool creating() const { return m_creating; }
    const std::optional<QString> &createError() const { return m_createError; }
    QString createErrorText() const { return m_createError.value_or(QString()); }
    bool isDisposed() const { return m_disposed; }

    // --- loading (chat_list_store_load.cpp)
    // The first page, the catch-up with the account feed and the cache reconcile. Calls are
    // not coalesced. Nothing without a session.
    QCoro::Task<> load();
    // The next page; while one runs every call shares it.
    QCoro::Task<> loadMore();
    // Pages until none is left (before a search over all chats).
    QCoro::Task<> loadAllPages();
    // Up to date after the application resumed and after every committed send.
    QCoro::Task<> recoverOnResume();
    // Keeps a row that is not in the list (an archived chat, a thread) resolvable through byId
    // while a screen shows it; a row already held is merged with it as threads are.
    void holdOpen(const ChatListItem &row);
    // Sign-out and leaving a workspace: forgets the rows and everything learnt about them;
    // answers still on their way are dropped. Keeps the subscriptions and the attached cache.
    void clear();
    // Ends the store: no more events, answers, announcements or notifications.
    void dispose();

    // --- departures (chat_list_store_events.cpp)
    // The direct-chat pane found its chat gone: close it and check access as a removal would.
    void mayHaveEnded(const QString &chatId);

    // --- commands (chat_list_store_commands.cpp). Each answers none on success or the Russian
    // text to show as a failure.
    QCoro::Task<std::optional<QString>> setPinned(QString chatId, bool pinned);
    QCoro::Task<std::optional<QString>> setMuted(QString chatId, bool muted);
    QCoro::Task<std::optional<QString>> setArchived(QString chatId, bool archived);
    QCoro::Task<std::optional<QString>> deleteChat(QString chatId);
    QCoro::Task<std::optional<QString>> leave(QString chatId);
    // The new row, or null (see createError). Null at once while a creation runs.
    QCoro::Task<ChatListItemPtr> createDirect(QString colleagueId);
    QCoro::Task<ChatListItemPtr> createGroup(QString title, QStringList memberIds,
                                             QString accessType);
    void clearCreateError();
    // Read from the group's details; no standing at all without a session or on any failure.
    QCoro::Task<ChatStanding> standingIn(QString chatId);
    // One page of the group's members, passed through; fails with "Сессия истекла" without a
    // session.
    QCoro::Task<ChatMemberPage> membersOf(QString chatId, std::optional<QString> cursor);

    // --- drafts and read state (chat_list_store_drafts.cpp). Draft writes of one chat run one
    // after another; a failed write is not reported (none), only a missing session is.
    QCoro::Task<std::optional<QString>> saveDraft(QString chatId,
                                                  std::optional<QString> replyToMessageId,
                                                  QString text);
    QCoro::Task<std::optional<QString>> clearDraft(QString chatId);
    // Completes when every draft write of the chat queued so far has finished.
    QCoro::Task<> draftWritesSettled(QString chatId);
    // A chat's timeline reports a read position.
    void applyReadState(const ReadState &state);
    // What the chat timelines are given to reach this store (read state, catch-up after a
    // send). Lives as long as the store.
    TimelineChatListHooks &timelineHooks() { return m_timelineHooks; }

    // --- the cache (chat_list_store_cache.cpp)
    // Attaches the account's cache (null detaches); a list with rows is written to it at once.
    void useCache(std::shared_ptr<ChatListCache> cache);
    const std::shared_ptr<ChatListCache> &cache() const { return m_cache; }
    // Fills an empty list from the cache.
    QCoro::Task<> hydrate();

signals:
    // Any change that screens show.
    void changed();
    // A chat to close if it is open.
    void chatClosed(const QString &chatId);
    // The user's access to a chat ended for good.
    void accessRevoked(const QString &chatId);
    // A chat moved to another workspace (once per chat until it is granted again).
    void chatMoved(const quillora::ChatMove &move);
    // A chat left the list because it was archived or unarchived elsewhere.
    void archiveChanged(const QString &chatId);
    // A group, channel or thread left the list for a reason worth telling.
    void departures(const quillora::ChatDeparture &departure);

private:
    friend class ChatListStoreProbe; // tests read the live position through it

    using RowMap = QHash<QString, ChatListItemPtr>;
    using Overlay = QHash<QString, ChatListItemPtr>; // null: removed meanwhile
    enum class CatchUpEnd { finished, reset, sessionInvalid, dropped };
    enum class DraftWrite { save, clear };

    // --- rows and order (chat_list_store.cpp)
    void placeRow(ChatListItemPtr row);
    ChatListItemPtr takeRow(const QString &chatId);
    void clearRows();
    void notify();
    // Hands an announcement to the listeners after the current step.
    void announce(std::function<void()> emission);
    std::optional<QString> sessionToken() const;
    // Static so that an answer reaching a destroyed store asks only its QPointer: no member
    // of the store is touched (not even called) once it is gone.
    static bool isStale(const QPointer<ChatListStore> &self, quint64 generation);
    void revalidate();
    ChatListItemPtr listRow(const QString &chatId) const { return m_rows.value(chatId); }
    static const QString &sessionExpiredText();
    // A chat record of an event or a merge; null when malformed (a wrongly typed value
    // included).
    static ChatListItemPtr readRow(const Json &object);

    // --- loading (chat_list_store_load.cpp)
    QCoro::Task<> loadSnapshot();
    SharedTask<> catchUp();
    void startCatchUp();
    QCoro::Task<> driveCatchUp(quint64 flight);
    QCoro::Task<CatchUpEnd> runCatchUp();
    void finishCatchUp();
    void drainBuffer();
    void holdBack(const SocketEvent &event);
    void onRealtimeStatus();
    QCoro::Task<> loadNextPage();

    // --- threads (chat_list_store_threads.cpp)
    SharedTask<> readMine();
    QCoro::Task<> loadMine();
    void readParents(bool refresh);
    QCoro::Task<> readParent(QString parentId);
    void putMine(const ChatListItemPtr &thread);
    void keepParentTitle(const ChatListItemPtr &row);
    // The thread merge: a held or own thread updated by a newer, possibly partial, record.
    static ChatListItemPtr mergedThread(const ChatListItemPtr &held,
                                        const ChatListItemPtr &incoming);

    // --- events and departures (chat_list_store_events.cpp)
    void onEvent(const SocketEvent &event);
    void apply(const SocketEvent &event, bool live);
    // The chat id an upsert changed or a removal removed; none when no row changed.
    struct EventChange {
        std::optional<QString> upserted;
        std::optional<QString> removed;
    };
    EventChange applyUpsert(const SocketEvent &event);
    EventChange applyRemoval(const SocketEvent &event);
    void applyThreadState(const SocketEvent &event);
    void revoke(const SocketEvent &event);
    void announceEnding(const QString &chatId, bool revoked);
    void announceRevoked(const QString &chatId);
    void announceMove(const QString &chatId, const QString &newWorkspaceId,
                      const ChatListItemPtr &row);
    QCoro::Task<> confirmRevocation(QString chatId);
    void explain(const QString &chatId, ChatDepartureReason reason, const ChatListItemPtr &row);
    void grant(const QString &chatId);
    void rememberEvent(const QString &id);

    // --- commands (chat_list_store_commands.cpp)
    using EarlyRow = std::function<ChatListItem(const ChatListItem &row)>;
    using PreferenceCall =
        std::function<QCoro::Task<ChatListItem>(QString commandId, qint64 expectedVersion,
                                                QString token)>;
    QCoro::Task<std::optional<QString>> changePreference(QString chatId, EarlyRow early,
                                                         PreferenceCall call);
    using ServerCall = std::function<QCoro::Task<>(QString token)>;
    // Sends a command that changes the list only once the server agreed (`succeeded`);
    // `undo` takes back an early change after a failure.
    QCoro::Task<std::optional<QString>> runChatCommand(ServerCall call,
                                                       std::function<void()> succeeded,
                                                       std::function<void()> undo = {});
    // An invalid session: the early change is undone unless the list was cleared since, and
    // the sign-in owner revalidates.
    static void sessionEnded(const QPointer<ChatListStore> &self, quint64 generation,
                             const std::function<void()> &undo);
    using CreateCall = std::function<QCoro::Task<ChatListItem>(QString token)>;
    QCoro::Task<ChatListItemPtr> create(CreateCall call);
    void putRow(ChatListItemPtr row);
    void putOwnRow(ChatListItemPtr row);
    void putIfNotStale(const ChatListItem &answer);
    void rollBack(const ChatListItemPtr &before);
    void restoreOptimisticLeave(const ChatListItemPtr &removed);
    void dropRow(const QString &chatId, bool revoked);

    // --- drafts (chat_list_store_drafts.cpp)
    QCoro::Task<std::optional<QString>> queueDraft(QString chatId, DraftWrite kind,
                                                   std::optional<QString> replyTo, QString text);
    QCoro::Task<std::optional<QString>> chainDraft(QString chatId,
                                                   std::optional<SharedTask<>> previous,
                                                   DraftWrite kind,
                                                   std::optional<QString> replyToMessageId,
                                                   QString text);
    QCoro::Task<std::optional<QString>> writeDraft(QString chatId, DraftWrite kind,
                                                   std::optional<QString> replyToMessageId,
                                                   QString text);
    QCoro::Task<> settleDraftChain(QString chatId, quint64 link,
                                   SharedTask<std::optional<QString>> write);
    void noteSpentDraft(const QString &chatId, qint64 revision);
    ChatListItemPtr withoutSpentDraft(ChatListItemPtr row) const;
    ChatListItemPtr withFresherDraft(ChatListItemPtr row) const;

    // --- cache (chat_list_store_cache.cpp)
    void rememberListOnDisk();
    void rememberOnDisk(std::optional<QString> upserted, std::optional<QString> removed);
    QCoro::Task<> writeListNow(std::shared_ptr<ChatListCache> cache);
    QCoro::Task<> writeChangesNow(std::shared_ptr<ChatListCache> cache,
                                  std::optional<QString> upserted,
                                  std::optional<QString> removed);
    QCoro::Task<> reconcileCache(QSet<QString> firstPageIds);
    QList<ChatListItem> withSpentMarks(const QList<ChatListItemPtr> &rows) const;
    ChatListItem withSpentMark(const ChatListItem &row) const;
    // Holds the page overlay up while a page of the list is fetched (also across a failure).
    class FeedFetch {
    public:
        explicit FeedFetch(ChatListStore &store) : m_store(&store) { ++store.m_feedFetches; }
        ~FeedFetch()
        {
            if (m_store)
                m_store->leaveFeedOverlay();
        }
        FeedFetch(const FeedFetch &) = delete;
        FeedFetch &operator=(const FeedFetch &) = delete;

    private:
        QPointer<ChatListStore> m_store;
    };
    void leaveFeedOverlay();
    void recordInOverlay(const QString &chatId, const ChatListItemPtr &row);
    QList<ChatListItemPtr> overlaid(std::vector<ChatListItem> rows) const;

    ChatsApi &m_api;
    Revalidate m_revalidate;
    QPointer<RealtimeConnection> m_realtime;
    TokenProvider m_sessionToken;
    Clock &m_clock;
    ChatListTimelineHooks m_timelineHooks{*this};

    std::shared_ptr<ChatListCache> m_cache;
    RowMap m_rows;
    mutable std::optional<QList<ChatListItemPtr>> m_sorted;
    RowMap m_held;
    ChatListPhase m_phase = ChatListPhase::idle;
    std::optional<QString> m_nextCursor;
    bool m_loadingMore = false;
    std::optional<QString> m_accountCursor;
    std::optional<qint64> m_accountSequence;
    BoundedFifoSet<QString> m_seenEvents{kSeenEventLimit};
    QList<SocketEvent> m_buffer;
    // Held-back events were let go for the bound: the catch-up fetches once more.
    bool m_bufferOverflowed = false;
    OperationFence m_epoch;
    Subscriptions m_eventSubscription;
    Subscriptions m_statusSubscription;
    quint64 m_snapshots = 0; // first pages taken, to tell the latest
    SingleFlight m_catchUps;
    bool m_realtimeReady = false;
    bool m_disposed = false;
    bool m_creating = false;
    std::optional<QString> m_createError;

    QHash<QString, qint64> m_spentDrafts;
    struct DraftChain {
        SharedTask<> tail;
        quint64 link = 0;
    };
    QHash<QString, DraftChain> m_draftWrites;
    quint64 m_draftLinks = 0;

    int m_feedFetches = 0;
    Overlay m_feedOverlay;

    SingleFlight m_nextPages;

    RowMap m_mine;
    SingleFlight m_threadLoads;
    std::optional<Overlay> m_mineOverlay;
    quint64 m_mineOverlayRuns = 0;
    quint64 m_mineOverlayOwner = 0;
    QHash<QString, QString> m_parentTitles;
    QSet<QString> m_parentReads;

    QHash<QString, ChatListItemPtr> m_explainHold;
    QSet<QString> m_movedIds;
    QSet<QString> m_revokedIds;
    QHash<QString, qint64> m_accessEpochs;
    QSet<QString> m_accessEnded;
    QHash<QString, qint64> m_revocationChecks;
};

} // namespace quillora
