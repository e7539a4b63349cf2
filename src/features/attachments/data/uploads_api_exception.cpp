/*
 * Builds the uploads failures in one base class, which joins the screen text and the detail into
 * what() and keeps each part separately for callers. The derived classes only pass fixed values to
 * that base, and an argument they leave out takes the header's default: not retryable, no status,
 * no delay.
 */
#include "features/attachments/data/uploads_api_exception.h"

namespace quillora {

namespace {

std::string textForm(const QString &message, const QString &detail)
{
    return (QStringLiteral("UploadsApiException: ") + message + QStringLiteral(" (") + detail
            + QLatin1Char(')'))
        .toStdString();
}

} // namespace

// The base class is initialised before the members, so textForm reads message and detail while
// they are still whole; the moves come after it.
UploadsApiException::UploadsApiException(QString message, QString detail,
                                         std::optional<QString> code, bool retryable,
                                         std::optional<int> statusCode,
                                         std::optional<Duration> retryAfter)
    : std::runtime_error(textForm(message, detail)), m_message(std::move(message)),
      m_detail(std::move(detail)), m_code(std::move(code)), m_retryable(retryable),
      m_statusCode(statusCode), m_retryAfter(retryAfter)
{
}

UploadsSessionInvalidException::UploadsSessionInvalidException()
    : UploadsApiException(QStringLiteral("Сессия истекла"),
                          QStringLiteral("invalid_session (HTTP 401)"))
{
}

// The 503 stands only in the detail text; statusCode() stays empty and retryable() is false.
AttachmentsUnavailableException::AttachmentsUnavailableException()
    : UploadsApiException(QStringLiteral("Вложения сейчас недоступны"),
                          QStringLiteral("attachment_unavailable (HTTP 503)"),
                          QStringLiteral("attachment_unavailable"))
{
}

// The reply body is not quoted in the detail: it may carry personal data or signed addresses.
UploadNotVerifiedException::UploadNotVerifiedException(int status)
    : UploadsApiException(QStringLiteral("Файл не прошёл проверку"),
                          QStringLiteral("complete failed with HTTP %1").arg(status), std::nullopt,
                          true)
{
}

// Not retryable by default, unlike UploadNotVerifiedException, which passes true.
UploadRefusedException::UploadRefusedException()
    : UploadsApiException(QStringLiteral("Такой файл отправить нельзя"),
                          QStringLiteral("POST /v1/uploads: HTTP 400"),
                          QStringLiteral("invalid_request"))
{
}

} // namespace quillora
