#pragma once
// Failures of the session calls: a Russian text for the person and a technical detail.

#include "core/util/user_facing_exception.h"

namespace quillora {

class AuthException : public UserFacingException {
public:
    AuthException(QString message, QString detail)
        : UserFacingException("AuthException", std::move(message), std::move(detail))
    {
    }
};

// The server no longer accepts the session (HTTP 401).
class AuthSessionExpiredException : public AuthException {
public:
    AuthSessionExpiredException()
        : AuthException(QStringLiteral("Сессия истекла"),
                        QStringLiteral("invalid_session (HTTP 401)"))
    {
    }
};

} // namespace quillora
