/*
 * Serves downloads over raw TCP with hand-written HTTP answers, and adds routes to the workspace
 * server that hand out files directly or redirect to them. Each accepted connection gets one
 * Transfer, shared by the list and the socket's write handler. Incoming bytes collect there until
 * a request head parses; the request is then logged and, unless heads are held, answered. Sending
 * starts with the answer and goes on whenever the socket reports bytes written, until the body
 * ends, pauses or is dropped. Everything relies on a running event loop.
 */
#include "fake_server_attachments.h"

#include "event_loop.h"

#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

namespace quillora::test {

namespace {

constexpr qint64 kPieceBytes = 256 * 1024;   // one write of a body
// Tested before a piece is written, so the queue can pass it by nearly one piece: about 1.25 MiB
// at most, however large the body.
constexpr qint64 kQueueBytes = 1024 * 1024;  // written but not yet sent before the next piece

QByteArray statusLine(int status)
{
    const char *reason = status == 200 ? "OK"
                         : status >= 300 && status < 400 ? "Redirect"
                         : status == 404 ? "Not Found"
                                         : "Status";
    return "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason + "\r\n";
}

} // namespace

// State of one connection, which carries one request. It stays listed after the socket is gone, so
// users of the list must check the socket pointer, which turns null once the socket is deleted.
struct FakeStorageServer::Transfer {
    QPointer<QTcpSocket> socket;
    QByteArray received;
    std::optional<FakeRequest> request;
    Object object;
    qint64 total = 0;   // body bytes to send
    qint64 sent = 0;
    bool answered = false;
    bool paused = false;
    bool finished = false;
};

FakeStorageServer::FakeStorageServer(QObject *parent) : QObject(parent)
{
    m_server = new QTcpServer(this);
    if (!m_server->listen(QHostAddress::LocalHost, 0))
        ADD_FAILURE() << "fake storage could not listen on 127.0.0.1";
    connect(m_server, &QTcpServer::newConnection, this, &FakeStorageServer::onConnection);
}

FakeStorageServer::~FakeStorageServer()
{
    // The sockets are children of this object and would otherwise go only in the QObject
    // destructor, after the members their handlers use are destroyed. So the handlers are cut off
    // first, then the connection is aborted.
    for (const auto &transfer : std::as_const(m_transfers)) {
        if (transfer->socket) {
            transfer->socket->disconnect(this);
            transfer->socket->abort();
        }
    }
}

QUrl FakeStorageServer::baseUrl() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_server->serverPort()));
}

QUrl FakeStorageServer::url(const QString &pathAndQuery) const
{
    // The input must already be percent-encoded; strict parsing gives an invalid URL for malformed
    // text instead of repairing it.
    return QUrl::fromEncoded(baseUrl().toEncoded() + pathAndQuery.toUtf8(), QUrl::StrictMode);
}

void FakeStorageServer::putBytes(const QString &path, const QByteArray &bytes)
{
    Object object;
    object.bytes = bytes;
    put(path, std::move(object));
}

void FakeStorageServer::putGenerated(const QString &path, qint64 size, bool chunked)
{
    Object object;
    // Zero counts as generated too and gives an empty body; only a negative size falls back to the
    // stored bytes.
    object.generatedSize = size;
    object.chunked = chunked;
    put(path, std::move(object));
}

void FakeStorageServer::redirect(const QString &path, const QByteArray &location, int status)
{
    Object object;
    object.status = status;
    object.headers.append({"Location", location});
    put(path, std::move(object));
}

