#pragma once
// The shape of a failure that a client reports with the server's error code: a Russian text
// for the person, the code (the server's, or a local one), and a technical detail for
// diagnostics. what() and toString() read "<Type>(<code>): <message>", "null" standing for a
// missing code; the detail is never part of it.

#include <QString>

#include <optional>
#include <stdexcept>

namespace quillora {

class CodedException : public std::runtime_error {
public:
    const QString &message() const { return m_message; }
    const std::optional<QString> &code() const { return m_code; }
    const std::optional<QString> &detail() const { return m_detail; }
    QString toString() const { return QString::fromUtf8(what()); }

protected:
    CodedException(const char *typeName, QString message, std::optional<QString> code,
                   std::optional<QString> detail)
        : std::runtime_error(QStringLiteral("%1(%2): %3")
                                 .arg(QLatin1String(typeName),
                                      code.value_or(QStringLiteral("null")), message)
                                 .toStdString()),
          m_message(std::move(message)), m_code(std::move(code)), m_detail(std::move(detail))
    {
    }

private:
    QString m_message;
    std::optional<QString> m_code;
    std::optional<QString> m_detail;
};

} // namespace quillora
