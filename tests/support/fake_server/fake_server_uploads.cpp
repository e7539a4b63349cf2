/*
 * A small HTTP listener receives uploaded bytes, and a pair of API routes grants upload URLs and
 * completes uploads against what it received. A grant records the expected size and points at a
 * bucket path; the PUT to that path is read, hashed and answered; completing then compares the
 * stored PUT with the grant. Tests steer the storage by queueing answers or holding them back, and
 * steer the routes through overrides in FakeUploadsState. The waiting methods run the event loop,
 * because all socket work happens in its callbacks.
 */
#include "fake_server_uploads.h"

#include "event_loop.h"

#include <QCryptographicHash>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUuid>

#include <gtest/gtest.h>

namespace quillora::test {

namespace {

// The head at the start of `data`, removed from it once complete.
std::optional<FakeRequest> takeHead(QByteArray &data, int port)
{
    auto request = parseHttpHead(data, port);
    // The extra 4 bytes are the blank line ending the head. What remains is the start of the body;
    // an incomplete head is left untouched for the next read.
    if (request)
        data.remove(0, data.indexOf("\r\n\r\n") + 4);
    return request;
}

} // namespace

// Per-socket progress, shared by the connection list and the readyRead handler. It refers to its
// PUT by index because m_puts can reallocate as it grows.
struct FakeUploadStorage::Connection {
    QPointer<QTcpSocket> socket;
    QByteArray pending;
    int put = -1; // index in m_puts once the head arrived
    // Fed piece by piece, so the digest covers bytes that are not kept in the body.
    QCryptographicHash hash{QCryptographicHash::Sha256};
    bool held = false;
};

FakeUploadStorage::FakeUploadStorage(QObject *parent) : QObject(parent)
{
    m_server = new QTcpServer(this);
    // Port 0 lets the system pick a free port, which baseUrl reads back.
    if (!m_server->listen(QHostAddress::LocalHost, 0))
        ADD_FAILURE() << "fake upload storage could not listen on 127.0.0.1";
    connect(m_server, &QTcpServer::newConnection, this, &FakeUploadStorage::onConnection);
}

FakeUploadStorage::~FakeUploadStorage()
{
    for (const auto &connection : std::as_const(m_connections)) {
        if (connection->socket) {
            // Cut before aborting, so that closing the socket cannot call back into this object
            // while it is being destroyed.
            connection->socket->disconnect(this);
            connection->socket->abort();
        }
    }
}

QUrl FakeUploadStorage::baseUrl() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_server->serverPort()));
}

QUrl FakeUploadStorage::url(const QString &pathAndQuery) const
{
    // Parsed as already encoded, so percent escapes in the given path and query are not escaped a
    // second time.
    return QUrl::fromEncoded(baseUrl().toEncoded() + pathAndQuery.toUtf8(), QUrl::StrictMode);
}

void FakeUploadStorage::answerNext(Answer answer, int times)
{
    for (int i = 0; i < times; ++i)
        m_answers.append(answer);
}

void FakeUploadStorage::release()
{
    // Cleared first, so uploads finishing from now on are answered at once. Held ones are answered
    // in the order they connected, which decides who gets which queued answer.
    m_holding = false;
    for (const auto &connection : std::as_const(m_connections)) {
        if (connection->held) {
            connection->held = false;
            answer(connection);
        }
    }
}

// Gives the latest PUT to the path that was answered with a 2xx; a refused retry does not displace
// an earlier success.
std::optional<FakeUploadStorage::Put> FakeUploadStorage::stored(const QString &path) const
{
    const auto found = m_storedIndex.constFind(path);
    if (found == m_storedIndex.cend())
        return std::nullopt;
    return m_puts.at(*found);
}

bool FakeUploadStorage::waitForPuts(int count, int limitMs)
{
    // A PUT counts as soon as its head is read, so its body may still be arriving when this
    // returns.
    return runUntil([&] { return m_puts.size() >= count; }, limitMs);
}

bool FakeUploadStorage::waitForReceived(qint64 bytes, int limitMs)
{
    // Looks only at the newest PUT, whichever socket it came from.
    return runUntil([&] { return !m_puts.isEmpty() && m_puts.last().received >= bytes; }, limitMs);
}

