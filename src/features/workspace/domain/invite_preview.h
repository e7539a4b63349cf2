#pragma once
// What an invite token shows before anyone joins with it.

#include "core/json/json_fwd.h"

#include <QString>

namespace quillora {

struct InvitePreview {
    QString name; // the workspace's name; empty when the reply named none

    // "workspace" must be an object (FormatException "preview without a workspace"); its
    // "name" is taken in text form.
    static InvitePreview fromJson(const Json &json);

    bool operator==(const InvitePreview &) const = default;
};

} // namespace quillora
