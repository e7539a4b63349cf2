/*
 * Reads a sign-in reply in two layers: token and expiry from its top level, the context from the
 * nested "session" object.
 */
#include "features/auth/domain/signed_in_session.h"

#include "core/json/json.h"

namespace quillora {

SignedInSession SignedInSession::fromJson(const Json &json, Instant readAt)
{
    const Json *sessionJson = lenientObject(json, "session");
    if (!sessionJson)
        throw FormatException("session response without a session object");
    SignedInSession result{Session::fromJson(json, readAt), std::nullopt};
    // No preference is passed, so the first active membership is the fallback.
    result.context = SessionContext::maybeFrom(*sessionJson, std::nullopt);
    return result;
}

} // namespace quillora
