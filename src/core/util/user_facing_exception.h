#pragma once
// The shape shared by the failures that reach a person: a Russian text to show and a technical
// detail for logs. what() and toString() read "<Type>: <message> (<detail>)", or
// "<Type>: <message>" for a failure made without a detail.

#include <QString>

#include <stdexcept>

namespace quillora {

class UserFacingException : public std::runtime_error {
public:
    const QString &message() const { return m_message; }
    const QString &detail() const { return m_detail; } // empty when there is none
    bool hasDetail() const { return m_hasDetail; }
    QString toString() const { return QString::fromUtf8(what()); }

protected:
    UserFacingException(const char *typeName, QString message, QString detail)
        : std::runtime_error(QStringLiteral("%1: %2 (%3)")
                                 .arg(QLatin1String(typeName), message, detail)
                                 .toStdString()),
          m_message(std::move(message)), m_detail(std::move(detail)), m_hasDetail(true)
    {
    }
    // Without a detail.
    UserFacingException(const char *typeName, QString message)
        : std::runtime_error(
              QStringLiteral("%1: %2").arg(QLatin1String(typeName), message).toStdString()),
          m_message(std::move(message))
    {
    }

private:
    QString m_message;
    QString m_detail;
    bool m_hasDetail = false;
};

} // namespace quillora
