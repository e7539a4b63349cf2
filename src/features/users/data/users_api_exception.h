#pragma once
// Failures of the users client: a Russian text for the person and a technical detail.

#include "core/util/user_facing_exception.h"

namespace quillora {

class UsersApiException : public UserFacingException {
public:
    UsersApiException(QString message, QString detail)
        : UserFacingException("UsersApiException", std::move(message), std::move(detail))
    {
    }
};

// HTTP 401: "Сессия истекла", detail "invalid_session (HTTP 401)". The caller asks the sign-in
// owner to revalidate the session.
class UsersSessionInvalidException : public UsersApiException {
public:
    UsersSessionInvalidException()
        : UsersApiException(QStringLiteral("Сессия истекла"),
                            QStringLiteral("invalid_session (HTTP 401)"))
    {
    }
};

} // namespace quillora
