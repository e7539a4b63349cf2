#pragma once
// A workspace as the session context names it, and its lifecycle state.

#include "core/json/json_fwd.h"
#include "core/time/instant.h"
#include "core/util/enum_names.h"

#include <QString>

#include <optional>

namespace quillora {

enum class WorkspaceState { Active, PendingDeletion };
QUILLORA_ENUM_NAMES(WorkspaceState,
                    {WorkspaceState::Active, "active"},
                    {WorkspaceState::PendingDeletion, "pending_deletion"});

struct Workspace {
    QString id;         // empty when the reply has none
    QString externalId; // empty when the reply has none
    std::optional<QString> name;
    WorkspaceState state = WorkspaceState::Active;
    std::optional<Instant> deletedAt;
    std::optional<Instant> purgeAt;
    std::optional<qint64> memberCount; // at least 1 when present

    // Lenient except for "name", which must be text or null (TypeError otherwise). A state
    // other than "pending_deletion" reads as active; unreadable times and counts as absent.
    static Workspace fromJson(const Json &json);
    // "id", "externalId", "name" (null when absent), "state" only when pending deletion,
    // "deletedAt" and "purgeAt" only when present. The member count is not written.
    Json toJson() const;

    bool isPendingDeletion() const { return state == WorkspaceState::PendingDeletion; }

    bool operator==(const Workspace &) const = default;
};

} // namespace quillora
