#pragma once
// The member list of the members screen: the members of one status, page by page, narrowed by
// a search text that the server applies, with role and status changes. Three realtime events
// keep it current ("workspace.member.role_changed", "workspace.member.status_changed",
// "workspace.access_revoked"), and the store catches up with a reload when the connection
// becomes ready again. It checks no capability itself: the server enforces rights and the
// screen chooses what it offers.
//
// Late answers are dropped by a generation that every load, clear() and dispose() moves on.
// One command per member at a time; each command key (member, change, member version) keeps
// its command id across a retry after a failure without a server code, so the server can
// recognise the repetition.
//
// A revoked workspace access goes to the access-lost callback; an invalid session to the
// session-invalid function (the sign-in's revalidation). A load that ends that way returns the
// store to idle, so the next showing of the screen, or the connection becoming ready, loads
// again.

#include "core/async/operation_fence.h"
#include "core/async/subscriptions.h"
#include "core/identity/command_ids.h"
#include "core/time/clock.h"
#include "core/util/bounded_fifo_set.h"
#include "core/util/cursor_walk.h"
#include "core/util/enum_names.h"
#include "core/util/ordered_map.h"
#include "features/realtime/domain/socket_event.h"
#include "features/workspace/data/workspace_admin_api.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>
#include <vector>

namespace quillora {

class RealtimeConnection;

enum class WorkspaceMembersPhase {
    idle,
    loading,
    ready,
    failed,
};
QUILLORA_ENUM_NAMES(WorkspaceMembersPhase,
                    {WorkspaceMembersPhase::idle, "idle"},
                    {WorkspaceMembersPhase::loading, "loading"},
                    {WorkspaceMembersPhase::ready, "ready"},
                    {WorkspaceMembersPhase::failed, "failed"});

inline constexpr Duration kWorkspaceMembersSearchDebounce = std::chrono::milliseconds(300);
inline constexpr std::size_t kWorkspaceMembersSeenEvents = 300;
// A guard against a server that keeps offering pages of the same list.
inline constexpr int kWorkspaceMembersMaxPages = 1000;

class WorkspaceAdminStore : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString phase READ phaseName NOTIFY changed)
    Q_PROPERTY(QString filter READ filterName NOTIFY changed)
    Q_PROPERTY(QString query READ query NOTIFY changed)
    Q_PROPERTY(QString error READ errorText NOTIFY changed)
    Q_PROPERTY(QString loadMoreError READ loadMoreErrorText NOTIFY changed)
    Q_PROPERTY(bool loadingMore READ isLoadingMore NOTIFY changed)
    Q_PROPERTY(bool hasMore READ hasMore NOTIFY changed)
    Q_PROPERTY(bool isEmpty READ isEmpty NOTIFY changed)
    Q_PROPERTY(bool isSearchActive READ isSearchActive NOTIFY changed)
    Q_PROPERTY(bool hasNoResults READ hasNoResults NOTIFY changed)

public:
    using TokenProvider = std::function<std::optional<QString>()>;
    using UserIdProvider = std::function<std::optional<QString>()>;
    // Takes the reason of a "workspace.access_revoked" event, or none.
    using AccessLost = std::function<void(std::optional<QString> reason)>;
    // The sign-in's revalidation.
    using Revalidate = std::function<QCoro::Task<>()>;

    // Subscribes to the connection's events and follows its status from here on.
    WorkspaceAdminStore(WorkspaceAdminApi &api, TokenProvider sessionToken,
                        UserIdProvider signedInUserId, AccessLost onAccessLost,
                        Revalidate onSessionInvalid, Revalidate onOwnRoleChanged,
                        RealtimeConnection &realtime, Clock &clock, QObject *parent = nullptr);
    ~WorkspaceAdminStore() override;

    // Reloads the first page for the current filter and query. Nothing without a session.
    QCoro::Task<> load();
    // Appends the next page; nothing while one loads, at the end of the list or without a
    // session.
    QCoro::Task<> loadMore();
    // Sets the query (trimmed); loads 300 ms after the last change.
    void search(const QString &text);
    // Switches the list and loads at once (a pending search waits no longer).
    QCoro::Task<> setFilter(WorkspaceMemberFilter filter);
    // One command for one member; nothing while the member is busy. Complete when the command
    // has ended; failures other than WorkspaceAdminException reach the caller.
    QCoro::Task<> changeRole(WorkspaceMember member, WorkspaceRole role);
    QCoro::Task<> changeStatus(WorkspaceMember member, WorkspaceMemberStatus status);

    // Forgets everything (a workspace left, a session ended): idle, active filter, no query.
    void clear();
    // Ends the store: no more loads, events or notifications.
    void dispose();

    WorkspaceMembersPhase phase() const { return m_phase; }
    WorkspaceMemberFilter filter() const { return m_filter; }
    const QString &query() const { return m_query; }
    // In the server's order, later pages appended.
    std::vector<WorkspaceMember> members() const { return m_members.values(); }
    const WorkspaceMember *member(const QString &memberId) const
    {
        return m_members.find(memberId);
    }
    const std::optional<QString> &nextCursor() const { return m_nextCursor; }
    bool hasMore() const { return m_nextCursor.has_value(); }
    const std::optional<QString> &error() const { return m_error; }
    const std::optional<QString> &loadMoreError() const { return m_loadMoreError; }
    bool isLoadingMore() const { return m_loadingMore; }
    bool isBusy(const QString &memberId) const { return m_busy.contains(memberId); }
    bool isSearchActive() const { return !m_query.isEmpty(); }
    bool isEmpty() const;
    bool hasNoResults() const;
    // The message of the last failed command, once.
    std::optional<QString> takeActionError();
    const std::optional<QString> &actionError() const { return m_actionError; }
    bool isDisposed() const { return m_disposed; }

