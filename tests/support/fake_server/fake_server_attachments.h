#pragma once
// Attachment downloads on the fake workspace server, and a fake file storage on another origin.
//
// GET /v1/attachments/{id}/download needs a bearer token (401 without one) and answers, per
// attachment: the bytes themselves (200), a 302 to the fake storage with a signed query, or a
// 302 with a relative location that this server serves itself under /storage/{id} without
// credentials. Unknown ids get 404.
//
// FakeStorageServer is a small HTTP/1.1 server of its own on 127.0.0.1 (another port, so another
// origin) whose bodies can do what a real storage or CDN does: arrive with a declared length or
// chunked without one, be produced on the fly (large files without holding them), stop after
// the head until resumed, and redirect to other addresses. Each answer closes its connection.

#include "fake_server.h"

#include <QHash>
#include <QObject>
#include <QPointer>

#include <optional>

class QTcpServer;
class QTcpSocket;

namespace quillora::test {

class FakeStorageServer : public QObject {
    Q_OBJECT
public:
    struct Object {
        int status = 200;
        QByteArray bytes;
        qint64 generatedSize = -1;             // >= 0: that many bytes made on the fly instead
        bool chunked = false;                  // no Content-Length, chunked framing
        std::optional<qint64> declaredLength;  // a Content-Length to claim instead of the real one
        qint64 pauseAfter = -1;                // >= 0: send that much body, then wait for resume()
        HeaderList headers;                    // extra headers (Location for redirects)
    };

    explicit FakeStorageServer(QObject *parent = nullptr);
    ~FakeStorageServer() override;

    QUrl baseUrl() const;                 // http://127.0.0.1:<port>
    QUrl url(const QString &pathAndQuery) const;

    void put(const QString &path, Object object) { m_objects.insert(path, std::move(object)); }
    void putBytes(const QString &path, const QByteArray &bytes);
    void putGenerated(const QString &path, qint64 size, bool chunked = false);
    void redirect(const QString &path, const QByteArray &location, int status = 302);
    void remove(const QString &path) { m_objects.remove(path); }

    // While holding, requests are logged but not answered until releaseHeads().
    void holdHeads() { m_holding = true; }
    void releaseHeads();
    // Sends the rest of every body paused by `pauseAfter`.
    void resume();
    // Breaks the connection of every body paused by `pauseAfter`, midway.
    void dropPaused();
    int pausedCount() const;

    // The byte at `offset` of a generated body.
    static char generatedByte(qint64 offset) { return char('a' + offset % 26); }

    const QList<FakeRequest> &requests() const { return m_log; }
    int requestCount(const QString &path) const;
    std::optional<FakeRequest> lastRequest() const;
    bool waitForRequests(int count, int limitMs = 10'000);
    // Connections still open (a client that gave up closes its own).
    int openCount() const;

private:
    struct Transfer;
    void onConnection();
    void onReadable(QTcpSocket *socket);
    void answer(const std::shared_ptr<Transfer> &transfer);
    void pump(const std::shared_ptr<Transfer> &transfer);

    QTcpServer *m_server = nullptr;
    QHash<QString, Object> m_objects;
    QList<FakeRequest> m_log;
    QList<std::shared_ptr<Transfer>> m_transfers;
    bool m_holding = false;
};

struct FakeAttachmentsState {
    QHash<QString, QByteArray> files;            // served by the API itself
    QHash<QString, QString> stored;              // id -> storage path, 302 to the storage
    QHash<QString, QByteArray> relative;         // served under /storage/{id} after a relative 302
    QByteArray signature = "X-Amz-Signature=s3cr3t-sig&X-Amz-Expires=300";
};

// `storage` may be null when no attachment is stored there.
FakeAttachmentsState &installAttachmentRoutes(FakeWorkspaceServer &server,
                                              FakeStorageServer *storage);

} // namespace quillora::test
