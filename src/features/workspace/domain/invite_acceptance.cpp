/*
 * Rejects a missing or empty workspace id by throwing, so a caller that gets a value can use its
 * id unchecked.
 */
#include "features/workspace/domain/invite_acceptance.h"

#include "core/json/json.h"

namespace quillora {

InviteAcceptance InviteAcceptance::fromJson(const Json &json)
{
    const auto workspaceId = lenientString(json, "workspaceId");
    if (!workspaceId || workspaceId->isEmpty())
        throw FormatException("acceptance without a workspace");
    return InviteAcceptance{*workspaceId};
}

} // namespace quillora
