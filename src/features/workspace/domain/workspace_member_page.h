#pragma once
// One page of workspace members as the server sent it.

#include "core/json/json_fwd.h"
#include "features/workspace/domain/workspace_member.h"

#include <QString>

#include <optional>
#include <vector>

namespace quillora {

struct WorkspaceMemberPage {
    std::vector<WorkspaceMember> items; // in the server's order
    std::optional<QString> nextCursor;  // none on the last page

    // {"items": [member, ...], "nextCursor": text or null}. "items" must be an array
    // (FormatException "member page without items"); entries that are not objects are
    // skipped; one malformed member makes the page malformed. An empty "nextCursor" ends the
    // paging like null; one of another JSON type is malformed.
    static WorkspaceMemberPage fromJson(const Json &json);
};

} // namespace quillora