signals:
    void changed();

private:
    QString phaseName() const { return toName(m_phase); }
    QString filterName() const { return toName(m_filter); }
    QString errorText() const { return m_error.value_or(QString()); }
    QString loadMoreErrorText() const { return m_loadMoreError.value_or(QString()); }

    using Call = std::function<QCoro::Task<WorkspaceMember>(QString commandId, QString token)>;
    QCoro::Task<> mutate(WorkspaceMember member, QString label, Call call);
    // Hands an access loss or an invalid session on; true when it was one of those.
    bool handleFatal(const WorkspaceAdminException &error);
    void apply(const WorkspaceMember &member);
    bool belongsToList(const WorkspaceMember &member) const;
    // The cursor of the next page, unless the server repeats itself.
    std::optional<QString> followCursor(const std::optional<QString> &next);

    void onEvent(const SocketEvent &event);
    bool accept(const SocketEvent &event);
    // The member and the membership version a member event names, once it is accepted.
    struct MemberChange {
        QString memberId;
        qint64 version = 0;
    };
    std::optional<MemberChange> memberChangeOf(const SocketEvent &event);
    // Applies `change` to the loaded member, when there is one and it changes.
    using MemberUpdate = std::function<WorkspaceMember(const WorkspaceMember &)>;
    void applyChange(const QString &memberId, const MemberUpdate &change);
    void onRoleChanged(const SocketEvent &event);
    void onStatusChanged(const SocketEvent &event);
    void onAccessRevoked(const SocketEvent &event);
    void onRealtimeStatus();
    void notify();

    WorkspaceAdminApi &m_api;
    TokenProvider m_sessionToken;
    UserIdProvider m_signedInUserId;
    AccessLost m_onAccessLost;
    Revalidate m_onSessionInvalid;
    Revalidate m_onOwnRoleChanged;
    QPointer<RealtimeConnection> m_realtime;
    Clock &m_clock;

    WorkspaceMembersPhase m_phase = WorkspaceMembersPhase::idle;
    WorkspaceMemberFilter m_filter = WorkspaceMemberFilter::active;
    QString m_query;
    OrderedMap<QString, WorkspaceMember> m_members;
    std::optional<QString> m_nextCursor;
    CursorWalk m_pages{kWorkspaceMembersMaxPages};
    std::optional<QString> m_error;
    std::optional<QString> m_loadMoreError;
    std::optional<QString> m_actionError;
    bool m_loadingMore = false;
    quint64 m_loadMoreRuns = 0; // the newest page request owns the loading-more state
    QSet<QString> m_busy;
    CommandIds m_commandIds;
    OperationFence m_generation;
    BoundedFifoSet<QString> m_seenEvents{kWorkspaceMembersSeenEvents};
    Timer m_searchTimer;
    bool m_wasReady = false;
    // A load ended in a handled session failure: the next ready connection loads again.
    bool m_reloadWhenReady = false;
    Subscriptions m_eventSubscription;
    Subscriptions m_statusSubscription;
    bool m_disposed = false;
};

} // namespace quillora
