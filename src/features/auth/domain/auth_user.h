#pragma once
// The signed-in person as the session context describes them.

#include "core/json/json_fwd.h"

#include <QString>

#include <optional>

namespace quillora {

struct AuthUser {
    QString id; // empty when the reply has none
    std::optional<QString> displayName;
    std::optional<QString> email;

    // "id" (any scalar, as text), "displayName" and "email" (text or null). "emailVerified"
    // (boolean or null) and "picture" (text or null) are checked but not kept; a value of
    // another type is a TypeError.
    static AuthUser fromJson(const Json &json);

    // Up to two letters for an avatar: from the display name, else the e-mail address; "?" when
    // neither gives any.
    QString initials() const;

    bool operator==(const AuthUser &) const = default;
};

} // namespace quillora
