#include "features/auth/data/auth_exception.h"

namespace quillora {

AuthException::AuthException(QString message, QString detail)
    : std::runtime_error(
          QStringLiteral("AuthException: %1 (%2)").arg(message, detail).toStdString()),
      m_message(std::move(message)),
      m_detail(std::move(detail))
{
}

AuthSessionExpiredException::AuthSessionExpiredException()
    : AuthException(QStringLiteral("Сессия истекла"), QStringLiteral("invalid_session (HTTP 401)"))
{
}

} // namespace quillora
