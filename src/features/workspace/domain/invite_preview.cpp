/*
 * Only the "workspace" object is required; a preview whose name is missing still succeeds, with an
 * empty string in its place.
 */
#include "features/workspace/domain/invite_preview.h"

#include "core/json/json.h"

namespace quillora {

InvitePreview InvitePreview::fromJson(const Json &json)
{
    const Json *workspace = lenientObject(json, "workspace");
    if (!workspace)
        throw FormatException("preview without a workspace");
    return InvitePreview{scalarAsText(findMember(*workspace, "name")).value_or(QString())};
}

} // namespace quillora
