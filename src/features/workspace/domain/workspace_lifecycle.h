#pragma once
// The acknowledgement of a workspace deletion or restoration.

#include "core/json/json_fwd.h"

#include <QString>

#include <optional>

namespace quillora {

struct WorkspaceLifecycle {
    QString workspaceId;          // never empty
    std::optional<QString> state; // "pending_deletion" after a deletion

    // {"workspace": {"id": non-empty text, "state"?, "deletedAt"?, "purgeAt"?}}; none for any
    // other shape.
    static std::optional<WorkspaceLifecycle> tryFrom(const Json &json);

    bool operator==(const WorkspaceLifecycle &) const = default;
};

} // namespace quillora
