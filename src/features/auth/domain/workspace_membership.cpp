/*
 * Builds a membership from JSON, handing the nested workspace to Workspace::fromJson and
 * defaulting what the reply leaves out.
 */
#include "features/auth/domain/workspace_membership.h"

#include "core/json/json.h"

namespace quillora {

// Repeats collapse in the set: ["a", 1, "a"] gives just "a".
QSet<QString> capabilitiesFromJson(const Json &array)
{
    QSet<QString> capabilities;
    if (!array.is_array())
        return capabilities;
    for (const Json &element : array) {
        if (element.is_string())
            capabilities.insert(toQString(element.get<std::string>()));
    }
    return capabilities;
}

WorkspaceMembership WorkspaceMembership::fromJson(const Json &json)
{
    const Json *workspace = lenientObject(json, "workspace");
    // The workspace is the one part without a default; reading it may throw too, for a name that
    // is not text.
    if (!workspace)
        throw FormatException("membership without a workspace");
    WorkspaceMembership membership;
    membership.workspace = Workspace::fromJson(*workspace);
    membership.role = scalarAsText(findMember(json, "role")).value_or(kDefaultWorkspaceRole);
    if (const Json *capabilities = lenientArray(json, "capabilities"))
        membership.capabilities = capabilitiesFromJson(*capabilities);
    return membership;
}

} // namespace quillora
