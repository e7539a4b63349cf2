#pragma once
// The invite list an invite list store works through: the workspace's own invite links, or
// the guest invites of one group. Every failure is a WorkspaceInvitesException.

#include "core/time/instant.h"
#include "features/realtime/domain/socket_event.h"
#include "features/workspace/domain/workspace_invite.h"

#include <QCoroTask>
#include <QString>

#include <optional>
#include <vector>

namespace quillora {

class InviteListing {
public:
    virtual ~InviteListing() = default;

    // The whole list, in the server's order.
    virtual QCoro::Task<std::vector<WorkspaceInvite>> list(QString token) = 0;
    // `email` and `label` are sent trimmed and only when not blank; `expiresIn` only where the
    // list supports a client-chosen lifetime.
    virtual QCoro::Task<CreatedInvite> create(QString commandId, std::optional<QString> email,
                                              std::optional<Duration> expiresIn,
                                              std::optional<QString> label, QString token) = 0;
    virtual QCoro::Task<> resend(QString commandId, QString inviteId, QString token) = 0;
    // The invite as the server recorded the revocation.
    virtual QCoro::Task<WorkspaceInvite> revoke(QString commandId, QString inviteId,
                                                QString token) = 0;
    // The list's own text for a server error code, or none.
    virtual std::optional<QString> messageFor(const QString &code) const = 0;
    // True when a realtime event tells that this list changed.
    virtual bool announces(const SocketEvent &event) const = 0;
};

} // namespace quillora
