#pragma once
// Failures of a realtime attempt: a Russian text for the person and an English detail for
// diagnostics. Neither ever carries the ticket or the socket address.

#include <QString>

#include <stdexcept>

namespace quillora {

class RealtimeException : public std::runtime_error {
public:
    RealtimeException(QString message, QString detail);

    const QString &message() const { return m_message; }
    const QString &detail() const { return m_detail; }
    // "RealtimeException: <message> (<detail>)", the same text as what().
    QString toString() const { return QString::fromUtf8(what()); }

private:
    QString m_message;
    QString m_detail;
};

// The ticket request was refused because the session is no longer valid (HTTP 401).
class RealtimeSessionInvalidException : public RealtimeException {
public:
    RealtimeSessionInvalidException();
};

// The user text of every failed attempt other than an invalid session.
inline QString realtimeConnectFailedText()
{
    return QStringLiteral("Не удалось подключиться");
}

} // namespace quillora
