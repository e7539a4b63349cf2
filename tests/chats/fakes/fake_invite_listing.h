#pragma once
// A scriptable invite list (the guest invites of a group, or any InviteListing) for store
// tests: every call is logged with its arguments and answered by its script.

#include "features/workspace/data/invite_listing.h"
#include "scripted_call.h"

#include <functional>

namespace quillora::test {

class FakeInviteListing final : public InviteListing {
public:
    explicit FakeInviteListing(QString chatId = {}) : chatId(std::move(chatId)) {}

    QString chatId; // what `announces` matches by default
    CallLog log;
    ScriptedCall<std::vector<WorkspaceInvite>> onList{"list"};
    ScriptedCall<CreatedInvite> onCreate{"create"};
    ScriptedCall<void> onResend{"resend"};
    ScriptedCall<WorkspaceInvite> onRevoke{"revoke"};
    // Default: the group texts of the guest invites client.
    std::function<std::optional<QString>(const QString &)> messageForCode;
    // Default: "chat.invite.updated" whose data's "chatId" is `chatId`.
    std::function<bool(const SocketEvent &)> announcesEvent;

    QCoro::Task<std::vector<WorkspaceInvite>> list(QString token) override;
    QCoro::Task<CreatedInvite> create(QString commandId, std::optional<QString> email,
                                      std::optional<Duration> expiresIn,
                                      std::optional<QString> label, QString token) override;
    QCoro::Task<> resend(QString commandId, QString inviteId, QString token) override;
    QCoro::Task<WorkspaceInvite> revoke(QString commandId, QString inviteId,
                                        QString token) override;
    std::optional<QString> messageFor(const QString &code) const override;
    bool announces(const SocketEvent &event) const override;
};

} // namespace quillora::test
