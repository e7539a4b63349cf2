#pragma once
// Acceptance of a group ("chat") invite link; the chat invite inbox is its caller. Every
// failure is a WorkspaceInvitesException; the code "group_invite_invalid" (whatever the
// status) is InviteInvalidException.

#include "features/workspace/domain/chat_invite_outcome.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace quillora {

class ChatInvitesApi {
public:
    virtual ~ChatInvitesApi() = default;

    // POST /v1/chat-invites/accept {"commandId", "token", "homeWorkspaceId"?}.
    virtual QCoro::Task<ChatInviteOutcome> accept(QString commandId,
                                                  std::optional<QString> homeWorkspaceId,
                                                  QString sessionToken, QString token) = 0;
    // The chat invites' own text for a server code, or none.
    virtual std::optional<QString> messageFor(const QString &code) const = 0;
};

} // namespace quillora
