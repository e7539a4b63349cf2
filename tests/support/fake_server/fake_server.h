#pragma once
// A workspace server on loopback for tests: HTTP and the WebSocket on one port of 127.0.0.1.
//
// HTTP: every request, whatever its method and path, reaches one catch-all handler (a subclass
// of QAbstractHttpServer, the base of QHttpServer: a router would answer unknown paths itself).
// It is logged, then checked against the fault switches, then answered by the most recently
// registered route that matches; without one it gets 404 {"error":{"code":"not_found"}}.
// Answers are written by hand, so any status and header can be sent.
//
// WebSocket: a GET with "Upgrade: websocket" to /ws is upgraded on the same port by Qt's HTTP
// server (it hands the socket to its own QWebSocketServer), so wsUrl() has the base URL's host
// and port, like the address the client derives from the base URL. The handshake is logged like
// any request (its query carries the ticket); failNext/dropNext on "/ws" refuse it.
//
// Feature routes live in files of their own that add handlers, for example
// `installAuthRoutes(FakeWorkspaceServer &, ...)` in fake_server_auth.cpp, keeping their
// data in `state()` (a JSON object) or in a typed struct from `stateOf<T>()`.
//
// Path patterns (routes, faults, log look-ups) match the decoded path segments: literal segments
// compare exactly, ":name" takes one segment (FakeRequest::param), a final "*" takes the rest.

#include "fake_request.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <typeindex>
#include <unordered_map>

class QAbstractHttpServer;
class QTcpSocket;
class QWebSocket;

namespace quillora::test {

class FakeWorkspaceServer : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<FakeResponse(const FakeRequest &request)>;

    struct WsConnection {
        int id = 0;                 // 1, 2, ... in the order accepted
        FakeRequest handshake;      // the upgrade request (path, query with the ticket, headers)
        bool open = true;
        std::optional<int> closeCode; // once closed, by either side
        QString closeReason;
    };
    struct WsFrame {
        int connectionId = 0;
        QString text;
        std::optional<Json> json;   // the text parsed as JSON, when it is JSON
    };
    // Scripted replies: run for each frame received, in registration order (not while
    // unresponsive). Reply with server.sendFrame(frame.connectionId, ...).
    using FrameHandler = std::function<void(FakeWorkspaceServer &server, const WsFrame &frame)>;
    // Run when a connection has been accepted (not while unresponsive).
    using ConnectHandler =
        std::function<void(FakeWorkspaceServer &server, const WsConnection &connection)>;

    // Listens on 127.0.0.1 with a free port; a failure to listen fails the test.
    explicit FakeWorkspaceServer(QObject *parent = nullptr);
    ~FakeWorkspaceServer() override;

    quint16 port() const { return m_port; }
    QUrl baseUrl() const;                          // http://127.0.0.1:<port>
    QUrl url(const QString &pathAndQuery) const;   // baseUrl() + "/v1/..." (already encoded)
    QUrl wsUrl() const;                            // ws://127.0.0.1:<port>/ws

    // --- routes
    // `method` "*" (or empty) takes any method. A later registration wins over an earlier one
    // for the requests both match, so a test can override what an install function added.
    void on(const QByteArray &method, const QString &pathPattern, Handler handler);

    // --- state that tests seed and inspect and handlers read and change
    Json &state() { return m_state; }
    template<typename T>
    T &stateOf()
    {
        auto &slot = m_typedState[std::type_index(typeid(T))];
        if (!slot)
            slot = std::make_shared<T>();
        return *static_cast<T *>(slot.get());
    }

