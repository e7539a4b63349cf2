#pragma once
// Failures of the uploads service. Every one carries a Russian text for the screen, an English
// detail for diagnostics and whether trying the same call later may succeed; four kinds with
// fixed values are told apart by type.

#include "core/time/instant.h"

#include <QString>

#include <optional>
#include <stdexcept>

namespace quillora {

namespace uploads_texts {
inline const QString kUnreachable = QStringLiteral("Нет соединения");
inline const QString kCreateFailed = QStringLiteral("Не удалось начать загрузку");
inline const QString kCompleteFailed = QStringLiteral("Не удалось завершить загрузку");
inline const QString kIncompleteReply = QStringLiteral("Сервер вернул неполный ответ");
inline const QString kAlreadyFinished = QStringLiteral("Загрузка уже завершена");
} // namespace uploads_texts

class UploadsApiException : public std::runtime_error {
public:
    UploadsApiException(QString message, QString detail, std::optional<QString> code = {},
                        bool retryable = false, std::optional<int> statusCode = {},
                        std::optional<Duration> retryAfter = {});

    const QString &message() const { return m_message; }
    const QString &detail() const { return m_detail; }
    const std::optional<QString> &code() const { return m_code; }
    bool retryable() const { return m_retryable; }
    std::optional<int> statusCode() const { return m_statusCode; }
    std::optional<Duration> retryAfter() const { return m_retryAfter; }
    // "UploadsApiException: <message> (<detail>)"
    QString toString() const { return QString::fromUtf8(what()); }

private:
    QString m_message;
    QString m_detail;
    std::optional<QString> m_code;
    bool m_retryable;
    std::optional<int> m_statusCode;
    std::optional<Duration> m_retryAfter;
};

// Any reply with status 401.
class UploadsSessionInvalidException : public UploadsApiException {
public:
    UploadsSessionInvalidException();
};

// Any reply whose error code is "attachment_unavailable".
class AttachmentsUnavailableException : public UploadsApiException {
public:
    AttachmentsUnavailableException();
};

// The complete call answered 404 or 409: storage does not hold what the grant named.
class UploadNotVerifiedException : public UploadsApiException {
public:
    explicit UploadNotVerifiedException(int status);
};

// The create call answered 400: the server will not take this file.
class UploadRefusedException : public UploadsApiException {
public:
    UploadRefusedException();
};

} // namespace quillora
