#pragma once
// The reply of a step that signs the person in: the new session and, when the person has a
// workspace, its context.

#include "core/json/json_fwd.h"
#include "core/time/instant.h"
#include "features/auth/domain/session.h"
#include "features/auth/domain/session_context.h"

#include <optional>

namespace quillora {

struct SignedInSession {
    Session session;
    std::optional<SessionContext> context;

    // The session from the top level ("sessionToken", "expiresAt"; issued at `readAt`), the
    // context from the "session" object. FormatException "session response without a session
    // object" when that member is not an object.
    static SignedInSession fromJson(const Json &json, Instant readAt);

    bool operator==(const SignedInSession &) const = default;
};

} // namespace quillora
