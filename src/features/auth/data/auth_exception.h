#pragma once
// Failures of the session calls: a Russian text for the person and a technical detail.

#include <QString>

#include <stdexcept>

namespace quillora {

class AuthException : public std::runtime_error {
public:
    AuthException(QString message, QString detail);

    const QString &message() const { return m_message; }
    const QString &detail() const { return m_detail; }
    // "AuthException: <message> (<detail>)", the same text as what().
    QString toString() const { return QString::fromUtf8(what()); }

private:
    QString m_message;
    QString m_detail;
};

// The server no longer accepts the session (HTTP 401).
class AuthSessionExpiredException : public AuthException {
public:
    AuthSessionExpiredException();
};

} // namespace quillora
