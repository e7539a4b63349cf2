#include "core/net/qt_http_client.h"

#include "core/async/completer.h"
#include "core/async/spawn.h"
#include "core/net/clear_text_policy.h"
#include "core/net/http_client_exception.h"

#include <QCoreApplication>
#include <QIODevice>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QSet>

#include <cstring>

namespace quillora {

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

// Feeds a pulled request body to Qt as a sequential device. Qt reads it as it sends (the
// Content-Length is announced, so nothing is buffered ahead), the device asks the body for one
// piece at a time, and only the piece being sent is held in memory. A body failure ends the
// device with an error, which makes Qt abort the exchange.
class PulledUploadDevice final : public QIODevice {
public:
    explicit PulledUploadDevice(std::shared_ptr<HttpUploadBody> body, QObject *parent = nullptr)
        : QIODevice(parent), m_body(std::move(body))
    {
        open(QIODevice::ReadOnly);
        pull();
    }

    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override
    {
        return (m_piece.size() - m_offset) + QIODevice::bytesAvailable();
    }
    bool atEnd() const override { return m_ended && m_offset >= m_piece.size(); }
    // A pulled body cannot start over: a resend (after a dropped connection) fails instead.
    bool reset() override { return false; }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        if (m_failed)
            return -1;
        const qint64 left = m_piece.size() - m_offset;
        if (left > 0) {
            const qint64 count = std::min(left, maxSize);
            std::memcpy(data, m_piece.constData() + m_offset, size_t(count));
            m_offset += count;
            if (m_offset >= m_piece.size())
                pull();
            return count;
        }
        if (m_ended)
            return -1;
        pull();
        return 0;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    void pull()
    {
        if (m_pulling || m_ended || m_failed)
            return;
        m_pulling = true;
        spawn(fetch(), "upload body");
    }

    QCoro::Task<> fetch()
    {
        QPointer<PulledUploadDevice> self(this);
        auto body = m_body;
        std::optional<QByteArray> piece;
        bool failed = false;
        try {
            piece = co_await body->next();
        } catch (...) {
            failed = true; // the body keeps its failure for whoever owns it
        }
        if (!self)
            co_return;
        m_pulling = false;
        if (failed) {
            m_failed = true;
            setErrorString(QStringLiteral("request body could not be read"));
            emit readChannelFinished();
            co_return;
        }
        if (!piece) {
            m_ended = true;
            emit readChannelFinished();
            co_return;
        }
        m_piece = std::move(*piece);
        m_offset = 0;
        if (m_piece.isEmpty()) {
            pull();
            co_return;
        }
        emit readyRead();
    }

