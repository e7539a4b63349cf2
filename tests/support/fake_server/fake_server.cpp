/*
 * Runs a scriptable HTTP and WebSocket server on the loopback address inside the test process. The
 * endpoint turns a Qt request into a FakeRequest and hands it to handle, which logs it and then
 * tries a drop fault, the upgrade path, the hold patterns, a respond fault and finally the routes,
 * in that order. Held requests wait in m_held until they are released and then go through the last
 * two steps. The server needs a running event loop, so waitForRequests and waitForHeld drive that
 * loop instead of blocking.
 */
#include "fake_server.h"

#include "event_loop.h"

#include <QAbstractHttpServer>
#include <QHttpServerRequest>
#include <QTcpSocket>
#include <QWebSocket>

#include <gtest/gtest.h>

#include <limits>

namespace quillora::test {

namespace {

QByteArray methodName(QHttpServerRequest::Method method)
{
    switch (method) {
    case QHttpServerRequest::Method::Get: return "GET";
    case QHttpServerRequest::Method::Put: return "PUT";
    case QHttpServerRequest::Method::Delete: return "DELETE";
    case QHttpServerRequest::Method::Post: return "POST";
    case QHttpServerRequest::Method::Head: return "HEAD";
    case QHttpServerRequest::Method::Options: return "OPTIONS";
    case QHttpServerRequest::Method::Patch: return "PATCH";
    case QHttpServerRequest::Method::Connect: return "CONNECT";
    case QHttpServerRequest::Method::Trace: return "TRACE";
    default: return "UNKNOWN";
    }
}

QString decodeQueryPart(QByteArray part)
{
    // Plus signs are replaced before percent-decoding, so "a+b" reads as "a b" while "a%2Bb" keeps
    // its real plus.
    part.replace('+', ' ');
    return QUrl::fromPercentEncoding(part);
}

FakeRequest toFakeRequest(const QHttpServerRequest &request, QTcpSocket *socket)
{
    FakeRequest out;
    out.method = methodName(request.method());
    const QUrl url = request.url();
    out.rawPath = url.path(QUrl::FullyEncoded).toUtf8();
    if (out.rawPath.isEmpty())
        out.rawPath = "/";
    out.path = QUrl::fromPercentEncoding(out.rawPath);
    // Split first, then decode: "/v1/a%2Fb" gives [v1, a/b], while splitting the decoded path
    // would give three segments. The root path gets no segments, which is what matchPathPattern
    // expects for "/".
    if (out.rawPath != "/") {
        for (const QByteArray &segment : out.rawPath.mid(1).split('/'))
            out.segments.append(QUrl::fromPercentEncoding(segment));
    }
    out.rawQuery = url.query(QUrl::FullyEncoded).toUtf8();
    for (const QByteArray &item : out.rawQuery.split('&')) {
        if (item.isEmpty())
            continue;
        // Only the first equals sign separates, so "k=a=b" has the value "a=b". An item without
        // one is kept with an empty value.
        const qsizetype equals = item.indexOf('=');
        if (equals < 0)
            out.query.append({decodeQueryPart(item), QString()});
        else
            out.query.append({decodeQueryPart(item.left(equals)),
                              decodeQueryPart(item.mid(equals + 1))});
    }
    for (const auto &header : request.headers())
        out.headers.append({header.first, header.second});
    out.body = request.body();
    if (!out.body.isEmpty()) {
        // A body that is not JSON is still a valid request: json stays unset and the handler can
        // read the raw bytes.
        try {
            out.json = parseJson(out.body);
        } catch (const FormatException &) {
        }
    }
    out.connectionPort = socket ? socket->peerPort() : 0;
    return out;
}

bool isWebSocketUpgrade(const QHttpServerRequest &request)
{
    return request.value("upgrade").compare("websocket", Qt::CaseInsensitive) == 0;
}

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 202: return "Accepted";
    case 204: return "No Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 304: return "Not Modified";
    case 307: return "Temporary Redirect";
    case 308: return "Permanent Redirect";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 409: return "Conflict";
    case 410: return "Gone";
    case 413: return "Payload Too Large";
    case 422: return "Unprocessable Entity";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    case 504: return "Gateway Timeout";
    default: return "Status";
    }
}

bool methodMatches(const QByteArray &wanted, const QByteArray &method)
{
    // An empty method or "*" matches any method, for routes as well as for log look-ups.
    return wanted.isEmpty() || wanted == "*" || wanted.compare(method, Qt::CaseInsensitive) == 0;
}

