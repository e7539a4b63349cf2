#pragma once
// One page of the workspace's user directory.

#include "core/json/json_fwd.h"
#include "features/users/domain/workspace_user.h"

#include <QString>

#include <optional>
#include <vector>

namespace quillora {

struct WorkspaceUserPage {
    std::vector<WorkspaceUser> items; // in the order of the reply
    std::optional<QString> nextCursor; // none: no further page

    // FormatException("user directory response without items") unless "items" is a list.
    // Elements that are not objects are skipped; one malformed person fails the whole page. A
    // "nextCursor" that is neither a text nor null is a FormatException too.
    static WorkspaceUserPage fromJson(const Json &json);

    bool operator==(const WorkspaceUserPage &) const = default;
};

} // namespace quillora