    std::shared_ptr<HttpUploadBody> m_body;
    QByteArray m_piece;
    qint64 m_offset = 0;
    bool m_pulling = false;
    bool m_ended = false;
    bool m_failed = false;
};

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

namespace {

QPointer<QNetworkAccessManager> &sharedSlot()
{
    static QPointer<QNetworkAccessManager> shared;
    return shared;
}

// Runs first in the application's destructor. As the application's child the manager went only
// after the application had closed its event dispatcher and stopped being the instance: its
// network thread then ended the exchanges still open in a process already half torn down, and
// the replies it deleted resumed their awaiting coroutines right there, as nothing was left to
// queue them to.
void releaseSharedManager()
{
    delete sharedSlot().data();
}

} // namespace

QNetworkAccessManager &QtHttpClient::sharedManager()
{
    QPointer<QNetworkAccessManager> &shared = sharedSlot();
    if (!shared) {
        shared = new QNetworkAccessManager(QCoreApplication::instance());
        shared->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
        qAddPostRoutine(releaseSharedManager);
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

namespace {

// Pieces of the body kept by Qt before the reader takes them: a slow reader holds the transfer
// back instead of letting the buffer grow.
constexpr qint64 kReadBufferBytes = 1 << 20;

// One reply from its start to its end: its head, then its body piece by piece. Dropping it
// aborts a reply that is still running and forgets it.
class ReplyStream final : public HttpBodyStream {
public:
    ReplyStream(std::shared_ptr<QtHttpClient::State> state, QNetworkReply *reply,
                std::shared_ptr<HttpAbortSignal> abortSignal)
        : m_state(std::move(state)), m_reply(reply), m_raw(reply),
          m_abortSignal(std::move(abortSignal))
    {
        m_state->inFlight.insert(reply);
        reply->setReadBufferSize(kReadBufferBytes);
        const auto wake = [this] { this->wake(); };
        m_connections = {
            QObject::connect(reply, &QNetworkReply::metaDataChanged, wake),
            QObject::connect(reply, &QNetworkReply::readyRead, wake),
            QObject::connect(reply, &QNetworkReply::finished, wake),
            QObject::connect(reply, &QObject::destroyed, wake),
        };
        if (m_abortSignal) {
            QPointer<QNetworkReply> guard(reply);
            m_listener = m_abortSignal->onAbort([guard] {
                if (guard && guard->isRunning())
                    guard->abort();
            });
        }
    }

    ~ReplyStream() override { detach(); }

    // Until the status and headers are in. Raises HttpClientException when the exchange ends
    // without them.
    QCoro::Task<> waitForHead()
    {
        for (;;) {
            if (!m_reply)
                throw HttpClientException(QNetworkReply::OperationCanceledError);
            if (m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid())
                co_return;
            if (m_reply->isFinished())
                throw HttpClientException(m_reply->error());
            co_await waitForActivity();
        }
    }

    HttpStreamedResponse head(std::shared_ptr<ReplyStream> self) const
    {
        HttpStreamedResponse response;
        response.status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        for (const auto &[name, value] : m_reply->rawHeaderPairs())
            response.headers.add(name, value);
        response.body = std::move(self);
        return response;
    }

    QCoro::Task<std::optional<QByteArray>> next() override
    {
        for (;;) {
            if (m_cancelled)
                co_return std::nullopt;
            if (!m_reply)
                throw HttpClientException(QNetworkReply::OperationCanceledError);
            // An aborted reply is closed, yet still counts the bytes it had buffered, and every
            // read of them comes back empty: reading on would never end.
            if (!m_reply->isOpen()) {
                const QNetworkReply::NetworkError error = m_reply->error();
                throw HttpClientException(error == QNetworkReply::NoError
                                              ? QNetworkReply::OperationCanceledError
                                              : error);
            }
            // Exactly what is buffered: readAll() would go on to ask the reply for more once
            // the buffer is drained, which reserves a fresh buffer block on every piece only to
            // find nothing there (a burst of small replies paid for it in page faults).
            if (const qint64 buffered = m_reply->bytesAvailable(); buffered > 0) {
                QByteArray piece = m_reply->read(buffered);
                co_return piece;
            }
            if (m_reply->isFinished()) {
                const QNetworkReply::NetworkError error = m_reply->error();
                if (!isStatusError(error))
                    throw HttpClientException(error);
                co_return std::nullopt;
            }
            co_await waitForActivity();
        }
    }

    void cancel() override
    {
        m_cancelled = true;
        detach();
    }

private:
    // Forgets the reply. Deleting a running reply stops its transfer without reporting a second
    // failure for a reply that already carries an error status.
    void detach()
    {
        if (m_detached)
            return;
        m_detached = true;
        for (const auto &connection : m_connections)
            QObject::disconnect(connection);
        m_state->inFlight.remove(m_raw);
        if (m_abortSignal)
            m_abortSignal->removeListener(m_listener);
        if (m_reply)
            m_reply->deleteLater();
    }

    QCoro::Task<> waitForActivity()
    {
        Completer<> woken;
        m_wake = woken;
        co_await woken.future();
    }

    void wake()
    {
        if (auto woken = std::exchange(m_wake, std::nullopt))
            woken->complete();
    }

    std::shared_ptr<QtHttpClient::State> m_state;
    QPointer<QNetworkReply> m_reply;
    QNetworkReply *m_raw; // the key in the in-flight set, also after the reply is gone
    std::shared_ptr<HttpAbortSignal> m_abortSignal;
    int m_listener = 0;
    std::vector<QMetaObject::Connection> m_connections;
    std::optional<Completer<>> m_wake;
    bool m_cancelled = false;
    bool m_detached = false;
};

} // namespace

QCoro::Task<HttpStreamedResponse> QtHttpClient::sendStreamed(HttpRequest request)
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
    if (refusesClearText(request.url))
        throw ClearTextRefusedException();

    const QNetworkRequest networkRequest = toNetworkRequest(request);
    QNetworkReply *reply = nullptr;
    if (request.method == "GET" && request.body.isEmpty())
        reply = m_manager->get(networkRequest);
    else if (request.method == "HEAD")
        reply = m_manager->head(networkRequest);
    else if (request.uploadBody) {
        QNetworkRequest streamed = networkRequest;
        streamed.setHeader(QNetworkRequest::ContentLengthHeader, request.uploadBody->size());
        streamed.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
        auto *device = new PulledUploadDevice(request.uploadBody);
        reply = m_manager->sendCustomRequest(streamed, request.method, device);
        device->setParent(reply); // lives as long as Qt may read it
    } else
        reply = m_manager->sendCustomRequest(networkRequest, request.method, request.body);

    auto stream = std::make_shared<ReplyStream>(state, reply, abortSignal);
    co_await stream->waitForHead();
    co_return stream->head(stream);
}

QCoro::Task<HttpResponse> QtHttpClient::send(HttpRequest request)
{
    // The body is bounded while it arrives: a reply that announces or grows past the limit is
    // stopped at once instead of being read to its end.
    const qint64 bodyLimit = request.responseBodyLimit;
    HttpStreamedResponse streamed = co_await sendStreamed(std::move(request));
    const QByteArray announced = streamed.headers.value("Content-Length").value_or(QByteArray());
    bool announcedOk = false;
    if (const qint64 length = announced.toLongLong(&announcedOk); announcedOk && length > bodyLimit) {
        streamed.body->cancel();
        throw HttpBodyTooLargeException(bodyLimit);
    }
    HttpResponse response{streamed.status, std::move(streamed.headers), {}};
    while (auto piece = co_await streamed.body->next()) {
        if (response.body.size() + piece->size() > bodyLimit) {
            streamed.body->cancel();
            throw HttpBodyTooLargeException(bodyLimit);
        }
        response.body += *piece;
    }
    co_return response;
}

} // namespace quillora
