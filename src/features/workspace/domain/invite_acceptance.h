#pragma once
// The reply of joining a workspace with an invite token.

#include "core/json/json_fwd.h"

#include <QString>

namespace quillora {

struct InviteAcceptance {
    QString workspaceId; // the workspace just joined

    // "workspaceId" must be a non-empty text (FormatException "acceptance without a
    // workspace").
    static InviteAcceptance fromJson(const Json &json);

    bool operator==(const InviteAcceptance &) const = default;
};

} // namespace quillora