void FakeStorageServer::onConnection()
{
    // One signal may stand for several waiting connections, so the queue is emptied.
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        socket->setParent(this);
        auto transfer = std::make_shared<Transfer>();
        transfer->socket = socket;
        m_transfers.append(transfer);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadable(socket); });
        connect(socket, &QTcpSocket::bytesWritten, this, [this, transfer] { pump(transfer); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
}

void FakeStorageServer::onReadable(QTcpSocket *socket)
{
    for (const auto &transfer : std::as_const(m_transfers)) {
        // Once the head has parsed, later bytes on the same connection are ignored.
        if (transfer->socket != socket || transfer->request)
            continue;
        // A head may arrive in several parts, so the bytes add up and are parsed again from the
        // start each time.
        transfer->received += socket->readAll();
        transfer->request = parseHttpHead(transfer->received, socket->peerPort());
        if (!transfer->request)
            return;
        // Logged before the holding check, so a test can wait for a request that is still
        // unanswered.
        m_log.append(*transfer->request);
        if (!m_holding)
            answer(transfer);
        return;
    }
}

void FakeStorageServer::answer(const std::shared_ptr<Transfer> &transfer)
{
    if (transfer->answered || !transfer->socket)
        return;
    transfer->answered = true;
    const auto found = m_objects.constFind(transfer->request->path);
    // Looked up at answer time and copied: an object put while heads are held is still used, while
    // a change made after this point does not touch the running transfer.
    Object object;
    if (found == m_objects.cend())
        object.status = 404;
    else
        object = *found;
    transfer->total = object.generatedSize >= 0 ? object.generatedSize : object.bytes.size();
    QByteArray head = statusLine(object.status);
    for (const auto &[name, value] : object.headers)
        head += name + ": " + value + "\r\n";
    // Chunked framing ignores a declared length. Otherwise the declared length changes only the
    // header: 10 bytes declared as 20 still send 10, then the connection closes early.
    if (object.chunked)
        head += "Transfer-Encoding: chunked\r\n";
    else
        head += "Content-Length: " + QByteArray::number(object.declaredLength.value_or(transfer->total))
                + "\r\n";
    head += "Content-Type: application/octet-stream\r\nConnection: close\r\n\r\n";
    transfer->object = std::move(object);
    transfer->socket->write(head);
    pump(transfer);
}

void FakeStorageServer::pump(const std::shared_ptr<Transfer> &transfer)
{
    QTcpSocket *socket = transfer->socket;
    if (!socket || !transfer->answered || transfer->finished)
        return;
    const Object &object = transfer->object;
    // With pauseAfter at 300 KiB and a total of 1 MiB, pieces of 256 and 44 KiB go out, then the
    // transfer pauses. A pauseAfter at or beyond the total never pauses.
    const qint64 stop = object.pauseAfter >= 0 ? std::min(object.pauseAfter, transfer->total)
                                               : transfer->total;
    while (socket->bytesToWrite() < kQueueBytes && transfer->sent < transfer->total) {
        if (transfer->sent >= stop) {
            transfer->paused = true;
            return;
        }
        // Always above zero here, which chunked framing needs: a chunk of length zero would end
        // the body.
        const qint64 length = std::min(kPieceBytes, stop - transfer->sent);
        QByteArray piece;
        if (object.generatedSize >= 0) {
            // Built once and shared. The 26 spare bytes let a full piece start at any letter: at
            // offset 262144 the remainder is 12, so the piece begins with 'm'.
            static const QByteArray pattern = [] {
                QByteArray bytes(kPieceBytes + 26, Qt::Uninitialized);
                for (qint64 i = 0; i < bytes.size(); ++i)
                    bytes[i] = generatedByte(i);
                return bytes;
            }();
            piece = pattern.mid(transfer->sent % 26, length);
        } else {
            piece = object.bytes.mid(transfer->sent, length);
        }
        // The chunk's frame is written around the piece, not joined with it: joining copied
        // every piece once more than a body with a length.
        if (object.chunked)
            socket->write(QByteArray::number(length, 16) + "\r\n");
        socket->write(piece);
        if (object.chunked)
            socket->write("\r\n", 2);
        // Counts body bytes only, without chunk framing, so it compares directly with the total
        // and the pause point.
        transfer->sent += length;
    }
    if (transfer->sent >= transfer->total) {
        // Later bytesWritten signals call this method again; the flag keeps them from writing a
        // second end chunk.
        transfer->finished = true;
        if (object.chunked)
            socket->write("0\r\n\r\n");
        socket->disconnectFromHost(); // after what is queued has gone out
    }
}

void FakeStorageServer::releaseHeads()
{
    m_holding = false;
    const auto transfers = m_transfers;
    for (const auto &transfer : transfers) {
        if (transfer->request && !transfer->answered)
            answer(transfer);
    }
}

void FakeStorageServer::resume()
{
    const auto transfers = m_transfers;
    for (const auto &transfer : transfers) {
        if (transfer->paused) {
            transfer->paused = false;
            // Without clearing the limit, pump would pause again at the same byte.
            transfer->object.pauseAfter = -1;
            pump(transfer);
        }
    }
}

void FakeStorageServer::dropPaused()
{
    const auto transfers = m_transfers;
    for (const auto &transfer : transfers) {
        if (transfer->paused && transfer->socket) {
            transfer->paused = false;
            transfer->finished = true;
            // Discards what is still queued, so the client may receive less than pauseAfter bytes.
            transfer->socket->abort();
        }
    }
}

int FakeStorageServer::pausedCount() const
{
    int count = 0;
    for (const auto &transfer : m_transfers)
        count += transfer->paused && transfer->socket ? 1 : 0;
    return count;
}

int FakeStorageServer::requestCount(const QString &path) const
{
    int count = 0;
    for (const auto &request : m_log)
        count += request.path == path ? 1 : 0;
    return count;
}

std::optional<FakeRequest> FakeStorageServer::lastRequest() const
{
    if (m_log.isEmpty())
        return std::nullopt;
    return m_log.last();
}

bool FakeStorageServer::waitForRequests(int count, int limitMs)
{
    return runUntil([&] { return m_log.size() >= count; }, limitMs);
}

int FakeStorageServer::openCount() const
{
    int count = 0;
    // A socket still flushing its last bytes after disconnectFromHost is in the closing state and
    // no longer counts.
    for (const auto &transfer : m_transfers)
        count += transfer->socket && transfer->socket->state() == QAbstractSocket::ConnectedState;
    return count;
}

// --- the API side

FakeAttachmentsState &installAttachmentRoutes(FakeWorkspaceServer &server,
                                              FakeStorageServer *storage)
{
    // The server owns this struct, so the handlers can keep a reference and see what tests change
    // later. The storage is held as a plain pointer and must outlive requests to these routes.
    FakeAttachmentsState &state = server.stateOf<FakeAttachmentsState>();
    server.on("GET", QStringLiteral("/v1/attachments/:id/download"),
              [&state, storage](const FakeRequest &request) {
                  if (!request.header("Authorization").startsWith("Bearer "))
                      return FakeResponse::error(401, QStringLiteral("invalid_session"));
                  const QString id = request.param(QStringLiteral("id"));
                  if (const auto file = state.files.constFind(id); file != state.files.cend())
                      return FakeResponse::text(*file, 200, "application/octet-stream");
                  // Without a storage, a stored id falls through to the relative files and then to
                  // 404.
                  if (const auto path = state.stored.constFind(id);
                      path != state.stored.cend() && storage) {
                      QByteArray location = storage->url(*path).toEncoded();
                      if (!state.signature.isEmpty())
                          location += '?' + state.signature;
                      return FakeResponse{302, {{"Location", location}}, {}};
                  }
                  if (state.relative.contains(id)) {
                      // Resolved against /v1/attachments/7/download, the two steps up lead to
                      // /v1/, giving /v1/storage/7.
                      return FakeResponse{302, {{"Location", "../../storage/" + id.toUtf8()}}, {}};
                  }
                  return FakeResponse::error(404, QStringLiteral("attachment_not_found"));
              });
    server.on("GET", QStringLiteral("/v1/storage/:id"), [&state](const FakeRequest &request) {
        const QString id = request.param(QStringLiteral("id"));
        // Checked first because value() returns an empty array for an unknown id, which would look
        // like an empty file with status 200.
        if (!state.relative.contains(id))
            return FakeResponse::error(404, QStringLiteral("not_found"));
        return FakeResponse::text(state.relative.value(id), 200, "application/octet-stream");
    });
    return state;
}

} // namespace quillora::test

#include "moc_fake_server_attachments.cpp"
