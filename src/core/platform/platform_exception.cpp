/*
 * Builds the what() text of the platform exceptions.
 */
#include "core/platform/platform_exception.h"

namespace quillora {

namespace {
// Code "io" with message "disk full" gives "PlatformException(io, disk full)"; without a message,
// "PlatformException(io)".
std::string describe(const QString &code, const std::optional<QString> &message)
{
    QString text = QStringLiteral("PlatformException(") + code;
    if (message)
        text += QStringLiteral(", ") + *message;
    text += QLatin1Char(')');
    return text.toStdString();
}
} // namespace

// The base is initialised first, so describe() reads code and message before they are moved into
// the members.
PlatformException::PlatformException(QString code, std::optional<QString> message,
                                     codec::Value details)
    : std::runtime_error(describe(code, message)),
      m_code(std::move(code)),
      m_message(std::move(message)),
      m_details(std::move(details))
{
}

MissingPluginException::MissingPluginException(const QString &message)
    : std::runtime_error(message.toStdString())
{
}

} // namespace quillora
