/*
 * Sends one file as the body of a PUT and sorts each way it can end into a cancel, a retryable
 * failure or a final one. put() checks the address and the file, then hands the client a body that
 * reads its pieces on the pool. The cancel flag is shared by the transport, put() and the body,
 * while the client is closed from several sides: a cancel, a lapsed timer or a failed read. Since
 * a close by itself says nothing about its cause, each side records the cause first, and put()
 * reads those records afterwards.
 */
#include "features/attachments/data/qt_upload_transport.h"

#include "core/net/clear_text_policy.h"
#include "core/net/http_body_stream.h"
#include "core/net/http_client_exception.h"
#include "core/net/qt_http_client.h"
#include "core/storage/sqlite_database.h"

#include <QFile>
#include <QFileInfo>
#include <QUrl>

namespace quillora {

// The base class is initialised before the members, so the text for what() is built while the
// message is still whole, before it is moved.
UploadTransportException::UploadTransportException(QString message, bool retryable,
                                                   std::optional<int> statusCode)
    : std::runtime_error(("UploadTransportException: " + message).toStdString()),
      m_message(std::move(message)), m_retryable(retryable), m_statusCode(statusCode)
{
}

ClearTextUploadException::ClearTextUploadException()
    : UploadTransportException(kClearTextRefusedDetail, false)
{
}

const QString &ClearTextUploadException::userMessage()
{
    return kClearTextUploadRefused;
}

namespace {

UploadTransportException unreadable(const QString &reason)
{
    return UploadTransportException(QStringLiteral("could not read the chosen file: ") + reason,
                                    false);
}

// What a read on the worker found: a piece, or why the file could not be read.
struct ReadOutcome {
    QByteArray bytes;
    QString error; // empty when the read succeeded
};

// The open file, used by one read at a time on a pool thread.
struct OpenFile {
    // Opened by the first read, on the pool, and then kept open, so later reads go on from where
    // the last one stopped.
    QFile file;
    bool opened = false;
};

// The file's bytes as the PUT body: exactly `size` bytes in pieces of kChunkBytes, each read on
// the thread pool. Counts what it handed out, reports progress, and keeps the first failure for
// the transport (a cancel, an unreadable or changed file).
class FileUploadBody final : public HttpUploadBody {
public:
    FileUploadBody(QString path, qint64 size, std::shared_ptr<bool> cancelled,
                   UploadProgress onProgress, std::function<void()> onActivity,
                   std::function<void()> onFailure)
        : m_path(std::move(path)), m_size(size), m_cancelled(std::move(cancelled)),
          m_onProgress(std::move(onProgress)), m_onActivity(std::move(onActivity)),
          m_onFailure(std::move(onFailure))
    {
    }

    qint64 size() const override { return m_size; }

    QCoro::Task<std::optional<QByteArray>> next() override
    {
        // A failure is final: another call raises the same one again, without a read and without a
        // second onFailure call.
        if (m_failure)
            std::rethrow_exception(m_failure);
        if (*m_cancelled)
            fail(std::make_exception_ptr(UploadCancelledException()));
        if (m_sent >= m_size)
            co_return std::nullopt;
        // The last piece is whatever remains: 600,000 bytes go out as 262,144, 262,144 and 75,712.
        const qint64 length = std::min(QtUploadTransport::kChunkBytes, m_size - m_sent);
        // The job shares ownership of the open file, so the file outlives the body if the body is
        // dropped during a read.
        auto file = m_file;
        ReadOutcome outcome = co_await runBlocking([file, path = m_path, length]() {
            ReadOutcome result;
            if (!file->opened) {
                file->file.setFileName(path);
                if (!file->file.open(QIODevice::ReadOnly)) {
                    result.error = file->file.errorString();
                    return result;
                }
                file->opened = true;
            }
            result.bytes = file->file.read(length);
            // Fewer bytes than asked for is a failure even without a device error, since the file
            // then ends before the declared size.
            if (result.bytes.size() != length)
                result.error = file->file.error() != QFileDevice::NoError
                                   ? file->file.errorString()
                                   : QStringLiteral("the file changed while it was read");
            return result;
        });
        // A cancel may have come during the read. It is looked at before the read's own error, so
        // a cancelled upload is reported as cancelled.
        if (*m_cancelled)
            fail(std::make_exception_ptr(UploadCancelledException()));
        if (!outcome.error.isEmpty())
            fail(std::make_exception_ptr(unreadable(outcome.error)));
        m_sent += outcome.bytes.size();
        if (m_onActivity)
            m_onActivity();
        if (m_onProgress)
            m_onProgress(m_sent);
        co_return std::move(outcome.bytes);
    }

    std::exception_ptr failure() const { return m_failure; }

private:
    [[noreturn]] void fail(std::exception_ptr failure)
    {
        // The failure is stored before the callback closes the client, because put() asks
        // failure() for the real cause once the send breaks off.
        m_failure = failure;
        if (m_onFailure)
            m_onFailure();
        std::rethrow_exception(failure);
    }

    QString m_path;
    qint64 m_size;
    std::shared_ptr<bool> m_cancelled;
    UploadProgress m_onProgress;
    std::function<void()> m_onActivity;
    std::function<void()> m_onFailure;
    std::shared_ptr<OpenFile> m_file = std::make_shared<OpenFile>();
    qint64 m_sent = 0;
    std::exception_ptr m_failure;
};

// The size of the file now, or why it cannot be read.
struct SizeCheck {
    // Stays -1 when the file cannot be opened; put() looks at the error first, so that value is
    // not compared with the picked size.
    qint64 size = -1;
    QString error;
};

SizeCheck currentSize(const QString &path)
{
    SizeCheck check;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        check.error = file.errorString();
        return check;
    }
    check.size = file.size();
    return check;
}

bool isExcludedHeader(const QString &name)
{
    // Header names do not depend on case, so "Content-Length" and "content-length" are both left
    // out.
    const QString lower = name.toLower();
    return lower == QStringLiteral("content-length") || lower == QStringLiteral("host");
}

} // namespace

