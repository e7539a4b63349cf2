#pragma once
// The one failure type of the chats client: a Russian text ready to be shown, a technical
// detail for logs (method, path, status and code, never a reply body) and the server's error
// code, raw, so callers can react to a code whatever the text.

#include <QString>

#include <optional>
#include <stdexcept>

namespace quillora {

class ChatsApiException : public std::runtime_error {
public:
    explicit ChatsApiException(QString message, std::optional<QString> detail = std::nullopt,
                               std::optional<QString> code = std::nullopt);

    const QString &message() const { return m_message; }
    const std::optional<QString> &detail() const { return m_detail; }
    const std::optional<QString> &code() const { return m_code; }
    // "ChatsApiException: <message>", then " (<detail>)" when there is a detail; the same text
    // as what().
    QString toString() const { return QString::fromUtf8(what()); }

private:
    QString m_message;
    std::optional<QString> m_detail;
    std::optional<QString> m_code;
};

// HTTP 401: "Сессия истекла", detail "invalid_session (HTTP 401)", no code. Callers test for
// it before the general type and ask the sign-in owner to revalidate.
class ChatsSessionInvalidException : public ChatsApiException {
public:
    ChatsSessionInvalidException();
};

} // namespace quillora
