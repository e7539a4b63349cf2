#include "core/net/http_client_exception.h"

#include "core/net/clear_text_policy.h"

#include <QMetaEnum>

namespace quillora {

namespace {

std::string describe(QNetworkReply::NetworkError error, const QString &detail)
{
    const char *name = QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(error);
    QString text = QStringLiteral("connection failed (%1)")
                       .arg(name ? QString::fromLatin1(name) : QString::number(error));
    if (!detail.isEmpty())
        text += QStringLiteral(": ") + detail;
    return text.toStdString();
}

} // namespace

HttpClientException::HttpClientException(QNetworkReply::NetworkError error, const QString &detail)
    : std::runtime_error(describe(error, detail)), m_error(error)
{
}

ClearTextRefusedException::ClearTextRefusedException()
    : HttpClientException(QNetworkReply::ProtocolUnknownError, kClearTextRefusedDetail)
{
}

HttpBodyTooLargeException::HttpBodyTooLargeException(qint64 limit)
    : HttpClientException(QNetworkReply::OperationCanceledError,
                          QStringLiteral("response body exceeds %1 byte limit").arg(limit)),
      m_limit(limit)
{
}

} // namespace quillora
