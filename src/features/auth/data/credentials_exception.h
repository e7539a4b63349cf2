#pragma once
// A refused or failed sign-in or account step, with the text the sign-in screens show and, for
// rate limits, how long to wait before asking again.

#include "core/time/instant.h"

#include <QString>

#include <optional>
#include <stdexcept>

namespace quillora {

class CredentialsException : public std::runtime_error {
public:
    explicit CredentialsException(QString message, std::optional<QString> code = std::nullopt,
                                  std::optional<Duration> retryAfter = std::nullopt,
                                  std::optional<QString> detail = std::nullopt);

    const QString &message() const { return m_message; }
    const std::optional<QString> &code() const { return m_code; }
    const std::optional<Duration> &retryAfter() const { return m_retryAfter; }
    const std::optional<QString> &detail() const { return m_detail; }
    // "CredentialsException(<code or null>): <message>", the same text as what().
    QString toString() const { return QString::fromUtf8(what()); }

private:
    QString m_message;
    std::optional<QString> m_code;
    std::optional<Duration> m_retryAfter;
    std::optional<QString> m_detail;
};

} // namespace quillora
