#pragma once
// A code sent by e-mail, waiting to be entered.

#include "core/json/json_fwd.h"
#include "core/time/instant.h"

#include <QString>

#include <chrono>

namespace quillora {

// How long to wait before another code may be asked for when the reply does not say.
inline constexpr Duration kDefaultOtpRetryAfter = std::chrono::seconds(60);

struct OtpChallenge {
    QString challengeId;
    Duration retryAfter = kDefaultOtpRetryAfter;

    // "challengeId" (non-empty text) and "expiresAt" (a readable time, not kept), else
    // FormatException "challenge without challengeId/expiresAt"; "retryAfterSeconds" when it is
    // an integer of at least 1.
    static OtpChallenge fromJson(const Json &json);

    bool operator==(const OtpChallenge &) const = default;
};

} // namespace quillora
