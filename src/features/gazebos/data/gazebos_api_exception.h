#pragma once
// Failures of the gazebo REST client: a Russian text the screens may show as it stands, the
// server's error code, a technical detail ("HTTP 409", the transport's message, or the rule a
// reply broke) and the Retry-After seconds. A lost session is its own type.

#include "core/net/transport_exception.h"

#include <QString>

#include <optional>
#include <stdexcept>

namespace quillora {

namespace gazebo_texts {
inline const QString kUnreachable = QStringLiteral("Не удалось связаться с сервером");
inline const QString kSessionExpired = QStringLiteral("Сессия истекла");
inline const QString kIncompleteReply = QStringLiteral("Сервер вернул неполный ответ");
inline const QString kRequestFailed = QStringLiteral("Не удалось выполнить запрос");
inline const QString kInvalidSummary = QStringLiteral("Invalid summary response");
inline const QString kInvalidSessionCode = QStringLiteral("invalid_session");
} // namespace gazebo_texts

class GazebosApiException : public std::runtime_error {
public:
    explicit GazebosApiException(QString message, std::optional<QString> code = std::nullopt,
                                 std::optional<QString> details = std::nullopt,
                                 std::optional<qint64> retryAfterSeconds = std::nullopt,
                                 std::optional<TransportFailureKind> transportKind = std::nullopt);

    const QString &message() const { return m_message; }
    const std::optional<QString> &code() const { return m_code; }
    const std::optional<QString> &details() const { return m_details; }
    const std::optional<qint64> &retryAfterSeconds() const { return m_retryAfterSeconds; }
    // The kind of the transport failure behind "Не удалось связаться с сервером".
    const std::optional<TransportFailureKind> &transportKind() const { return m_transportKind; }

    // "GazebosApiException: <message>", then " (<details>)" when there are details; the same
    // text as what().
    QString toString() const { return QString::fromUtf8(what()); }

private:
    QString m_message;
    std::optional<QString> m_code;
    std::optional<QString> m_details;
    std::optional<qint64> m_retryAfterSeconds;
    std::optional<TransportFailureKind> m_transportKind;
};

// HTTP 401, or no session held: "Сессия истекла" with the code "invalid_session".
class GazebosSessionInvalidException : public GazebosApiException {
public:
    GazebosSessionInvalidException();
};

// A recording answer the store dropped because it was cleared (a sign-out, a workspace switch)
// or disposed while the request ran. A session-invalid failure to every caller that treats it
// so; a screen that can tell it apart says the load failed, not that the session expired.
class GazebosStoreClearedException : public GazebosSessionInvalidException {
public:
    GazebosStoreClearedException() = default;
};

} // namespace quillora
