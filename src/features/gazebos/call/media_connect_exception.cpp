/*
 * Composes the what() text of a failed connect while keeping its parts readable separately.
 */
#include "features/gazebos/call/media_connect_exception.h"

namespace quillora {

namespace {
std::string describeConnectFailure(const std::optional<int> &statusCode,
                                   MediaConnectFailureReason reason, const QString &message)
{
    // With status 401 and notAllowed this gives "MediaConnectException(notAllowed, 401): " plus
    // the message; without a status the comma and number drop out.
    QString text = QStringLiteral("MediaConnectException(") + toName(reason);
    if (statusCode)
        text += QStringLiteral(", ") + QString::number(*statusCode);
    text += QStringLiteral("): ") + message;
    return text.toStdString();
}
} // namespace

// The base is initialised first, so the text is built before the message is moved away.
MediaConnectException::MediaConnectException(std::optional<int> statusCode,
                                             MediaConnectFailureReason reason, QString message)
    : std::runtime_error(describeConnectFailure(statusCode, reason, message)),
      m_statusCode(statusCode), m_reason(reason), m_message(std::move(message))
{
}

} // namespace quillora
