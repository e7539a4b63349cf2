/*
 * Builds a challenge from a reply and rejects it when the id is empty or the expiry cannot be
 * parsed.
 */
#include "features/auth/domain/otp_challenge.h"

#include "core/json/json.h"

namespace quillora {

OtpChallenge OtpChallenge::fromJson(const Json &json)
{
    const QString missing = QStringLiteral("challenge without challengeId/expiresAt");
    const auto challengeId = optionalString(json, "challengeId");
    const auto expiresAt = optionalString(json, "expiresAt");
    if (!challengeId || challengeId->isEmpty() || !expiresAt || !parseIso8601(*expiresAt))
        throw FormatException(missing);
    OtpChallenge challenge{*challengeId};
    const auto seconds = lenientInt(json, "retryAfterSeconds");
    // Zero, a negative number or no number leaves the default of 60 seconds in place.
    if (seconds && *seconds >= 1)
        challenge.retryAfter = std::chrono::seconds(*seconds);
    return challenge;
}

} // namespace quillora