bool patternMatches(const QString &pattern, const FakeRequest &request)
{
    return matchPathPattern(pattern, request.segments);
}

} // namespace

// Every request reaches handleRequest: nothing is routed by Qt. Returning true for a WebSocket
// upgrade without writing lets Qt hand the socket to its WebSocket server; returning false
// makes Qt call missingHandler and close the connection (a refused upgrade, already answered).
class FakeWorkspaceServer::Endpoint final : public QAbstractHttpServer {
public:
    explicit Endpoint(FakeWorkspaceServer &owner) : QAbstractHttpServer(&owner), m_owner(owner) {}

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override
    {
        return m_owner.handle(toFakeRequest(request, socket), socket, isWebSocketUpgrade(request));
    }
    void missingHandler(const QHttpServerRequest &, QTcpSocket *) override {}

private:
    FakeWorkspaceServer &m_owner;
};

FakeWorkspaceServer::FakeWorkspaceServer(QObject *parent) : QObject(parent)
{
    // The constructor passes this object on as the QObject parent, which therefore owns the
    // endpoint and deletes it.
    m_endpoint = new Endpoint(*this);
    connect(m_endpoint, &QAbstractHttpServer::newWebSocketConnection, this,
            &FakeWorkspaceServer::acceptWebSockets);
    // Port 0 lets the system pick a free port, so several servers can run side by side. listen
    // returns the chosen port, or 0 on failure.
    m_port = m_endpoint->listen(QHostAddress::LocalHost, 0);
    if (m_port == 0)
        ADD_FAILURE() << "fake workspace server could not listen on 127.0.0.1";
}

FakeWorkspaceServer::~FakeWorkspaceServer()
{
    for (auto &socket : m_sockets) {
        // Disconnected before the abort, so signals that the abort raises cannot call back into
        // this object while the loop walks m_sockets.
        socket.socket->disconnect(this);
        socket.socket->abort();
    }
    m_sockets.clear();
    m_held.clear();
}

QUrl FakeWorkspaceServer::baseUrl() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_port));
}

QUrl FakeWorkspaceServer::url(const QString &pathAndQuery) const
{
    // Joins text that is already encoded, so an escape such as %2F reaches the server as written.
    // StrictMode makes a malformed URL invalid instead of repairing it.
    return QUrl::fromEncoded(baseUrl().toEncoded() + pathAndQuery.toUtf8(), QUrl::StrictMode);
}

QUrl FakeWorkspaceServer::wsUrl() const
{
    return QUrl(QStringLiteral("ws://127.0.0.1:%1/ws").arg(m_port));
}

void FakeWorkspaceServer::on(const QByteArray &method, const QString &pathPattern, Handler handler)
{
    // Routes are appended here and searched from the back in answer, so a test can override an
    // earlier route by registering the same pattern again.
    m_routes.append(Route{method, pathPattern, std::move(handler)});
}

// --- request handling

bool FakeWorkspaceServer::handle(FakeRequest request, QTcpSocket *socket, bool upgrade)
{
    // Logged before any fault is considered, so dropped, held and refused requests also show up in
    // the log look-ups.
    m_log.append(request);
    emit requestArrived(request);

    // Drop faults come before the upgrade and hold checks, so they also hit WebSocket handshakes
    // and paths on hold.
    if (takeFault(request, Fault::Kind::Drop)) {
        if (upgrade)
            return false; // Qt closes the connection without an answer
        dropSocket(socket);
        return true;
    }
    if (upgrade) {
        if (auto fault = takeFault(request, Fault::Kind::Respond)) {
            respond(socket, fault->response);
            return false;
        }
        if (request.path != QLatin1String("/ws")) {
            respond(socket, FakeResponse::error(404, QStringLiteral("not_found")));
            return false;
        }
        // Qt announces a new WebSocket without its HTTP request, so the handshake is stored under
        // the client's port, which identifies the connection.
        m_pendingHandshakes.insert(socket->peerPort(), request);
        return true;
    }
    // Upgrades have returned by now, so holds concern plain HTTP only. Holding comes before
    // respond faults, so a fault queued for a held path is used up at release, not on arrival. The
    // request is moved into m_held, so the code must return right after.
    for (const QString &pattern : std::as_const(m_holdPatterns)) {
        if (patternMatches(pattern, request)) {
            m_held.append(Held{std::move(request), socket});
            return true;
        }
    }
    const bool headOnly = request.method == "HEAD";
    if (auto fault = takeFault(request, Fault::Kind::Respond))
        respond(socket, fault->response, headOnly);
    else
        respond(socket, answer(request), headOnly);
    return true;
}

