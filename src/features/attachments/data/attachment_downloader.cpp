#include "features/attachments/data/attachment_downloader.h"

#include "core/net/api_conventions.h"
#include "core/net/clear_text_policy.h"
#include "core/net/http_client_exception.h"
#include "core/net/send_request.h"
#include "core/net/transport_exception.h"
#include "core/net/workspace_scoped_client.h"
#include "core/util/programming_error.h"
#include "features/attachments/data/partial_download_file.h"

#include <QPointer>

namespace quillora {

namespace {

// How much of a 403 or 404 body is read before the rest is abandoned.
constexpr qint64 kGoneBodyBytes = 16'384;

const QString kNoConnection = QStringLiteral("Нет соединения");
const QString kCannotOpen = QStringLiteral("Не удалось открыть файл");
const QString kLoadFailed = QStringLiteral("Не удалось загрузить файл");
const QString kTooLarge = QStringLiteral("Файл слишком большой");

bool isWebScheme(const QUrl &url)
{
    const QString scheme = url.scheme();
    return scheme == QLatin1String("https") || scheme == QLatin1String("http");
}

// A failure for an address the downloader will not fetch. The detail names only the scheme: an
// address may carry a signature.
AttachmentDownloadException refusedAddress(const QUrl &url)
{
    if (url.isValid() && !url.scheme().isEmpty() && !isWebScheme(url))
        return AttachmentDownloadException(kCannotOpen,
                                           QStringLiteral("refused address scheme ") + url.scheme());
    return AttachmentDownloadException(kCannotOpen, QStringLiteral("invalid address"));
}

// A file's address, or a redirect on the way to it, in plain http to another computer.
AttachmentDownloadException clearTextRefused()
{
    return AttachmentDownloadException(kClearTextDownloadRefused, kClearTextRefusedDetail);
}

// The path of a request address, without host or query, as details carry it.
QString pathOf(const QUrl &url)
{
    return url.path(QUrl::FullyEncoded);
}

std::optional<qint64> declaredLength(const HttpHeaders &headers)
{
    const auto value = headers.value("content-length");
    if (!value)
        return std::nullopt;
    bool ok = false;
    const qint64 length = value->trimmed().toLongLong(&ok);
    if (!ok || length < 0)
        return std::nullopt;
    return length;
}

bool isFollowedRedirect(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// A body without a declared length that grew past the limit while it was read.
AttachmentDownloadException tooLargeWhileReading(qint64 total, const QString &path)
{
    return AttachmentDownloadException(
        kTooLarge, QStringLiteral("refused at %1 bytes for %2 with no declared length, over %3")
                       .arg(total)
                       .arg(path)
                       .arg(AttachmentDownloader::kByteLimit));
}

AttachmentDownloadException noConnection(const TransportException &error)
{
    return AttachmentDownloadException(kNoConnection, error.message());
}

// Reads at most `limit` bytes of the body, then abandons the rest.
QCoro::Task<> readAtMost(HttpBodyStream &body, qint64 limit)
{
    qint64 read = 0;
    try {
        while (read < limit) {
            const auto piece = co_await body.next();
            if (!piece)
                co_return;
            read += piece->size();
        }
    } catch (const HttpClientException &) {
    }
    body.cancel();
}

} // namespace

AttachmentDownloader::AttachmentDownloader(QUrl serverBaseUrl, HttpClient &client, Clock &clock,
                                           QObject *parent)
    : QObject(parent), m_origin(std::move(serverBaseUrl)), m_client(client), m_clock(clock)
{
    m_originText = QString::fromUtf8(m_origin.toEncoded(QUrl::RemoveQuery | QUrl::RemoveFragment));
    while (m_originText.endsWith(u'/'))
        m_originText.chop(1);
}

QUrl AttachmentDownloader::addressOf(const QString &url) const
{
    return QUrl(url.startsWith(QLatin1String("http")) ? url : m_originText + url,
                QUrl::TolerantMode);
}

std::optional<QByteArray> AttachmentDownloader::cached(const QString &url)
{
    auto bytes = m_cache.take(url);
    if (!bytes)
        return std::nullopt;
    m_cache.insert(url, *bytes); // last: the most recently used
    return bytes;
}

QCoro::Task<QByteArray> AttachmentDownloader::fetch(QString url, QString token)
{
    if (auto hit = cached(url)) {
        QByteArray bytes = std::move(*hit);
        co_return bytes;
    }
    if (const auto running = m_running.constFind(url); running != m_running.cend()) {
        const SharedTask<QByteArray> shared = *running; // the later caller's token is not used
        co_return co_await shared;
    }
    const SharedTask<QByteArray> shared(runDownload(url, std::move(token), m_generation));
    // A download that failed before its first wait has already ended: nothing to share.
    if (!shared.isCompleted())
        m_running.insert(url, shared);
    co_return co_await shared;
}

QCoro::Task<QByteArray> AttachmentDownloader::runDownload(QString url, QString token,
                                                          quint64 generation)
{
    QPointer self(this);
    const auto ended = [&] {
        if (self && self->m_generation == generation)
            self->m_running.remove(url);
    };
    QByteArray bytes;
    try {
        bytes = co_await download(url, std::move(token));
    } catch (...) {
        ended();
        throw;
    }
    ended();
    if (self && m_generation == generation)
        remember(url, bytes);
    co_return bytes;
}

void AttachmentDownloader::remember(const QString &url, const QByteArray &bytes)
{
    if (bytes.size() > kCacheBudget)
        return;
    if (auto previous = m_cache.take(url))
        m_cachedTotal -= previous->size();
    m_cache.insert(url, bytes);
    m_cachedTotal += bytes.size();
    while (m_cachedTotal > kCacheBudget && m_cache.size() > 1) {
        const QString oldest = m_cache.begin()->first;
        m_cachedTotal -= m_cache.take(oldest)->size();
    }
}

void AttachmentDownloader::clear()
{
    ++m_generation;
    m_cache.clear();
    m_cachedTotal = 0;
    m_running.clear();
}

QCoro::Task<QByteArray> AttachmentDownloader::download(QString url, QString token)
{
    Body body = co_await open(std::move(url), std::move(token));
    co_return co_await collect(*body.response.body, body.path);
}

QCoro::Task<QString> AttachmentDownloader::fetchToFile(QString url, QString token, QString folder)
{
    Body body = co_await open(std::move(url), std::move(token));
    HttpBodyStream &stream = *body.response.body;
    std::unique_ptr<PartialDownloadFile> file;
    try {
        file = co_await PartialDownloadFile::create(std::move(folder));
    } catch (...) {
        stream.cancel();
        throw;
    }
    // The next piece is read while the one before is written.
    std::optional<QCoro::Task<>> writing;
    std::exception_ptr failure;
    qint64 total = 0;
    try {
        while (auto piece = co_await stream.next()) {
            total += piece->size();
            if (total > kByteLimit) {
                stream.cancel();
                throw tooLargeWhileReading(total, body.path);
            }
            if (writing)
                co_await std::move(*writing);
            writing.emplace(file->append(std::move(*piece)));
        }
        if (writing) {
            co_await std::move(*writing);
            writing.reset();
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // Nothing is left writing when the file goes.
        if (writing) {
            try {
                co_await std::move(*writing);
            } catch (...) {
            }
        }
        stream.cancel();
        co_await file->discard();
        try {
            std::rethrow_exception(failure);
        } catch (const AttachmentDownloadException &) {
            throw;
        } catch (const AttachmentSaveException &) {
            throw;
        } catch (const std::exception &error) {
            rethrowIfProgrammingError();
            throw AttachmentDownloadException(kLoadFailed, QString::fromUtf8(error.what()));
        }
    }
    co_return co_await file->finish();
}

QCoro::Task<AttachmentDownloader::Body> AttachmentDownloader::open(QString url, QString token)
{
    const QUrl address = addressOf(url);
    if (!address.isValid() || !isWebScheme(address) || address.host().isEmpty())
        throw refusedAddress(address);
    if (refusesClearText(address))
        throw clearTextRefused();

    // Credentials only for the server itself, over https (or http when the server is reached
    // over http, as in development and tests).
    HttpHeaders headers;
    const bool ownOrigin = isSameOrigin(address, m_origin)
                           && (address.scheme() == QLatin1String("https")
                               || m_origin.scheme() == QLatin1String("http"));
    if (ownOrigin) {
        headers.add(kClientContractHeader, kClientContractVersion);
        // An empty token asks for a fetch without credentials (GIF previews).
        if (!token.isEmpty())
            addBearer(headers, token);
    }

    QPointer self(this);
    HttpStreamedResponse response = co_await sendLeg(address, std::move(headers));
    if (!self)
        throw AttachmentDownloadException(kLoadFailed, QStringLiteral("downloader is gone"));
    if (response.status < 300 || response.status > 399)
        co_return co_await judge(std::move(response), pathOf(address));

    const auto location = response.headers.value("location");
    co_await drainBody(*response.body);
    if (!self)
        throw AttachmentDownloadException(kLoadFailed, QStringLiteral("downloader is gone"));
    if (!location || location->trimmed().isEmpty())
        throw AttachmentDownloadException(kCannotOpen,
                                          QStringLiteral("redirect without a location"));
    const QUrl storage = address.resolved(QUrl::fromEncoded(location->trimmed(), QUrl::TolerantMode));
    HttpStreamedResponse stored = co_await followStorage(storage);
    co_return co_await judge(std::move(stored), pathOf(storage), true);
}

QCoro::Task<HttpStreamedResponse> AttachmentDownloader::sendLeg(QUrl address, HttpHeaders headers)
{
    HttpRequest request{.method = "GET", .url = address, .headers = std::move(headers), .body = {}};
    try {
        co_return co_await sendStreamedRequest(m_client, std::move(request), m_clock);
    } catch (const TransportException &error) {
        throw noConnection(error);
    }
}

// The storage leg: no credentials at all, storage redirects followed (each under the same scheme
// rule) within one 20 s budget for the heads.
QCoro::Task<HttpStreamedResponse> AttachmentDownloader::followStorage(QUrl address)
{
    QPointer self(this);
    const Instant deadline = m_clock.now() + kDefaultRequestTimeout;
    for (int hop = 0;; ++hop) {
        if (!isWebScheme(address) || address.host().isEmpty())
            throw refusedAddress(address);
        if (refusesClearText(address))
            throw clearTextRefused();
        const Duration left = std::max(Duration::zero(), deadline - m_clock.now());
        HttpRequest request{.method = "GET", .url = address, .headers = {}, .body = {}};
        HttpStreamedResponse response;
        try {
            response = co_await sendStreamedRequest(m_client, std::move(request), m_clock,
                                                    hop == 0 ? kDefaultRequestTimeout : left);
        } catch (const TransportException &error) {
            throw noConnection(error);
        }
        if (!self)
            throw AttachmentDownloadException(kLoadFailed,
                                              QStringLiteral("downloader is gone"));
        const auto location = response.headers.value("location");
        if (!isFollowedRedirect(response.status) || !location || location->trimmed().isEmpty())
            co_return response;
        if (hop == kMaxStorageRedirects) {
            response.body->cancel();
            throw AttachmentDownloadException(kCannotOpen,
                                              QStringLiteral("too many storage redirects"));
        }
        co_await drainBody(*response.body);
        // The next hop reads the clock and the client of the downloader: it must still be there.
        if (!self)
            throw AttachmentDownloadException(kLoadFailed,
                                              QStringLiteral("downloader is gone"));
        address = address.resolved(QUrl::fromEncoded(location->trimmed(), QUrl::TolerantMode));
    }
}

QCoro::Task<AttachmentDownloader::Body> AttachmentDownloader::judge(HttpStreamedResponse response,
                                                                     QString path, bool storageLeg)
{
    HttpBodyStream &body = *response.body;
    const int status = response.status;
    if (status == 200) {
        const std::optional<qint64> declared = declaredLength(response.headers);
        if (declared && *declared > kByteLimit) {
            body.cancel();
            throw AttachmentDownloadException(
                kTooLarge, QStringLiteral("declared %1 bytes for %2, over %3")
                                    .arg(*declared)
                                    .arg(path)
                                    .arg(kByteLimit));
        }
        co_return Body{std::move(response), std::move(path)};
    }
    if (status == 401) {
        co_await drainBody(body);
        throw AttachmentDownloadException(QStringLiteral("Сессия истекла"),
                                          QStringLiteral("invalid_session (HTTP 401)"));
    }
    if (status == 403 || status == 404) {
        co_await readAtMost(body, kGoneBodyBytes);
        // Only the server's own answer says the attachment is gone. The storage refuses an
        // expired signature or a skewed clock the same way, for a file that is still there: a
        // failure like any other, so that nobody drops a valid attachment for it.
        if (storageLeg)
            throw AttachmentDownloadException(kLoadFailed,
                                              QStringLiteral("storage HTTP %1").arg(status));
        throw AttachmentDownloadException(QStringLiteral("Файл недоступен"),
                                          QStringLiteral("HTTP %1").arg(status), true);
    }
    co_await drainBody(body);
    throw AttachmentDownloadException(kLoadFailed,
                                      QStringLiteral("HTTP %1 for %2").arg(status).arg(path));
}

QCoro::Task<QByteArray> AttachmentDownloader::collect(HttpBodyStream &body, QString path)
{
    // Pieces are kept as they come and joined once at the end, into a buffer of the exact size:
    // growing one buffer piece by piece copied a body without a declared length over and over.
    std::vector<QByteArray> pieces;
    qint64 total = 0;
    try {
        while (auto piece = co_await body.next()) {
            total += piece->size();
            if (total > kByteLimit) {
                pieces.clear();
                body.cancel();
                throw tooLargeWhileReading(total, path);
            }
            if (!piece->isEmpty())
                pieces.push_back(std::move(*piece));
        }
    } catch (const AttachmentDownloadException &) {
        throw;
    } catch (const std::exception &error) {
        rethrowIfProgrammingError();
        body.cancel();
        throw AttachmentDownloadException(kLoadFailed, QString::fromUtf8(error.what()));
    }
    if (pieces.size() == 1)
        co_return std::move(pieces.front());
    QByteArray bytes;
    bytes.reserve(total);
    for (QByteArray &piece : pieces) {
        bytes.append(piece);
        piece = QByteArray(); // handed over: freed as the joined body grows
    }
    co_return bytes;
}

} // namespace quillora

#include "moc_attachment_downloader.cpp"
