#pragma once
// The server's answer to accepting a group ("chat") invite: the group was joined, or the
// person first has to choose the workspace the group will live in, or create one.

#include "core/json/json_fwd.h"
#include "core/util/enum_names.h"

#include <QString>

namespace quillora {

enum class ChatInviteOutcomeKind {
    accepted,
    chooseHomeWorkspace,
    createWorkspace,
};
QUILLORA_ENUM_NAMES(ChatInviteOutcomeKind,
                    {ChatInviteOutcomeKind::accepted, "accepted"},
                    {ChatInviteOutcomeKind::chooseHomeWorkspace, "choose_home_workspace"},
                    {ChatInviteOutcomeKind::createWorkspace, "create_workspace"});

struct ChatInviteOutcome {
    ChatInviteOutcomeKind kind = ChatInviteOutcomeKind::accepted;
    QString chatId;          // accepted only
    QString homeWorkspaceId; // accepted only
    bool alreadyMember = false;

    // "accepted" JSON true: accepted, with non-empty texts "chatId" and "homeWorkspaceId"
    // (FormatException "acceptance without a chat or a home") and "alreadyMember" true only
    // when JSON true. Otherwise "next" "choose_home_workspace" or "create_workspace" names the
    // step; anything else is FormatException "neither accepted nor a next step".
    static ChatInviteOutcome fromJson(const Json &json);

    bool isAccepted() const { return kind == ChatInviteOutcomeKind::accepted; }

    bool operator==(const ChatInviteOutcome &) const = default;
};

} // namespace quillora