// Takes the first fault of this kind, in the order added, whose pattern matches, and uses up one
// of its times. After failNext with 500 and times 2, then respondNext with times 1 for the same
// path, two requests get 500 and the third gets the other response.
std::optional<FakeWorkspaceServer::Fault> FakeWorkspaceServer::takeFault(const FakeRequest &request,
                                                                         Fault::Kind kind)
{
    for (qsizetype i = 0; i < m_faults.size(); ++i) {
        Fault &fault = m_faults[i];
        if (fault.kind != kind || !patternMatches(fault.pattern, request))
            continue;
        // Copied first, because removeAt destroys the element that the reference points to.
        Fault taken = fault;
        if (--fault.remaining <= 0)
            m_faults.removeAt(i);
        return taken;
    }
    return std::nullopt;
}

FakeResponse FakeWorkspaceServer::answer(const FakeRequest &request)
{
    for (auto it = m_routes.crbegin(); it != m_routes.crend(); ++it) {
        QHash<QString, QString> params;
        if (!methodMatches(it->method, request.method)
            || !matchPathPattern(it->pattern, request.segments, &params))
            continue;
        // Only the route that answers gets a copy: it carries the parsed body, and a request
        // passes most of the routes before it reaches its own.
        FakeRequest routed = request;
        routed.params = std::move(params);
        try {
            return it->handler(routed);
        } catch (const std::exception &error) {
            // The test is marked as failed, but the client still gets an answer, so it does not
            // wait for one until the test times out.
            ADD_FAILURE() << "fake server route " << it->pattern.toStdString()
                          << " failed: " << error.what();
            return FakeResponse::error(500, QStringLiteral("fake_route_failed"));
        }
    }
    // A path without a route is an ordinary 404 and, unlike a throwing handler, does not fail the
    // test.
    return FakeResponse::error(404, QStringLiteral("not_found"));
}

void FakeWorkspaceServer::respond(QTcpSocket *socket, const FakeResponse &response, bool headOnly)
{
    // Without a live connection the answer is discarded silently.
    if (!socket || socket->state() != QAbstractSocket::ConnectedState)
        return;
    QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + ' '
                      + reasonPhrase(response.status) + "\r\n";
    for (const auto &[name, value] : response.headers) {
        // A handler's own Content-Length is left out because the length is computed from the body
        // below; two differing values would make the response invalid.
        if (name.compare("content-length", Qt::CaseInsensitive) != 0)
            head += name + ": " + value + "\r\n";
    }
    // HTTP allows no body with 204 and 304. Bytes sent after such a head would be read as the
    // start of the next response on the same connection.
    const bool bodyless = response.status == 204 || response.status == 304;
    if (!bodyless)
        head += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    head += "\r\n";
    socket->write(head);
    // A HEAD answer still announces the length of the body but must not carry it.
    if (!bodyless && !headOnly && !response.body.isEmpty())
        socket->write(response.body);
}

void FakeWorkspaceServer::dropSocket(QTcpSocket *socket)
{
    // The socket may be deleted before the queued call runs; the QPointer is null then.
    QPointer<QTcpSocket> guard(socket);
    // Later, so Qt's server has finished with the request before the socket goes.
    QMetaObject::invokeMethod(this, [guard] {
        if (guard)
            guard->abort();
    }, Qt::QueuedConnection);
}

// --- log look-ups

QList<FakeRequest> FakeWorkspaceServer::requestsTo(const QString &pathPattern,
                                                   const QByteArray &method) const
{
    QList<FakeRequest> out;
    for (const auto &request : m_log) {
        if (methodMatches(method, request.method) && patternMatches(pathPattern, request))
            out.append(request);
    }
    return out;
}

int FakeWorkspaceServer::requestCount(const QString &pathPattern, const QByteArray &method) const
{
    return static_cast<int>(requestsTo(pathPattern, method).size());
}

std::optional<FakeRequest> FakeWorkspaceServer::lastRequest(const QString &pathPattern,
                                                            const QByteArray &method) const
{
    for (auto it = m_log.crbegin(); it != m_log.crend(); ++it) {
        if (methodMatches(method, it->method) && patternMatches(pathPattern, *it))
            return *it;
    }
    return std::nullopt;
}

