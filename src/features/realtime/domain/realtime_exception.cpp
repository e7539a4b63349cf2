#include "features/realtime/domain/realtime_exception.h"

namespace quillora {

RealtimeException::RealtimeException(QString message, QString detail)
    : std::runtime_error(
          QStringLiteral("RealtimeException: %1 (%2)").arg(message, detail).toStdString()),
      m_message(std::move(message)), m_detail(std::move(detail))
{
}

RealtimeSessionInvalidException::RealtimeSessionInvalidException()
    : RealtimeException(QStringLiteral("Сессия истекла"),
                        QStringLiteral("invalid_session (HTTP 401)"))
{
}

} // namespace quillora
