#pragma once
// WorkspaceInvitesApi over the invite request layer:
//   list     GET  /v1/workspace/invites                      -> "invites" (no paging)
//   create   POST /v1/workspace/invites {"commandId", "email"?, "label"?} -> CreatedInvite
//   resend   POST /v1/workspace/invites/{inviteId}/resend {"commandId"}
//   revoke   POST /v1/workspace/invites/{inviteId}/revoke {"commandId"} -> "invite"
//   preview  POST /v1/workspace/invites/preview {"token"}      (no Authorization)
//   accept   POST /v1/workspace/invites/accept {"token", "commandId"}
// Workspace invite links carry no client-chosen lifetime, so create sends no expiry. The
// invite id is one percent-encoded path segment. The invite token travels only in request
// bodies and never reaches a failure's text or detail.

#include "features/workspace/data/invite_endpoints.h"
#include "features/workspace/data/workspace_invites_api.h"

namespace quillora {

class HttpWorkspaceInvitesApi final : public InviteEndpoints, public WorkspaceInvitesApi {
public:
    HttpWorkspaceInvitesApi(QUrl baseUrl, HttpClient &client, Clock &clock);

    QCoro::Task<std::vector<WorkspaceInvite>> list(QString token) override;
    QCoro::Task<CreatedInvite> create(QString commandId, std::optional<QString> email,
                                      std::optional<Duration> expiresIn,
                                      std::optional<QString> label, QString token) override;
    QCoro::Task<> resend(QString commandId, QString inviteId, QString token) override;
    QCoro::Task<WorkspaceInvite> revoke(QString commandId, QString inviteId,
                                        QString token) override;
    QCoro::Task<InvitePreview> preview(QString token) override;
    QCoro::Task<InviteAcceptance> accept(QString commandId, QString sessionToken,
                                         QString token) override;

    // "invite_forbidden" and "invalid_request".
    std::optional<QString> messageFor(const QString &code) const override;
    // "workspace.invite.updated".
    bool announces(const SocketEvent &event) const override;

    static std::optional<QString> workspaceMessageFor(const QString &code);
    // "invite_invalid" and "invite_not_found" raise InviteInvalidException,
    // "invite_membership_disabled" InviteMembershipDisabledException.
    static void checkLink(const QString &code);
};

} // namespace quillora
