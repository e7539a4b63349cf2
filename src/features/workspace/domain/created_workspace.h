#pragma once
// The reply of a workspace creation: the new workspace's id.

#include "core/json/json_fwd.h"

#include <QString>

#include <optional>

namespace quillora {

struct CreatedWorkspace {
    QString id; // never empty

    // {"workspace": {"id": non-empty text, ...}}; none for any other shape (not a failure).
    static std::optional<CreatedWorkspace> tryFrom(const Json &json);

    bool operator==(const CreatedWorkspace &) const = default;
};

} // namespace quillora
