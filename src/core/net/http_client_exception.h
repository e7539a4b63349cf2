#pragma once
// How an HTTP exchange fails below HTTP. Only the files that raise or catch these include this
// header: it brings Qt's network reply header, which the users of the client interface do not
// need.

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

// The request would have gone out in the clear to another computer (clear_text_policy.h); it
// was never sent.
class ClearTextRefusedException : public HttpClientException {
public:
    ClearTextRefusedException();
};

// The response body outgrew the request's limit; the exchange was aborted.
class HttpBodyTooLargeException : public HttpClientException {
public:
    explicit HttpBodyTooLargeException(qint64 limit);
    qint64 limit() const { return m_limit; }

private:
    qint64 m_limit;
};

} // namespace quillora
