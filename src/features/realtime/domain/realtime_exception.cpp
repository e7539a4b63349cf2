/*
 * Gives the session-expired failure its fixed user text and a diagnostic detail naming HTTP 401.
 */
#include "features/realtime/domain/realtime_exception.h"

namespace quillora {

RealtimeSessionInvalidException::RealtimeSessionInvalidException()
    : RealtimeException(QStringLiteral("Сессия истекла"),
                        QStringLiteral("invalid_session (HTTP 401)"))
{
}

} // namespace quillora
