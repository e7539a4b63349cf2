/*
 * Builds the exceptions' what() text once at construction, with message and details folded in but
 * the code left out.
 */
#include "features/gazebos/data/gazebos_api_exception.h"

namespace quillora {

namespace {

std::string textOf(const QString &message, const std::optional<QString> &details)
{
    // toStdString encodes UTF-8, which toString() decodes with fromUtf8, so the Cyrillic messages
    // survive the round trip.
    QString text = QStringLiteral("GazebosApiException: ") + message;
    if (details)
        text += QStringLiteral(" (") + *details + QLatin1Char(')');
    return text.toStdString();
}

} // namespace

// The base is initialised before the members, so textOf reads message and details before they are
// moved from.
GazebosApiException::GazebosApiException(QString message, std::optional<QString> code,
                                         std::optional<QString> details,
                                         std::optional<qint64> retryAfterSeconds,
                                         std::optional<TransportFailureKind> transportKind)
    : std::runtime_error(textOf(message, details)), m_message(std::move(message)),
      m_code(std::move(code)), m_details(std::move(details)),
      m_retryAfterSeconds(retryAfterSeconds), m_transportKind(transportKind)
{
}

GazebosSessionInvalidException::GazebosSessionInvalidException()
    : GazebosApiException(gazebo_texts::kSessionExpired, gazebo_texts::kInvalidSessionCode)
{
}

} // namespace quillora
