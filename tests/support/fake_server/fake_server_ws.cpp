// The WebSocket side of the fake workspace server.

#include "fake_server.h"

#include "event_loop.h"

#include <QAbstractHttpServer>
#include <QWebSocket>

namespace quillora::test {

// Empties the endpoint's queue of upgraded sockets, because one signal may stand for several
// connections. Each socket becomes a WsConnection record in m_connections and an owning entry in
// m_sockets, tied together by id.
void FakeWorkspaceServer::acceptWebSockets()
{
    QAbstractHttpServer *endpoint = m_endpoint;
    while (endpoint->hasPendingWebSocketConnections()) {
        std::unique_ptr<QWebSocket> socket = endpoint->nextPendingWebSocketConnection();
        if (!socket)
            break;
        WsConnection connection;
        // Ids count up from 1 in order of arrival. A closed connection keeps its record with open
        // set to false, so its id is not handed out again while the record stays in the list.
        connection.id = static_cast<int>(m_connections.size()) + 1;
        // The client's port links the socket to the handshake noted earlier. take also removes it,
        // so a later connection from the same port cannot pick up old headers.
        connection.handshake = m_pendingHandshakes.take(socket->peerPort());
        const int id = connection.id;
        QWebSocket *raw = socket.get();
        // The lambdas capture the id, not a pointer to the record: an append to m_connections may
        // move the records.
        connect(raw, &QWebSocket::textMessageReceived, this,
                [this, id](const QString &text) { onFrameText(id, text); });
        connect(raw, &QWebSocket::binaryMessageReceived, this,
                [this, id](const QByteArray &data) { onFrameText(id, QString::fromUtf8(data)); });
        connect(raw, &QWebSocket::disconnected, this, [this, id] { onSocketClosed(id); });
        // Both lists are filled before the handlers run, since a handler that sends a frame
        // reaches the socket through openSocket, which looks in both.
        m_connections.append(connection);
        m_sockets.push_back(Socket{std::move(socket), id});
        if (!m_unresponsive) {
            // Loops over a copy, so a handler may register another one without upsetting the loop.
            const auto handlers = m_connectHandlers;
            for (const auto &handler : handlers) {
                // Looked up again for each handler: an earlier one may have closed the connection,
                // and then the rest are skipped.
                if (const WsConnection *current = this->connection(id); current && current->open)
                    handler(*this, *current);
            }
        }
    }
}

void FakeWorkspaceServer::onFrameText(int connectionId, const QString &text)
{
    // Text that is not JSON is still a frame: json stays empty and the raw text is kept.
    WsFrame frame{connectionId, text, std::nullopt};
    try {
        frame.json = parseJson(text.toUtf8());
    } catch (const FormatException &) {
    }
    // Recorded and announced even when m_unresponsive is set, so a test can see what the client
    // sent while the server stays silent.
    m_frames.append(frame);
    emit frameArrived(frame);
    if (m_unresponsive)
        return;
    const auto handlers = m_frameHandlers;
    for (const auto &handler : handlers)
        handler(*this, frame);
}

void FakeWorkspaceServer::onSocketClosed(int connectionId)
{
    WsConnection *connection = findConnection(connectionId);
    QWebSocket *socket = nullptr;
    for (const auto &entry : m_sockets) {
        if (entry.id == connectionId)
            socket = entry.socket.get();
    }
    if (!connection || !connection->open)
        return;
    connection->open = false;
    // A code stored by closeConnection wins. The socket's own code is taken only when the server
    // did not choose one, as when the client closes.
    if (!connection->closeCode && socket) {
        connection->closeCode = static_cast<int>(socket->closeCode());
        connection->closeReason = socket->closeReason();
    }
}

// The pointer leads into m_connections, so do not keep it across an append.
FakeWorkspaceServer::WsConnection *FakeWorkspaceServer::findConnection(int id)
{
    for (auto &connection : m_connections) {
        if (connection.id == id)
            return &connection;
    }
    return nullptr;
}

const FakeWorkspaceServer::WsConnection *FakeWorkspaceServer::connection(int id) const
{
    for (const auto &connection : m_connections) {
        if (connection.id == id)
            return &connection;
    }
    return nullptr;
}

// Gives a borrowed pointer, or null for an unknown or closed id. The senders rely on this: a frame
// to a closed connection is silently dropped.
QWebSocket *FakeWorkspaceServer::openSocket(int connectionId) const
{
    const WsConnection *known = connection(connectionId);
    if (!known || !known->open)
        return nullptr;
    for (const auto &entry : m_sockets) {
        if (entry.id == connectionId)
            return entry.socket.get();
    }
    return nullptr;
}

int FakeWorkspaceServer::openConnectionCount() const
{
    return static_cast<int>(std::count_if(m_connections.cbegin(), m_connections.cend(),
                                          [](const WsConnection &c) { return c.open; }));
}

std::optional<int> FakeWorkspaceServer::lastConnectionId() const
{
    if (m_connections.isEmpty())
        return std::nullopt;
    return m_connections.constLast().id;
}

bool FakeWorkspaceServer::waitForConnections(int count, int limitMs)
{
    // Counts closed connections too: after one reconnect, a count of 2 is reached with a single
    // connection open.
    return runUntil([&] { return m_connections.size() >= count; }, limitMs);
}

bool FakeWorkspaceServer::waitForNoOpenConnection(int limitMs)
{
    // Holds at once when nobody has connected yet.
    return runUntil([&] { return openConnectionCount() == 0; }, limitMs);
}

void FakeWorkspaceServer::sendFrame(const QString &text)
{
    for (const auto &connection : std::as_const(m_connections)) {
        if (QWebSocket *socket = openSocket(connection.id))
            socket->sendTextMessage(text);
    }
}

void FakeWorkspaceServer::sendFrame(int connectionId, const QString &text)
{
    if (QWebSocket *socket = openSocket(connectionId))
        socket->sendTextMessage(text);
}

void FakeWorkspaceServer::sendJson(const Json &frame)
{
    sendFrame(toQString(writeCompact(frame)));
}

void FakeWorkspaceServer::sendJson(int connectionId, const Json &frame)
{
    sendFrame(connectionId, toQString(writeCompact(frame)));
}

QList<FakeWorkspaceServer::WsFrame> FakeWorkspaceServer::framesFrom(int connectionId) const
{
    QList<WsFrame> out;
    for (const auto &frame : m_frames) {
        if (frame.connectionId == connectionId)
            out.append(frame);
    }
    return out;
}

bool FakeWorkspaceServer::waitForFrames(int count, int limitMs)
{
    // Counts the frames of all connections together since the list was last empty, not those that
    // arrive during the wait.
    return runUntil([&] { return m_frames.size() >= count; }, limitMs);
}

void FakeWorkspaceServer::closeConnection(int connectionId, int code, const QString &reason)
{
    QWebSocket *socket = openSocket(connectionId);
    if (!socket)
        return;
    WsConnection *connection = findConnection(connectionId);
    // Stored before close(), because onSocketClosed fills in the socket's code only where none is
    // set. The record needs no null check: openSocket has already found it.
    connection->closeCode = code;
    connection->closeReason = reason;
    socket->close(static_cast<QWebSocketProtocol::CloseCode>(code), reason);
}

void FakeWorkspaceServer::closeAllConnections(int code, const QString &reason)
{
    // Loops over a copy, since closing changes the records in m_connections.
    for (const auto &connection : QList<WsConnection>(m_connections))
        closeConnection(connection.id, code, reason);
}

void FakeWorkspaceServer::dropConnection(int connectionId)
{
    // Cuts the connection without a closing handshake and stores no code, so onSocketClosed takes
    // whatever the socket reports.
    if (QWebSocket *socket = openSocket(connectionId))
        socket->abort();
}

} // namespace quillora::test
