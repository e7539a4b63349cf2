/*
 * Builds a proof from a reply; the expiry must parse but is then dropped, so the proof itself
 * cannot tell later whether it has expired.
 */
#include "features/auth/domain/registration_proof.h"

#include "core/json/json.h"
#include "core/time/instant.h"

namespace quillora {

RegistrationProof RegistrationProof::fromJson(const Json &json)
{
    const auto token = optionalString(json, "registrationToken");
    const auto expiresAt = optionalString(json, "expiresAt");
    if (!token || token->isEmpty() || !expiresAt || !parseIso8601(*expiresAt))
        throw FormatException("proof without registrationToken/expiresAt");
    return RegistrationProof{*token};
}

} // namespace quillora