QtUploadTransport::QtUploadTransport(Clock &clock, QNetworkAccessManager *manager)
    : m_clock(clock), m_manager(manager)
{
}

QtUploadTransport::~QtUploadTransport()
{
    if (m_client)
        m_client->close();
}

UploadTransportFactory QtUploadTransport::factory(Clock &clock, QNetworkAccessManager *manager)
{
    // The clock is captured by reference, so it must outlive the factory and the transports it
    // makes.
    return [&clock, manager]() -> std::shared_ptr<UploadTransport> {
        return std::make_shared<QtUploadTransport>(clock, manager);
    };
}

void QtUploadTransport::cancel()
{
    *m_cancelled = true;
    // The flag is already set when the client closes, so a PUT broken off by the close finds it
    // and reports a cancel. Taking the client out first makes a repeated cancel harmless.
    if (auto client = std::exchange(m_client, nullptr))
        client->close();
}

QCoro::Task<> QtUploadTransport::put(PickedFile file, UploadHeaders headers,
                                     UploadProgress onProgress, QString uploadUrl)
{
    // Everything the PUT needs after an await is held by this frame: the transport may be
    // cancelled (and its client forgotten) at any await.
    auto cancelled = m_cancelled;
    // The flag is not set back to false anywhere, so a transport cancelled once refuses each later
    // PUT here.
    if (*cancelled)
        throw UploadCancelledException();
    Clock &clock = m_clock;
    auto client = std::make_shared<QtHttpClient>(m_manager);
    m_client = client;
    // The weak reference lets the clean-up run after the transport is gone. The client is compared
    // before the reset so that one put in its place by another PUT is not forgotten.
    auto self = weak_from_this();
    const auto forget = [self, client] {
        client->close();
        if (auto transport = self.lock(); transport && transport->m_client == client)
            transport->m_client.reset();
    };
    try {
        const QUrl url(uploadUrl);
        const QString scheme = url.scheme().toLower();
        if (!url.isValid() || (scheme != QStringLiteral("https") && scheme != QStringLiteral("http")))
            throw UploadTransportException(QStringLiteral("the upload address is not usable"),
                                           false);
        if (refusesClearText(url))
            throw ClearTextUploadException();
        const QString path = file.locator;
        const SizeCheck check = co_await runBlocking([path] { return currentSize(path); });
        if (*cancelled)
            throw UploadCancelledException();
        if (!check.error.isEmpty())
            throw unreadable(check.error);
        if (check.size != file.byteSize)
            throw unreadable(QStringLiteral("the file changed after it was picked"));

        // Shared, because the timer's callback and the body's activity callback use them too. The
        // callback sets the flag before it closes the client, so the broken send can be told from
        // other network failures.
        auto timedOut = std::make_shared<bool>(false);
        auto watchdog = std::make_shared<Timer>();
        const auto arm = [&clock, watchdog, timedOut, client](Duration limit) {
            *watchdog = clock.singleShot(limit, nullptr, [timedOut, client] {
                *timedOut = true;
                client->close();
            });
        };
        arm(kConnectTimeout);
        // Each piece read restarts the timer with the idle limit, replacing the connect limit; a
        // failed read closes the client, which ends the send.
        auto body = std::make_shared<FileUploadBody>(
            path, file.byteSize, cancelled, std::move(onProgress),
            [arm] { arm(kIdleTimeout); }, [client] { client->close(); });

        HttpRequest request;
        request.method = "PUT";
        request.url = url;
        for (const auto &[name, value] : headers) {
            if (!isExcludedHeader(name))
                request.headers.add(name.toUtf8(), value.toUtf8());
        }
        request.uploadBody = body;

        int status = 0;
        try {
            HttpStreamedResponse response = co_await client->sendStreamed(std::move(request));
            status = response.status;
            watchdog->cancel();
            co_await drainBody(*response.body);
        } catch (const HttpClientException &error) {
            watchdog->cancel();
            // The order decides what is reported: the body's own failure explains the break best,
            // then a cancel, then a lapsed timer. Only what is left counts as a plain network
            // failure, which may be retried.
            if (const auto failure = body->failure())
                std::rethrow_exception(failure);
            if (*cancelled)
                throw UploadCancelledException();
            if (*timedOut)
                throw UploadTransportException(QStringLiteral("storage did not answer in time"),
                                               true);
            throw UploadTransportException(QString::fromUtf8(error.what()), true);
        }
        // A 503 may be retried, while a 403 or an unfollowed 302 is final; the status travels with
        // the exception.
        if (status < 200 || status > 299)
            throw UploadTransportException(
                QStringLiteral("storage refused the upload with HTTP %1").arg(status),
                status >= 500, status);
        forget();
    } catch (const UploadCancelledException &) {
        forget();
        throw;
    } catch (const UploadTransportException &) {
        forget();
        throw;
    } catch (const std::exception &error) {
        // Other exceptions end here. After a cancel they count as its consequence; otherwise they
        // become retryable failures, so callers meet only the transport's own exception types for
        // standard errors.
        forget();
        if (*cancelled)
            throw UploadCancelledException();
        throw UploadTransportException(QString::fromUtf8(error.what()), true);
    }
}

} // namespace quillora