bool FakeWorkspaceServer::waitForRequests(int count, const QString &pathPattern, int limitMs)
{
    // Requests already in the log count too: if two have arrived, waiting for 2 returns at once,
    // and waiting for one more takes a count of 3.
    return runUntil([&] { return requestCount(pathPattern) >= count; }, limitMs);
}

// --- faults

void FakeWorkspaceServer::failNext(const QString &pathPattern, int status,
                                   const std::optional<QString> &code, int times)
{
    respondNext(pathPattern, FakeResponse::error(status, code), times);
}

void FakeWorkspaceServer::respondNext(const QString &pathPattern, const FakeResponse &response,
                                      int times)
{
    m_faults.append(Fault{Fault::Kind::Respond, pathPattern, times, response});
}

void FakeWorkspaceServer::dropNext(const QString &pathPattern, int times)
{
    m_faults.append(Fault{Fault::Kind::Drop, pathPattern, times, {}});
}

void FakeWorkspaceServer::dropAll(const QString &pathPattern)
{
    // The largest int serves as no limit: the count still goes down with each drop, but in
    // practice the fault lasts until clearFaults.
    m_faults.append(Fault{Fault::Kind::Drop, pathPattern, std::numeric_limits<int>::max(), {}});
}

void FakeWorkspaceServer::hold(const QString &pathPattern)
{
    if (!m_holdPatterns.contains(pathPattern))
        m_holdPatterns.append(pathPattern);
}

void FakeWorkspaceServer::answerHeld(Held held)
{
    if (!held.socket || held.socket->state() != QAbstractSocket::ConnectedState)
        return; // the client gave up meanwhile
    const bool headOnly = held.request.method == "HEAD";
    // The fault and the route are looked up now, not on arrival, so the answer reflects the state
    // at release and a respond fault added during the wait applies. Drop faults are not consulted
    // again.
    if (auto fault = takeFault(held.request, Fault::Kind::Respond))
        respond(held.socket, fault->response, headOnly);
    else
        respond(held.socket, answer(held.request), headOnly);
}

void FakeWorkspaceServer::release(const QString &pathPattern)
{
    // A hold ends only when the same pattern text is given, while waiting requests are matched by
    // path. Releasing "/v1/chats/a" answers such a request held under "/v1/chats/:id" but leaves
    // that hold in place.
    if (pathPattern.isEmpty())
        m_holdPatterns.clear();
    else
        m_holdPatterns.removeAll(pathPattern);
    // The due requests leave m_held before the first one is answered, because a route handler may
    // itself change m_held and invalidate the iterator.
    QList<Held> due;
    for (auto it = m_held.begin(); it != m_held.end();) {
        if (pathPattern.isEmpty() || patternMatches(pathPattern, it->request)) {
            due.append(std::move(*it));
            it = m_held.erase(it);
        } else {
            ++it;
        }
    }
    for (auto &held : due)
        answerHeld(std::move(held));
}

// Answers the oldest match and keeps the hold, so the next request to that path waits again. True
// means an entry was taken, even when its client had already gone and nothing was sent.
bool FakeWorkspaceServer::releaseNext(const QString &pathPattern)
{
    for (qsizetype i = 0; i < m_held.size(); ++i) {
        if (pathPattern.isEmpty() || patternMatches(pathPattern, m_held[i].request)) {
            Held held = m_held.takeAt(i);
            answerHeld(std::move(held));
            return true;
        }
    }
    return false;
}

void FakeWorkspaceServer::stopHolding(const QString &pathPattern)
{
    // Requests already held stay in m_held and still need release or releaseNext.
    m_holdPatterns.removeAll(pathPattern);
}

int FakeWorkspaceServer::heldCount(const QString &pathPattern) const
{
    int count = 0;
    for (const auto &held : m_held) {
        // An entry whose client has disconnected stays in m_held but is not counted, so
        // waitForHeld waits for requests that can still be answered.
        const bool live = held.socket && held.socket->state() == QAbstractSocket::ConnectedState;
        if (live && (pathPattern.isEmpty() || patternMatches(pathPattern, held.request)))
            ++count;
    }
    return count;
}

bool FakeWorkspaceServer::waitForHeld(int count, const QString &pathPattern, int limitMs)
{
    return runUntil([&] { return heldCount(pathPattern) >= count; }, limitMs);
}

void FakeWorkspaceServer::clearFaults()
{
    // Cleared before the release, as answerHeld would otherwise apply leftover respond faults to
    // the waiting requests.
    m_faults.clear();
    release();
}

} // namespace quillora::test

#include "moc_fake_server.cpp"