    // --- request log (every HTTP request and WebSocket handshake, in arrival order)
    const QList<FakeRequest> &requests() const { return m_log; }
    QList<FakeRequest> requestsTo(const QString &pathPattern, const QByteArray &method = {}) const;
    int requestCount(const QString &pathPattern, const QByteArray &method = {}) const;
    std::optional<FakeRequest> lastRequest(const QString &pathPattern = QStringLiteral("/*"),
                                           const QByteArray &method = {}) const;
    void clearRequests() { m_log.clear(); }
    // Runs the event loop until `count` requests matching the pattern have arrived.
    bool waitForRequests(int count, const QString &pathPattern = QStringLiteral("/*"),
                         int limitMs = 10'000);

    // --- fault switches (by path pattern, any method; applied in the order armed)
    // The next `times` matching requests get `status` with {"error":{"code":<code>}} (no body
    // when the code is none).
    void failNext(const QString &pathPattern, int status, const std::optional<QString> &code = {},
                  int times = 1);
    // The next `times` matching requests get `response` instead of the route's answer.
    void respondNext(const QString &pathPattern, const FakeResponse &response, int times = 1);
    // The next `times` matching requests lose their connection without an answer.
    // QNetworkAccessManager resends a request by itself when its connection drops before any
    // answer: usually once, up to three times depending on timing. A failure that must reach the
    // caller is armed with dropAll, not with a count.
    void dropNext(const QString &pathPattern, int times = 1);
    // Every matching request loses its connection without an answer until clearFaults(): the
    // server is out of reach, however often the request is sent again.
    void dropAll(const QString &pathPattern);
    // Matching requests wait, unanswered, until released; the route runs at release time.
    // (QNetworkAccessManager keeps at most six requests to one server in flight.)
    void hold(const QString &pathPattern);
    // Answers the held requests matching the pattern (all when empty) and stops holding them.
    void release(const QString &pathPattern = {});
    // Answers the oldest held request matching the pattern and keeps holding; false when none.
    bool releaseNext(const QString &pathPattern = {});
    // Stops holding new requests that match exactly this pattern; those already held stay held
    // until released, so a later request can be answered before an earlier one.
    void stopHolding(const QString &pathPattern);
    // Held requests whose client is still connected (a client that gave up is not counted).
    int heldCount(const QString &pathPattern = {}) const;
    bool waitForHeld(int count, const QString &pathPattern = {}, int limitMs = 10'000);
    // Disarms every fault and answers what is held.
    void clearFaults();

    // --- WebSocket
    const QList<WsConnection> &connections() const { return m_connections; }
    const WsConnection *connection(int id) const;
    int openConnectionCount() const;
    std::optional<int> lastConnectionId() const;
    // Runs the event loop until `count` connections have been accepted in all.
    bool waitForConnections(int count, int limitMs = 10'000);
    // Until no connection is open.
    bool waitForNoOpenConnection(int limitMs = 10'000);

    void sendFrame(const QString &text);                    // to every open connection
    void sendFrame(int connectionId, const QString &text);
    void sendJson(const Json &frame);
    void sendJson(int connectionId, const Json &frame);

    const QList<WsFrame> &receivedFrames() const { return m_frames; }
    QList<WsFrame> framesFrom(int connectionId) const;
    bool waitForFrames(int count, int limitMs = 10'000);    // `count` frames received in all
    void clearFrames() { m_frames.clear(); }

    // A close frame with `code`, then the connection ends.
    void closeConnection(int connectionId, int code = 1000, const QString &reason = {});
    void closeAllConnections(int code = 1000, const QString &reason = {});
    // Ends the TCP connection without a close frame.
    void dropConnection(int connectionId);

    // While set, frames are still received and logged but no scripted reply goes out and no
    // connect handler runs; frames sent by the test itself still go out.
    void setUnresponsive(bool unresponsive) { m_unresponsive = unresponsive; }
    bool isUnresponsive() const { return m_unresponsive; }
    void onFrame(FrameHandler handler) { m_frameHandlers.push_back(std::move(handler)); }
    void onConnected(ConnectHandler handler) { m_connectHandlers.push_back(std::move(handler)); }

signals:
    void requestArrived(const quillora::test::FakeRequest &request);
    void frameArrived(const quillora::test::FakeWorkspaceServer::WsFrame &frame);

private:
    class Endpoint;
    friend class Endpoint;

    struct Route {
        QByteArray method;
        QString pattern;
        Handler handler;
    };
    struct Fault {
        enum class Kind { Respond, Drop } kind;
        QString pattern;
        int remaining;
        FakeResponse response;
    };
    struct Held {
        FakeRequest request;
        QPointer<QTcpSocket> socket;
    };
    struct Socket {
        std::unique_ptr<QWebSocket> socket;
        int id;
    };

    // Called by the endpoint for every request; false refuses a WebSocket upgrade.
    bool handle(FakeRequest request, QTcpSocket *socket, bool upgrade);
    std::optional<Fault> takeFault(const FakeRequest &request, Fault::Kind kind);
    FakeResponse answer(const FakeRequest &request);
    void respond(QTcpSocket *socket, const FakeResponse &response, bool headOnly = false);
    void dropSocket(QTcpSocket *socket);
    void answerHeld(Held held);

    void acceptWebSockets();
    void onFrameText(int connectionId, const QString &text);
    void onSocketClosed(int connectionId);
    QWebSocket *openSocket(int connectionId) const;
    WsConnection *findConnection(int id);

    QAbstractHttpServer *m_endpoint = nullptr; // an Endpoint, owned as a child
    quint16 m_port = 0;

    QList<Route> m_routes;
    Json m_state = Json::object();
    std::unordered_map<std::type_index, std::shared_ptr<void>> m_typedState;
    QList<FakeRequest> m_log;
    QList<Fault> m_faults;
    QStringList m_holdPatterns;
    QList<Held> m_held;

    QHash<quint16, FakeRequest> m_pendingHandshakes; // by client port
    QList<WsConnection> m_connections;
    std::vector<Socket> m_sockets;
    QList<WsFrame> m_frames;
    std::vector<FrameHandler> m_frameHandlers;
    std::vector<ConnectHandler> m_connectHandlers;
    bool m_unresponsive = false;
};

} // namespace quillora::test
