/*
 * Composes the what() text from code and message, then stores the parts for the accessors.
 */
#include "features/auth/data/credentials_exception.h"

namespace quillora {

// The base class is initialised before the members, so what() is built before code and message are
// moved from.
CredentialsException::CredentialsException(QString message, std::optional<QString> code,
                                           std::optional<Duration> retryAfter,
                                           std::optional<QString> detail)
    : std::runtime_error(QStringLiteral("CredentialsException(%1): %2")
                             .arg(code.value_or(QStringLiteral("null")), message)
                             .toStdString()),
      m_message(std::move(message)),
      m_code(std::move(code)),
      m_retryAfter(retryAfter),
      m_detail(std::move(detail))
{
}

} // namespace quillora
