#include "core/net/qt_http_client.h"

#include "core/async/completer.h"

#include <QCoreApplication>
#include <QMetaEnum>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QSet>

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

// Declared in http_client.h, beside the interface every client implements.
HttpClientException::HttpClientException(QNetworkReply::NetworkError error, const QString &detail)
    : std::runtime_error(describe(error, detail)), m_error(error)
{
}

struct QtHttpClient::State {
    bool closed = false;
    QSet<QNetworkReply *> inFlight;
};

namespace {

// Errors that QNetworkReply reports for a complete response with an error status; the
// response itself is what the caller gets.
bool isStatusError(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::NoError:
    case QNetworkReply::ContentAccessDenied:
    case QNetworkReply::ContentOperationNotPermittedError:
    case QNetworkReply::ContentNotFoundError:
    case QNetworkReply::AuthenticationRequiredError:
    case QNetworkReply::ContentConflictError:
    case QNetworkReply::ContentGoneError:
    case QNetworkReply::UnknownContentError:
    case QNetworkReply::ProtocolInvalidOperationError:
    case QNetworkReply::ProxyAuthenticationRequiredError:
    case QNetworkReply::InternalServerError:
    case QNetworkReply::OperationNotImplementedError:
    case QNetworkReply::ServiceUnavailableError:
    case QNetworkReply::UnknownServerError:
        return true;
    default:
        return false;
    }
}

bool hasLineBreak(const QByteArray &text)
{
    return text.contains('\r') || text.contains('\n') || text.contains('\0');
}

QNetworkRequest toNetworkRequest(const HttpRequest &request)
{
    QNetworkRequest out(request.url);
    out.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                     QNetworkRequest::ManualRedirectPolicy);
    out.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    out.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    out.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                     QNetworkRequest::AlwaysNetwork);
    out.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    for (const auto &[name, value] : request.headers) {
        // A line break would let outside text (a token, an identifier) forge further headers.
        if (name.isEmpty() || hasLineBreak(name) || hasLineBreak(value))
            throw std::runtime_error("header field contains a line break");
        out.setRawHeader(name, value);
    }
    return out;
}

} // namespace

QtHttpClient::QtHttpClient(QNetworkAccessManager *manager)
    : m_manager(manager ? manager : &sharedManager()), m_state(std::make_shared<State>())
{
}

QtHttpClient::~QtHttpClient()
{
    close();
}

QNetworkAccessManager &QtHttpClient::sharedManager()
{
    static QPointer<QNetworkAccessManager> shared;
    if (!shared) {
        shared = new QNetworkAccessManager(QCoreApplication::instance());
        shared->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    }
    return *shared;
}

int QtHttpClient::inFlightCount() const
{
    return static_cast<int>(m_state->inFlight.size());
}

void QtHttpClient::close()
{
    m_state->closed = true;
    const auto replies = m_state->inFlight;
    for (QNetworkReply *reply : replies)
        reply->abort();
}

QCoro::Task<HttpResponse> QtHttpClient::send(HttpRequest request)
{
    auto state = m_state;
    if (state->closed)
        throw HttpClientException(QNetworkReply::OperationCanceledError,
                                  QStringLiteral("client is closed"));
    if (!m_manager)
        throw HttpClientException(QNetworkReply::OperationCanceledError,
                                  QStringLiteral("network access is gone"));
    auto abortSignal = request.abortSignal;
    if (abortSignal && abortSignal->isAborted())
        throw HttpClientException(QNetworkReply::OperationCanceledError);

    const QNetworkRequest networkRequest = toNetworkRequest(request);
    QNetworkReply *reply = nullptr;
    if (request.method == "GET" && request.body.isEmpty())
        reply = m_manager->get(networkRequest);
    else if (request.method == "HEAD")
        reply = m_manager->head(networkRequest);
    else
        reply = m_manager->sendCustomRequest(networkRequest, request.method, request.body);

    QPointer<QNetworkReply> guard(reply);
    state->inFlight.insert(reply);
    const int listener =
        abortSignal ? abortSignal->onAbort([guard] {
            if (guard && guard->isRunning())
                guard->abort();
        })
                    : 0;

    Completer<> finished;
    QObject::connect(reply, &QNetworkReply::finished, reply,
                     [finished]() mutable { finished.complete(); });
    QObject::connect(reply, &QObject::destroyed, [finished]() mutable {
        finished.completeError(HttpClientException(QNetworkReply::OperationCanceledError));
    });

    // Always forget the reply, whichever way the wait ends.
    struct Cleanup {
        std::shared_ptr<State> state;
        QNetworkReply *reply;
        QPointer<QNetworkReply> guard;
        std::shared_ptr<HttpAbortSignal> abortSignal;
        int listener;
        ~Cleanup()
        {
            state->inFlight.remove(reply);
            if (abortSignal)
                abortSignal->removeListener(listener);
            if (guard)
                guard->deleteLater();
        }
    } cleanup{state, reply, guard, abortSignal, listener};

    co_await finished.future();
    if (!guard)
        throw HttpClientException(QNetworkReply::OperationCanceledError);

    const QNetworkReply::NetworkError error = reply->error();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid() || !isStatusError(error))
        throw HttpClientException(error);

    HttpResponse response;
    response.status = status.toInt();
    for (const auto &[name, value] : reply->rawHeaderPairs())
        response.headers.add(name, value);
    response.body = reply->readAll();
    co_return response;
}

} // namespace quillora
