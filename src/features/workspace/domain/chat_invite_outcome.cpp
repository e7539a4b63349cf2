/*
 * Turns the reply into one of three outcomes, testing for acceptance first and reading "next" only
 * when that fails. Both ids are filled for an acceptance and left empty for the other two.
 */
#include "features/workspace/domain/chat_invite_outcome.h"

#include "core/json/json.h"

namespace quillora {

ChatInviteOutcome ChatInviteOutcome::fromJson(const Json &json)
{
    // A missing or false "accepted" is no error here; it moves on to "next". A true one never
    // does, even if its ids are missing.
    if (lenientBool(json, "accepted") == true) {
        const auto chatId = lenientString(json, "chatId");
        const auto home = lenientString(json, "homeWorkspaceId");
        if (!chatId || chatId->isEmpty() || !home || home->isEmpty())
            throw FormatException("acceptance without a chat or a home");
        return ChatInviteOutcome{ChatInviteOutcomeKind::accepted, *chatId, *home,
                                 lenientBool(json, "alreadyMember") == true};
    }
    const auto next = lenientString(json, "next");
    if (next == u"choose_home_workspace")
        return ChatInviteOutcome{ChatInviteOutcomeKind::chooseHomeWorkspace, {}, {}, false};
    if (next == u"create_workspace")
        return ChatInviteOutcome{ChatInviteOutcomeKind::createWorkspace, {}, {}, false};
    throw FormatException("neither accepted nor a next step");
}

} // namespace quillora