int FakeUploadStorage::heldCount() const
{
    int count = 0;
    for (const auto &connection : m_connections)
        count += connection->held && connection->socket ? 1 : 0;
    return count;
}

bool FakeUploadStorage::waitForHeld(int count, int limitMs)
{
    return runUntil([&] { return heldCount() >= count; }, limitMs);
}

void FakeUploadStorage::onConnection()
{
    // One signal can stand for several waiting connections, so the queue is drained.
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        socket->setParent(this);
        auto connection = std::make_shared<Connection>();
        connection->socket = socket;
        m_connections.append(connection);
        connect(socket, &QTcpSocket::readyRead, this,
                [this, connection] { onReadable(connection); });
        // Deleting the socket clears the QPointer, which the other methods test before using it.
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
}

void FakeUploadStorage::onReadable(const std::shared_ptr<Connection> &connection)
{
    QTcpSocket *socket = connection->socket;
    if (!socket)
        return;
    QByteArray data = socket->readAll();
    if (connection->put < 0) {
        connection->pending += data;
        auto request = takeHead(connection->pending, socket->peerPort());
        if (!request)
            return;
        Put put;
        put.request = *request;
        bool ok = false;
        const qint64 length = request->header("Content-Length").toLongLong(&ok);
        // A missing or unreadable length becomes -1, and such a PUT is never marked complete or
        // answered.
        put.declared = ok ? length : -1;
        m_puts.append(put);
        connection->put = int(m_puts.size()) - 1;
        // Body bytes that arrived together with the head continue below as this read's data. With
        // a declared length of 0 the PUT completes right here, without waiting for another read.
        data = std::exchange(connection->pending, QByteArray());
    }
    Put &put = m_puts[connection->put];
    if (put.answeredStatus != 0)
        return;
    connection->hash.addData(data);
    // The kept body stops at keepLimit while the received count and the hash go on, so large
    // uploads can be checked without storing them whole.
    if (put.body.size() < keepLimit)
        put.body += data.left(keepLimit - put.body.size());
    put.received += data.size();
    if (put.declared >= 0 && put.received >= put.declared) {
        put.complete = true;
        put.sha256 = connection->hash.result().toHex();
        // While held, the PUT is complete but its answeredStatus stays 0 until release.
        if (m_holding)
            connection->held = true;
        else
            answer(connection);
    }
}

void FakeUploadStorage::answer(const std::shared_ptr<Connection> &connection)
{
    // A vanished socket returns before the queue is touched, leaving the queued answer for the
    // next PUT.
    if (!connection->socket || connection->put < 0)
        return;
    Put &put = m_puts[connection->put];
    const Answer reply = m_answers.isEmpty() ? Answer{} : m_answers.takeFirst();
    put.answeredStatus = reply.status;
    // Only a 2xx makes the PUT visible to stored, so a refused upload cannot be completed through
    // it.
    if (reply.status >= 200 && reply.status < 300)
        m_storedIndex.insert(put.request.path, connection->put);
    QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + " Status\r\n";
    for (const auto &[name, value] : reply.headers)
        head += name + ": " + value + "\r\n";
    head += "Content-Length: 0\r\nConnection: close\r\n\r\n";
    connection->socket->write(head);
    // Qt sends the pending bytes before closing, so the head still reaches the client.
    connection->socket->disconnectFromHost();
}

Json FakeUploadsState::attachmentJson(const QString &id, const Upload &upload)
{
    // An image gets a preview but no playback, a video gets both, and a PDF gets neither.
    const bool media = upload.contentType.startsWith(QStringLiteral("image/"))
                       || upload.contentType.startsWith(QStringLiteral("video/"));
    Json json = Json::object();
    json["id"] = id.toStdString();
    json["fileName"] = upload.fileName.toStdString();
    json["mimeType"] = upload.contentType.toStdString();
    json["byteSize"] = upload.size;
    json["downloadUrl"] = ("/v1/attachments/" + id + "/download").toStdString();
    json["status"] = "ready";
    json["scanStatus"] = "ready";
    json["previewUrl"] = nullptr;
    json["previewStatus"] = media ? "ready" : "unsupported";
    json["playbackStatus"] = upload.contentType.startsWith(QStringLiteral("video/")) ? "ready"
                                                                                     : "unsupported";
    json["width"] = nullptr;
    json["height"] = nullptr;
    json["durationMs"] = nullptr;
    return json;
}

