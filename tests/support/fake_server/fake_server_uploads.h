#pragma once
// The uploads service on the fake workspace server, and a fake storage that takes the PUTs.
//
// POST /v1/uploads needs a bearer token (401 without one). With an "attachmentId" the server
// already completed, it answers {"attachment": ...} (recovery); otherwise a grant whose
// uploadUrl points at the fake storage with a signed query. POST /v1/uploads/{id}/complete
// answers 409 until the storage holds the whole declared body, then the stored attachment.
//
// FakeUploadStorage is a plain HTTP/1.1 server on its own port (another origin): it reads each
// PUT body as it arrives, hashing it and keeping it only up to `keepLimit` bytes (so a large
// upload does not grow the test's memory), and answers once the declared length has arrived.

#include "fake_server.h"

#include <QHash>
#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

class QTcpServer;
class QTcpSocket;

namespace quillora::test {

class FakeUploadStorage : public QObject {
    Q_OBJECT
public:
    struct Put {
        FakeRequest request;      // request line and headers (no body)
        qint64 declared = -1;     // Content-Length, -1 when absent
        qint64 received = 0;      // body bytes that arrived
        QByteArray body;          // the first keepLimit bytes
        QByteArray sha256;        // hex digest of all body bytes, once complete
        bool complete = false;    // the declared length arrived
        int answeredStatus = 0;   // 0 while unanswered
    };
    struct Answer {
        int status = 200;
        HeaderList headers;
    };

    explicit FakeUploadStorage(QObject *parent = nullptr);
    ~FakeUploadStorage() override;

    QUrl baseUrl() const;                         // http://127.0.0.1:<port>
    QUrl url(const QString &pathAndQuery) const;

    // The next `times` complete PUTs get this answer instead of 200.
    void answerNext(Answer answer, int times = 1);
    // While holding, complete PUTs wait unanswered until release().
    void hold() { m_holding = true; }
    void release();

    const QList<Put> &puts() const { return m_puts; }
    // The last complete, accepted PUT to `path`, if any.
    std::optional<Put> stored(const QString &path) const;
    bool waitForPuts(int count, int limitMs = 10'000);       // `count` PUT heads arrived
    bool waitForReceived(qint64 bytes, int limitMs = 10'000); // the last PUT got that much body
    bool waitForHeld(int count, int limitMs = 10'000);
    int heldCount() const;

    qint64 keepLimit = 16 * 1024 * 1024;

private:
    struct Connection;
    void onConnection();
    void onReadable(const std::shared_ptr<Connection> &connection);
    void answer(const std::shared_ptr<Connection> &connection);

    QTcpServer *m_server = nullptr;
    QList<std::shared_ptr<Connection>> m_connections;
    QList<Put> m_puts;
    QList<Answer> m_answers;
    QHash<QString, int> m_storedIndex; // path -> index in m_puts of the accepted PUT
    bool m_holding = false;
};

struct FakeUploadsState {
    // Attachments by id: created by a grant, stored once complete succeeded.
    struct Upload {
        QString fileName;
        QString contentType;
        qint64 size = 0;
        QString purpose;
        std::optional<Json> attachment; // set by a successful complete
    };
    QHash<QString, Upload> uploads;
    // What the create call answers for these ids instead of a grant (recovery of an attachment
    // the server already holds).
    QHash<QString, Json> recovered;
    // Grants carry this id instead of the one asked for.
    std::optional<QString> grantIdOverride;
    // Grants carry this storage address instead of the fake storage's.
    std::optional<QString> uploadUrlOverride;
    // "expiresAt" of grants; none leaves the member out. Default: far in the future.
    std::optional<QString> expiresAt = QStringLiteral("2099-01-01T00:00:00Z");
    // Merged into the attachment of each complete (e.g. {"previewStatus":"pending"}).
    Json completeOverrides = Json::object();
    // Merged into the attachment a later create recovers (processing finished in between).
    Json recoverOverrides = Json::object();
    QByteArray signature = "X-Amz-Signature=s3cr3t-upload-sig&X-Amz-Expires=900";
    // Runs after each successful complete with the attachment's id and its upload (the demo
    // server hands stored files to the messages and download routes through it).
    std::function<void(const QString &id, const Upload &upload)> onCompleted;

    // The stored attachment shape the service answers with.
    static Json attachmentJson(const QString &id, const Upload &upload);
};

FakeUploadsState &installUploadsRoutes(FakeWorkspaceServer &server, FakeUploadStorage &storage);

} // namespace quillora::test
