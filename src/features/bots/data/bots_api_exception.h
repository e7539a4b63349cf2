#pragma once
// The one failure of the bots client: a Russian text that screens show unchanged.

#include <QString>

#include <stdexcept>

namespace quillora {

class BotsApiException : public std::runtime_error {
public:
    explicit BotsApiException(QString message)
        : std::runtime_error(QStringLiteral("BotsApiException: %1").arg(message).toStdString()),
          m_message(std::move(message))
    {
    }

    const QString &message() const { return m_message; }
    QString toString() const { return QString::fromUtf8(what()); }

private:
    QString m_message;
};

} // namespace quillora
