#pragma once
// One list of invite links: the workspace's own (the root's store, for the life of the
// application) or the guest invites of one group (a short-lived store of the group screens).
// It works through an InviteListing and does not know which list it serves.
//
// It loads the list, creates, resends and revokes invites with command ids that survive a
// retry after a failure without a server code, remembers the link of every invite created on
// this device in the account's invite-link cache, and reloads when the server announces a
// change of the list while it is shown.
//
// An invite link is a bearer credential: links of invites that are no longer active are
// forgotten, in memory and in the cache, after each load, when the list is cleared and when
// the cache is replaced; clear() (a workspace left, a session ended) also drops the links it
// holds in memory. Failures of the cache are swallowed: the link is then simply not
// remembered.
//
// Late answers are dropped by generation: loads by the load generation (raised by load,
// clear and dispose), the effects of actions by the cache epoch (raised by useCache and
// clear).

#include "core/async/subscriptions.h"
#include "core/identity/command_ids.h"
#include "core/time/clock.h"
#include "core/util/enum_names.h"
#include "core/util/ordered_map.h"
#include "features/realtime/domain/socket_event.h"
#include "features/workspace/data/invite_listing.h"
#include "features/workspace/data/workspace_invites_exception.h"

#include <QCoroTask>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace quillora {

class InviteLinkCache;
class RealtimeConnection;

enum class WorkspaceInvitesPhase {
    idle,
    loading,
    ready,
    failed,
};
QUILLORA_ENUM_NAMES(WorkspaceInvitesPhase,
                    {WorkspaceInvitesPhase::idle, "idle"},
                    {WorkspaceInvitesPhase::loading, "loading"},
                    {WorkspaceInvitesPhase::ready, "ready"},
                    {WorkspaceInvitesPhase::failed, "failed"});

class WorkspaceInvitesStore : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString phase READ phaseName NOTIFY changed)
    Q_PROPERTY(QString error READ errorText NOTIFY changed)
    Q_PROPERTY(bool creating READ isCreating NOTIFY changed)

public:
    using TokenProvider = std::function<std::optional<QString>()>;
    // The sign-in's revalidation.
    using Revalidate = std::function<QCoro::Task<>()>;

    // Subscribes to the connection's events at once. `clock` tells which invites are still
    // active.
    WorkspaceInvitesStore(InviteListing &listing, Revalidate onSessionInvalid,
                          RealtimeConnection &realtime, TokenProvider sessionToken, Clock &clock,
                          QObject *parent = nullptr);
    // The same, owning its listing (a group's guest invites).
    WorkspaceInvitesStore(std::unique_ptr<InviteListing> listing, Revalidate onSessionInvalid,
                          RealtimeConnection &realtime, TokenProvider sessionToken, Clock &clock,
                          QObject *parent = nullptr);
    ~WorkspaceInvitesStore() override;

    // Each does nothing without a session or after dispose().
    QCoro::Task<> load();
    // One creation at a time. The workspace screen passes no expiry; guest invites 7 days.
    QCoro::Task<> create(std::optional<QString> email, std::optional<QString> label,
                         std::optional<Duration> expiry = std::nullopt);
    // One resend and one revoke per invite at a time.
    QCoro::Task<> resend(WorkspaceInvite invite);
    QCoro::Task<> revoke(WorkspaceInvite invite);
    // Binds the account's invite-link cache (none unbinds it) and reads its links back.
    QCoro::Task<> useCache(std::shared_ptr<InviteLinkCache> cache);
    // Forgets the list, the links held in memory and every action state.
    void clear();
    // Ends the store: no more loads, events or notifications.
    void dispose();
    // The message of the last failed action (or refresh), once.
    std::optional<QString> takeActionError();

    const InviteListing &listing() const { return m_listing; }
    // In the server's order, a newly created invite first.
    std::vector<WorkspaceInvite> invites() const { return m_invites; }
    WorkspaceInvitesPhase phase() const { return m_phase; }
    const std::optional<QString> &error() const { return m_error; }
    const std::optional<QString> &actionError() const { return m_actionError; }
    const std::optional<CreatedInvite> &lastCreated() const { return m_lastCreated; }
    // Invite id -> link, for invites created on this device.
    const OrderedMap<QString, QString> &links() const { return m_links; }
    bool isCreating() const { return m_creating; }
    bool isRevoking(const QString &inviteId) const { return m_revoking.contains(inviteId); }
    bool isResending(const QString &inviteId) const { return m_resending.contains(inviteId); }
    bool wasResent(const QString &inviteId) const { return m_resent.contains(inviteId); }
    const QSet<QString> &revoking() const { return m_revoking; }
    const QSet<QString> &resending() const { return m_resending; }
    const QSet<QString> &resent() const { return m_resent; }
    bool isDisposed() const { return m_disposed; }

signals:
    void changed();

private:
    QString phaseName() const { return toName(m_phase); }
    QString errorText() const { return m_error.value_or(QString()); }

    // One resend or revoke of one invite: `inFlight` marks it, the command id is kept by
    // `keyPrefix` + id, and `succeeded` applies the answer unless the cache was switched.
    using InviteCall = std::function<QCoro::Task<std::optional<WorkspaceInvite>>(
        QString commandId, QString token)>;
    using Succeeded = std::function<void(const std::optional<WorkspaceInvite> &answer)>;
    QCoro::Task<> perInvite(QSet<QString> &inFlight, QString keyPrefix, QString inviteId,
                            InviteCall call, Succeeded succeeded);
    void applyRevoked(const WorkspaceInvite &revoked);
    // What every action does with a failure: the command id, the revalidation, the message.
    void onActionFailure(const WorkspaceInvitesException &failure, const QString &key);
    // Drops the links of `invites` that are no longer active, here and in `cache`.
    void purgeInactive(const std::vector<WorkspaceInvite> &invites,
                       const std::shared_ptr<InviteLinkCache> &cache);
    void onEvent(const SocketEvent &event);
    void notify();

    std::unique_ptr<InviteListing> m_ownedListing;
    InviteListing &m_listing;
    Revalidate m_onSessionInvalid;
    TokenProvider m_sessionToken;
    Clock &m_clock;

    std::vector<WorkspaceInvite> m_invites;
    WorkspaceInvitesPhase m_phase = WorkspaceInvitesPhase::idle;
    std::optional<QString> m_error;
    std::optional<QString> m_actionError;
    std::optional<CreatedInvite> m_lastCreated;
    OrderedMap<QString, QString> m_links;
    std::shared_ptr<InviteLinkCache> m_cache;
    quint64 m_cacheEpoch = 0;
    quint64 m_loadGeneration = 0;
    quint64 m_clears = 0; // in-flight marks of actions started before a clear are not theirs
    bool m_creating = false;
    QSet<QString> m_revoking;
    QSet<QString> m_resending;
    QSet<QString> m_resent;
    CommandIds m_commandIds;
    Subscriptions m_eventSubscription;
    bool m_disposed = false;
};

} // namespace quillora
