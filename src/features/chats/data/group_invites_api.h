#pragma once
// The guest invites of one group: invitations sent by e-mail to people outside the workspace
// so that they can join this group as guests. It serves the same invite list store as the
// workspace's own invite links; only the paths, the expiry, the paging and the texts differ.
// Every request is sent once; every failure is a WorkspaceInvitesException.

#include "features/workspace/data/invite_endpoints.h"
#include "features/workspace/data/invite_listing.h"

#include <QString>
#include <QUrl>

namespace quillora {

inline constexpr int kGroupInvitesPageLimit = 100;
// A guard against a server that keeps offering pages: 100 pages of 100 invitations.
inline constexpr int kGroupInvitesMaxPages = 100;

class GroupInvitesApi final : public InviteEndpoints, public InviteListing {
public:
    GroupInvitesApi(QUrl baseUrl, HttpClient &client, Clock &clock, QString chatId);

    const QString &chatId() const { return m_chatId; }

    // GET /v1/chats/{chatId}/invites?limit=100, then with "&cursor=<cursor>" for each further
    // page, one after another; every page's invitations joined in order. The walk stops at a
    // repeated cursor or after 100 pages. A failing page fails the whole call.
    QCoro::Task<std::vector<WorkspaceInvite>> list(QString token) override;
    // POST /v1/chats/{chatId}/invites {"commandId", "email"?, "label"?, "expiresInSeconds"?}.
    QCoro::Task<CreatedInvite> create(QString commandId, std::optional<QString> email,
                                      std::optional<Duration> expiresIn,
                                      std::optional<QString> label, QString token) override;
    // POST /v1/chats/{chatId}/invites/{inviteId}/resend {"commandId"}.
    QCoro::Task<> resend(QString commandId, QString inviteId, QString token) override;
    // POST /v1/chats/{chatId}/invites/{inviteId}/revoke {"commandId"}: the reply's "invite".
    QCoro::Task<WorkspaceInvite> revoke(QString commandId, QString inviteId,
                                        QString token) override;
    // The group's own texts (group_action_forbidden, group_guest_invites_private_only,
    // group_invite_not_found, group_invite_not_resendable, chat_not_found, invalid_request).
    std::optional<QString> messageFor(const QString &code) const override;
    // "chat.invite.updated" whose data's "chatId" is this group's id.
    bool announces(const SocketEvent &event) const override;

    static std::optional<QString> groupMessageFor(const QString &code);

private:
    // The path under the group's invites, with `inviteId` and `action` when given; a refused
    // identifier fails with `fallbackText`.
    QString invitesPath(const QString &fallbackText, const std::optional<QString> &inviteId = {},
                        const QString &action = {}) const;

    QString m_chatId;
};

} // namespace quillora
