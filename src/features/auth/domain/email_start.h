#pragma once
// The first step of the e-mail sign-in: what the server wants next.

#include "core/json/json_fwd.h"
#include "core/util/enum_names.h"
#include "features/auth/domain/otp_challenge.h"

#include <optional>

namespace quillora {

enum class EmailNextStep { Password, Otp, Unknown };
QUILLORA_ENUM_NAMES(EmailNextStep,
                    {EmailNextStep::Password, "password"},
                    {EmailNextStep::Otp, "otp"},
                    {EmailNextStep::Unknown, "unknown"});

struct EmailStart {
    EmailNextStep next = EmailNextStep::Unknown;
    std::optional<OtpChallenge> challenge; // only with `Otp`

    // "next": "password", "otp" (with the challenge read from the same object) or anything
    // else (unknown).
    static EmailStart fromJson(const Json &json);

    bool operator==(const EmailStart &) const = default;
};

} // namespace quillora
