/*
 * Turns the "next" text of a reply into a step; an unrecognised one gives Unknown, but "otp" with
 * an incomplete challenge throws from OtpChallenge::fromJson().
 */
#include "features/auth/domain/email_start.h"

#include "core/json/json.h"

namespace quillora {

EmailStart EmailStart::fromJson(const Json &json)
{
    const auto next = lenientString(json, "next");
    if (next == QStringLiteral("password"))
        return EmailStart{EmailNextStep::Password, std::nullopt};
    if (next == QStringLiteral("otp"))
        return EmailStart{EmailNextStep::Otp, OtpChallenge::fromJson(json)};
    return EmailStart{EmailNextStep::Unknown, std::nullopt};
}

} // namespace quillora
