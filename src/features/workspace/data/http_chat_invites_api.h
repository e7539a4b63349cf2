#pragma once
// ChatInvitesApi over the invite request layer. The invite token travels only in the request
// body and never reaches a failure's text or detail.

#include "features/workspace/data/chat_invites_api.h"
#include "features/workspace/data/invite_endpoints.h"

namespace quillora {

class HttpChatInvitesApi final : public InviteEndpoints, public ChatInvitesApi {
public:
    HttpChatInvitesApi(QUrl baseUrl, HttpClient &client, Clock &clock);

    QCoro::Task<ChatInviteOutcome> accept(QString commandId,
                                          std::optional<QString> homeWorkspaceId,
                                          QString sessionToken, QString token) override;
    // "home_workspace_not_found", "group_home_workspace_conflict",
    // "group_member_limit_exceeded".
    std::optional<QString> messageFor(const QString &code) const override;

    static std::optional<QString> chatMessageFor(const QString &code);
    // "group_invite_invalid" raises InviteInvalidException.
    static void checkLink(const QString &code);
};

} // namespace quillora
