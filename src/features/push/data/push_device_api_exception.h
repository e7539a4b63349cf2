#pragma once
// The failure of the device endpoint client: the request was refused ("register failed with
// HTTP 500"). Transport failures arrive as the transport's TransportException.

#include <QString>

#include <stdexcept>

namespace quillora {

class PushDeviceApiException : public std::runtime_error {
public:
    explicit PushDeviceApiException(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message)
    {
    }
    const QString &message() const { return m_message; }
    // "PushDeviceApiException: <message>".
    QString toString() const { return QStringLiteral("PushDeviceApiException: ") + m_message; }

private:
    QString m_message;
};

} // namespace quillora
