#pragma once
// Fetches the bytes of stored files (attachments, their previews, avatar pictures) for every
// screen that shows, copies or saves them. One downloader serves the whole application.
//
// An address is a server path ("/v1/attachments/{id}/download", put after the server origin) or
// an absolute URL (it starts with "http", case-sensitive). The session token and the contract
// header go only to the server's own origin (same scheme, host and port, over http or https);
// any other http(s) address is fetched without credentials, and any other scheme (file:, qrc:,
// ...) is refused, as is plain http to a host that is not loopback, redirects included
// ("Файл отдаётся без шифрования (http), загрузить его нельзя"). A 3xx answer leads to the storage leg: its location, resolved against the
// request, is fetched without credentials, following storage redirects under the same scheme
// rule. The wait for each response head is bounded to 20 s on the clock; a body has no time
// limit but at most 100,000,000 bytes, refused before reading when declared and piece by piece
// when not.
//
// `fetch` gives the bytes, for what is shown in place: fetched files are kept in a byte cache of
// at most 32 MiB, least recently used evicted first; a file larger than the whole budget is
// returned but not cached. Simultaneous fetches of one address (the exact text) share one
// download. `fetchToFile` streams the body into a private file instead, for what is saved or
// handed to another program: memory stays flat whatever the size. Failures are
// AttachmentDownloadException (AttachmentSaveException for the file); nothing is retried and a
// failure leaves nothing behind. Only the server's 403 or 404 reports the file gone; the
// storage's are ordinary failures (an expired signature is no missing file).

#include "core/async/shared_task.h"
#include "core/net/http_body_stream.h"
#include "core/net/http_client.h"
#include "core/time/clock.h"
#include "core/util/ordered_map.h"
#include "features/attachments/data/attachment_file_exceptions.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>
#include <QUrl>

#include <optional>

namespace quillora {

class AttachmentDownloader : public QObject {
    Q_OBJECT

public:
    static constexpr qint64 kByteLimit = 100'000'000;     // the most one file may have
    static constexpr qint64 kCacheBudget = 33'554'432;    // 32 MiB, the most the cache holds
    static constexpr int kMaxStorageRedirects = 5;

    // `serverBaseUrl` is the workspace server's origin, the one the REST clients use; `client`
    // is the shared workspace-scoped client.
    AttachmentDownloader(QUrl serverBaseUrl, HttpClient &client, Clock &clock,
                         QObject *parent = nullptr);

    // The file's bytes. `token` is the session's access token, sent only when this call starts a
    // new download (and only to the server's own origin); an empty token sends none. A cached file completes without
    // waiting and becomes the most recently used.
    QCoro::Task<QByteArray> fetch(QString url, QString token);

    // The cached bytes of `url` without any request (it becomes the most recently used); none
    // when not cached. For callers that must draw in the same frame when they can.
    std::optional<QByteArray> cached(const QString &url);

    // The file's body written into a new private file in `folder` (".quillora-<random>.part",
    // owner-only), written through to the disk; its path, for the caller to rename into place.
    // The same addresses, credentials, legs, status rules and limits as `fetch`, but neither
    // the cache nor a running fetch is used. A failure, or a dropped task, removes the file.
    QCoro::Task<QString> fetchToFile(QString url, QString token, QString folder);

    // The address `url` is fetched from: a server path after the server origin, an absolute URL
    // as it stands.
    QUrl addressOf(const QString &url) const;

    // Forgets every cached file and every running download. Downloads already running still
    // deliver to whoever awaits them, but fill no cache; a later fetch starts anew.
    void clear();

    qint64 cachedBytes() const { return m_cachedTotal; }
    int cachedCount() const { return static_cast<int>(m_cache.size()); }
    bool isRunning(const QString &url) const { return m_running.contains(url); }

private:
    // A response whose body is the file: status 200 within the declared limit.
    struct Body {
        HttpStreamedResponse response;
        QString path; // of the request, for details
    };

    QCoro::Task<QByteArray> runDownload(QString url, QString token, quint64 generation);
    QCoro::Task<QByteArray> download(QString url, QString token);
    // Both legs and the status rules; the body of a 200, or the rule's failure.
    QCoro::Task<Body> open(QString url, QString token);
    QCoro::Task<HttpStreamedResponse> sendLeg(QUrl address, HttpHeaders headers);
    QCoro::Task<HttpStreamedResponse> followStorage(QUrl address);
    // `storageLeg`: the answer came from the storage, after the server's redirect.
    QCoro::Task<Body> judge(HttpStreamedResponse response, QString path, bool storageLeg = false);
    QCoro::Task<QByteArray> collect(HttpBodyStream &body, QString path);
    void remember(const QString &url, const QByteArray &bytes);

    QUrl m_origin;
    QString m_originText;
    HttpClient &m_client;
    Clock &m_clock;
    OrderedMap<QString, QByteArray> m_cache; // least recently used first
    qint64 m_cachedTotal = 0;
    QHash<QString, SharedTask<QByteArray>> m_running;
    quint64 m_generation = 0;
};

} // namespace quillora
