#pragma once
// Proof that the e-mail address of a new account was confirmed; it completes registration.
// The token is a secret and never goes into a log line.

#include "core/json/json_fwd.h"

#include <QString>

namespace quillora {

struct RegistrationProof {
    QString registrationToken;

    // "registrationToken" (non-empty text) and "expiresAt" (a readable time, not kept), else
    // FormatException "proof without registrationToken/expiresAt".
    static RegistrationProof fromJson(const Json &json);

    bool operator==(const RegistrationProof &) const = default;
};

} // namespace quillora
