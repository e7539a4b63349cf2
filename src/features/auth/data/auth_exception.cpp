/*
 * Builds the HTTP 401 failure with its fixed text and technical detail.
 */
#include "features/auth/data/auth_exception.h"

namespace quillora {

AuthSessionExpiredException::AuthSessionExpiredException()
    : AuthException(QStringLiteral("Сессия истекла"), QStringLiteral("invalid_session (HTTP 401)"))
{
}

} // namespace quillora
