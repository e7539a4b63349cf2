#pragma once
// The shape shared by the failures that reach a person: a Russian text to show and a technical
// detail for logs. what() and toString() read "<Type>: <message> (<detail>)".

#include <QString>

#include <stdexcept>

namespace quillora {

class UserFacingException : public std::runtime_error {
public:
    const QString &message() const { return m_message; }
    const QString &detail() const { return m_detail; }
    QString toString() const { return QString::fromUtf8(what()); }

protected:
    UserFacingException(const char *typeName, QString message, QString detail)
        : std::runtime_error(QStringLiteral("%1: %2 (%3)")
                                 .arg(QLatin1String(typeName), message, detail)
                                 .toStdString()),
          m_message(std::move(message)), m_detail(std::move(detail))
    {
    }

private:
    QString m_message;
    QString m_detail;
};

} // namespace quillora
