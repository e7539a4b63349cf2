#pragma once
// The failure of a media client room's connect: the HTTP status of a refused upgrade (none
// when the failure came before or without one), the kind of refusal, and the server's message.
// The message is the server's text only: it never carries the URL or the token.

#include "core/util/enum_names.h"

#include <QString>

#include <optional>
#include <stdexcept>

namespace quillora {

enum class MediaConnectFailureReason {
    notAllowed,        // the server refused the token or the permissions in it
    serverUnreachable, // no connection to the server
    internalError,     // the server failed
    timeout,
    cancelled,         // disconnected or disposed while connecting
    leaveRequest,      // the server sent a leave during the connect
};
QUILLORA_ENUM_NAMES(MediaConnectFailureReason,
                    {MediaConnectFailureReason::notAllowed, "notAllowed"},
                    {MediaConnectFailureReason::serverUnreachable, "serverUnreachable"},
                    {MediaConnectFailureReason::internalError, "internalError"},
                    {MediaConnectFailureReason::timeout, "timeout"},
                    {MediaConnectFailureReason::cancelled, "cancelled"},
                    {MediaConnectFailureReason::leaveRequest, "leaveRequest"});

class MediaConnectException : public std::runtime_error {
public:
    MediaConnectException(std::optional<int> statusCode, MediaConnectFailureReason reason,
                          QString message);

    const std::optional<int> &statusCode() const { return m_statusCode; }
    MediaConnectFailureReason reason() const { return m_reason; }
    const QString &message() const { return m_message; }

private:
    std::optional<int> m_statusCode;
    MediaConnectFailureReason m_reason;
    QString m_message;
};

} // namespace quillora
