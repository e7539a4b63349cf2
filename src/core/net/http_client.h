#pragma once
// The one operation every HTTP client offers: send a prepared request, get the complete
// response. A response comes back whatever its status code (redirects included); only a failed
// exchange raises.

#include "core/net/http_request.h"
#include "core/net/http_response.h"

#include <QCoroTask>
#include <QNetworkReply>
#include <QString>

#include <stdexcept>

namespace quillora {

// The exchange failed below HTTP: refused or dropped connection, unknown host, TLS failure,
// an aborted request, a closed client. Its text never carries the URL, which may hold secrets.
class HttpClientException : public std::runtime_error {
public:
    explicit HttpClientException(QNetworkReply::NetworkError error, const QString &detail = {});
    QNetworkReply::NetworkError error() const { return m_error; }
    QString message() const { return QString::fromUtf8(what()); }

private:
    QNetworkReply::NetworkError m_error;
};

// The response body outgrew the request's limit; the exchange was aborted.
class HttpBodyTooLargeException : public HttpClientException {
public:
    explicit HttpBodyTooLargeException(qint64 limit);
    qint64 limit() const { return m_limit; }

private:
    qint64 m_limit;
};

class HttpClient {
public:
    virtual ~HttpClient() = default;

    // Raises HttpClientException when the exchange fails; other failures may pass through.
    virtual QCoro::Task<HttpResponse> send(HttpRequest request) = 0;
    // Completes once the status and headers are in; the body is then read from the stream.
    // The request's abort signal still stops the exchange while the body arrives. By default the
    // whole response is received first and handed out as one piece.
    virtual QCoro::Task<HttpStreamedResponse> sendStreamed(HttpRequest request);
    // Ends the client: requests in flight fail and later sends fail at once.
    virtual void close() {}
};

} // namespace quillora