FakeUploadsState &installUploadsRoutes(FakeWorkspaceServer &server, FakeUploadStorage &storage)
{
    auto &state = server.stateOf<FakeUploadsState>();
    QPointer<FakeUploadStorage> storageRef(&storage);
    const auto authorised = [](const FakeRequest &request) {
        return request.header("Authorization").startsWith("Bearer ")
               && request.header("Authorization").size() > 7;
    };

    server.on("POST", QStringLiteral("/v1/uploads"),
              [&state, storageRef, authorised](const FakeRequest &request) {
        if (!authorised(request))
            return FakeResponse::error(401, QStringLiteral("invalid_session"));
        const auto asked = jsonBodyText(request, "attachmentId");
        if (asked) {
            // Attachments planted by the test win over completed uploads. An id that is known but
            // not completed falls through and receives a new grant.
            if (const auto found = state.recovered.constFind(*asked); found != state.recovered.cend())
                return FakeResponse::json(Json{{"attachment", *found}});
            if (const auto found = state.uploads.constFind(*asked);
                found != state.uploads.cend() && found->attachment) {
                Json attachment = *found->attachment;
                // Applied to a copy, so the stored attachment keeps its own values.
                attachment.update(state.recoverOverrides);
                return FakeResponse::json(Json{{"attachment", attachment}});
            }
        }
        // The test's override comes first, then the id the client asked for, then a fresh UUID.
        const QString id = state.grantIdOverride.value_or(
            asked.value_or(QUuid::createUuid().toString(QUuid::WithoutBraces)));
        FakeUploadsState::Upload upload;
        upload.fileName = jsonBodyText(request, "fileName").value_or(QString());
        upload.contentType = jsonBodyText(request, "contentType").value_or(QString());
        upload.size = request.jsonBody().value("size", qint64(0));
        upload.purpose = jsonBodyText(request, "purpose").value_or(QString());
        state.uploads.insert(id, upload);
        Json grant = Json::object();
        grant["id"] = id.toStdString();
        // The complete route looks up the same /bucket/ path, so the two must change together.
        grant["uploadUrl"] = state.uploadUrlOverride
                                 ? state.uploadUrlOverride->toStdString()
                                 : storageRef->url(QStringLiteral("/bucket/") + id + QLatin1Char('?')
                                                   + QString::fromLatin1(state.signature))
                                       .toString(QUrl::FullyEncoded)
                                       .toStdString();
        grant["headers"] = Json{{"Content-Type", upload.contentType.toStdString()},
                                {"x-amz-meta-attachment", id.toStdString()}};
        if (state.expiresAt)
            grant["expiresAt"] = state.expiresAt->toStdString();
        return FakeResponse::json(Json{{"upload", grant}}, 201);
    });

    server.on("POST", QStringLiteral("/v1/uploads/:id/complete"),
              [&state, storageRef, authorised](const FakeRequest &request) {
        if (!authorised(request))
            return FakeResponse::error(401, QStringLiteral("invalid_session"));
        const QString id = request.param(QStringLiteral("id"));
        auto found = state.uploads.find(id);
        if (found == state.uploads.end())
            return FakeResponse::error(404, QStringLiteral("upload_not_found"));
        const auto put = storageRef->stored(QStringLiteral("/bucket/") + id);
        // Compared with the size given when the grant was requested, not with Content-Length: a
        // grant for 10 bytes followed by a full PUT of 8 yields 409.
        if (!put || put->received != found->size)
            return FakeResponse::error(409, QStringLiteral("upload_incomplete"));
        Json attachment = FakeUploadsState::attachmentJson(id, *found);
        attachment.update(state.completeOverrides);
        // Stored with the overrides applied and before the hook runs, so both the hook and a later
        // recovery see the finished attachment.
        found->attachment = attachment;
        if (state.onCompleted)
            state.onCompleted(id, *found);
        return FakeResponse::json(Json{{"attachment", attachment}});
    });
    return state;
}

} // namespace quillora::test

#include "moc_fake_server_uploads.cpp"
