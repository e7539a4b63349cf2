#pragma once
// Failures of a realtime attempt: a Russian text for the person and an English detail for
// diagnostics. Neither ever carries the ticket or the socket address.

#include "core/util/user_facing_exception.h"

namespace quillora {

class RealtimeException : public UserFacingException {
public:
    RealtimeException(QString message, QString detail)
        : UserFacingException("RealtimeException", std::move(message), std::move(detail))
    {
    }
};

// The ticket request was refused because the session is no longer valid (HTTP 401).
class RealtimeSessionInvalidException : public RealtimeException {
public:
    RealtimeSessionInvalidException()
        : RealtimeException(QStringLiteral("Сессия истекла"),
                            QStringLiteral("invalid_session (HTTP 401)"))
    {
    }
};

// The user text of every failed attempt other than an invalid session.
inline QString realtimeConnectFailedText()
{
    return QStringLiteral("Не удалось подключиться");
}

} // namespace quillora
