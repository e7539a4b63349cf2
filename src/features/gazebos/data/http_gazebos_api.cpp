/*
 * Turns gazebo operations into HTTP exchanges, and the answers into domain values or exceptions.
 * An endpoint method fills a Call, with its identifiers passed through gazeboPath(), and request()
 * sends it, sorts out the failures and hands back the reply object, which a reader of
 * gazebo_replies makes into the typed result; leave() and deleteGazebo() drop that object.
 * prewarm() goes round this path: it sends a request of its own, without a token, and keeps a
 * shared task and the time of the last answer so that calls close together cost one exchange.
 */
#include "features/gazebos/data/http_gazebos_api.h"

#include "core/net/api_conventions.h"
#include "core/net/send_request.h"
#include "core/net/transport_exception.h"
#include "features/gazebos/data/gazebos_api_exception.h"
#include "features/gazebos/data/gazebos_api_replies.h"

namespace quillora {

namespace {

using namespace gazebo_replies;

// What kind of database failure a raw server text describes; the text itself is never kept.
QString failureShape(const QString &serverMessage)
{
    // The needles are fragments of PostgreSQL's English error texts, tried in order until one
    // matches: "duplicate key value violates unique constraint" gives unique_violation. Only these
    // fixed labels leave the function, so names and values inside the text do not reach the
    // exception.
    static const std::pair<const char *, const char *> kShapes[] = {
        {"duplicate key value", "unique_violation"},
        {"violates check constraint", "check_violation"},
        {"violates foreign key constraint", "foreign_key_violation"},
        {"violates not-null constraint", "not_null_violation"},
    };
    for (const auto &[needle, shape] : kShapes) {
        if (serverMessage.contains(QLatin1String(needle)))
            return QString::fromLatin1(shape);
    }
    return QStringLiteral("unrecognised");
}

// A JSON value in text form: strings as they are, anything else as compact JSON.
QString textForm(const Json &value)
{
    if (value.is_string())
        return toQString(value.get_ref<const std::string &>());
    return QString::fromUtf8(writeCompactBytes(value));
}

// Retry-After as whole seconds; none for the date form or anything else.
std::optional<qint64> retryAfterOf(const HttpResponse &response)
{
    const auto header = response.headers.value("Retry-After");
    if (!header)
        return std::nullopt;
    const QByteArray value = header->trimmed();
    if (value.isEmpty())
        return std::nullopt;
    for (const char c : value) {
        // Digits are checked by hand because toLongLong would also take a sign: "120" passes,
        // while "-5" and a date stop at their first character.
        if (c < '0' || c > '9')
            return std::nullopt;
    }
    bool ok = false;
    // A run of digits too long for 64 bits leaves ok false and counts as no header.
    const qint64 seconds = value.toLongLong(&ok);
    return ok ? std::optional<qint64>(seconds) : std::nullopt;
}

// Tells two reply shapes apart. An object under "error" supplies code and message, a null or
// absent member leaving the default; otherwise a top-level "message" text adds only its failure
// shape to the details. A 409 with a duplicate-key text thus yields the details "HTTP 409
// unique_violation", no code and the general message.
GazebosApiException statusFailure(const HttpResponse &response, const Json &reply)
{
    std::optional<QString> code;
    QString message = gazebo_texts::kRequestFailed;
    QString details = QStringLiteral("HTTP %1").arg(response.status);
    const Json *error = findMember(reply, "error");
    if (error && error->is_object()) {
        if (const Json *value = findMember(*error, "code"); value && !value->is_null())
            code = textForm(*value);
        if (const Json *value = findMember(*error, "message"); value && !value->is_null())
            message = textForm(*value);
    } else if (const Json *raw = findMember(reply, "message");
               raw && raw->is_string() && !raw->get_ref<const std::string &>().empty()) {
        details += QLatin1Char(' ') + failureShape(textForm(*raw));
    }
    return GazebosApiException(message, code, details, retryAfterOf(response));
}

Json withCommandId(const QString &commandId)
{
    Json body = Json::object();
    body["commandId"] = toStd(commandId);
    return body;
}

} // namespace

// The check has to come before the encoding, as percent-encoding leaves dots as they are and a
// ".." segment could then lead to another endpoint once the URL is resolved. The endpoint
// coroutines call this while filling the Call, so the exception reaches whoever awaits them.
QString gazeboPath(QStringView pattern, std::initializer_list<QString> identifiers)
{
    for (const QString &identifier : identifiers) {
        if (!isUsablePathSegment(identifier))
            throw GazebosApiException(gazebo_texts::kRequestFailed, std::nullopt,
                                      QStringLiteral("unusable identifier in the request path"));
    }
    return apiPath(pattern, identifiers);
}

HttpGazebosApi::HttpGazebosApi(QUrl baseUrl, HttpClient &client, Clock &clock)
    : m_baseUrl(std::move(baseUrl)), m_client(client), m_clock(clock)
{
}

// The Call is taken by value so that it lives in the coroutine frame across the suspension. The
// outcomes are tested in a fixed order: transport failure, 401, accepted 204, unreadable body,
// then the status.
QCoro::Task<Json> HttpGazebosApi::request(Call call)
{
    HttpRequest request;
    request.method = call.method;
    request.url = apiUrl(m_baseUrl, call.path, call.query);
    request.headers = apiHeaders(ApiHeaderOptions{.bearerToken = call.token,
                                                  .acceptJson = true,
                                                  .jsonBody = JsonContentType::Plain});
    // A GET goes out without a body even if the Call has one; other methods send at least an empty
    // object.
    if (call.method != "GET")
        request.body = writeCompactBytes(call.body.value_or(Json::object()));

    HttpResponse response;
    try {
        response = co_await sendRequest(m_client, std::move(request), m_clock);
    } catch (const TransportException &failure) {
        throw GazebosApiException(gazebo_texts::kUnreachable, std::nullopt, failure.message(),
                                  std::nullopt, failure.kind());
    }
    // Tested before the body is looked at, so a 401 with an empty or non-JSON body still ends as
    // an invalid session.
    if (response.status == 401)
        throw GazebosSessionInvalidException();
    // A 204 has no body and would fail the empty check below; only a Call that sets
    // acceptNoContent gets past it.
    if (response.status == 204 && call.acceptNoContent)
        co_return Json::object();
    // The body is decoded before the status is judged: a 502 with an HTML page raises the
    // incomplete-reply exception and does not reach statusFailure().
    Json reply;
    try {
        // An empty body is no JSON at all, whatever the status.
        if (response.body.isEmpty())
            throw FormatException("empty reply");
        reply = decodeJsonObject(response.body);
    } catch (const FormatException &) {
        throw GazebosApiException(gazebo_texts::kIncompleteReply);
    }
    if (response.isSuccess())
        co_return reply;
    throw statusFailure(response, reply);
}

QCoro::Task<QList<Gazebo>> HttpGazebosApi::list(QString token)
{
    Call call{.path = QStringLiteral("/v1/gazebos"), .token = token};
    const Json reply = co_await request(std::move(call));
    co_return readList(reply);
}

QCoro::Task<GazeboSyncPage> HttpGazebosApi::sync(std::optional<QString> cursor, QString token)
{
    Call call{.path = QStringLiteral("/v1/gazebos/sync"), .token = token};
    if (cursor)
        call.query.append({QStringLiteral("cursor"), *cursor});
    call.query.append({QStringLiteral("limit"), QStringLiteral("100")});
    const Json reply = co_await request(std::move(call));
    co_return readSyncPage(reply);
}

QCoro::Task<GazeboPresenceSnapshot> HttpGazebosApi::presence(QString token)
{
    Call call{.path = QStringLiteral("/v1/gazebos/presence"), .token = token};
    const Json reply = co_await request(std::move(call));
    co_return readPresence(reply);
}

QCoro::Task<GazeboTicket> HttpGazebosApi::ticket(QString gazeboId, QString token)
{
    // The double braces build an object, since the JSON library reads a list of pairs that begin
    // with a string as members. Consent is sent as true on any call of this method.
    Call call{.method = "POST",
              .path = gazeboPath(u"/v1/gazebos/{}/ticket", {gazeboId}),
              .token = token,
              .body = Json{{"recordingConsent", true}}};
    const Json reply = co_await request(std::move(call));
    co_return readTicket(reply);
}

QCoro::Task<GazeboTicket> HttpGazebosApi::invitationTicket(QString commandId,
                                                           QString invitationId, QString token)
{
    Json body = withCommandId(commandId);
    body["recordingConsent"] = true;
    Call call{.method = "POST",
              .path = gazeboPath(u"/v1/gazebo-invitations/{}/ticket", {invitationId}),
              .token = token,
              .body = std::move(body)};
    const Json reply = co_await request(std::move(call));
    co_return readTicket(reply);
}

QCoro::Task<> HttpGazebosApi::leave(QString gazeboId, QString token)
{
    Call call{.method = "POST",
              .path = gazeboPath(u"/v1/gazebos/{}/leave", {gazeboId}),
              .token = token,
              .body = Json::object(),
              .acceptNoContent = true};
    // The reply object is dropped: a 204 and a 2xx with any JSON object both count as done.
    co_await request(std::move(call));
}

QCoro::Task<GazeboInvitationCreated> HttpGazebosApi::createInvitation(QString commandId,
                                                                      QString gazeboId,
                                                                      QString recipientId,
                                                                      QString token)
{
    Json body = withCommandId(commandId);
    body["recipientId"] = toStd(recipientId);
    body["presentation"] = "message";
    Call call{.method = "POST",
              .path = gazeboPath(u"/v1/gazebos/{}/invitations", {gazeboId}),
              .token = token,
              .body = std::move(body)};
    const Json reply = co_await request(std::move(call));
    co_return readInvitationCreated(reply);
}

QCoro::Task<GazeboActiveRecordingState> HttpGazebosApi::activeRecording(QString gazeboId,
                                                                        QString token)
{
    // Same path as recordingSessions() but without query parameters, and the reply goes to a
    // different reader.
    Call call{.path = gazeboPath(u"/v1/gazebos/{}/recording-sessions", {gazeboId}), .token = token};
    const Json reply = co_await request(std::move(call));
    co_return readActiveRecording(reply);
}

QCoro::Task<GazeboRecordingSessionPage>
HttpGazebosApi::recordingSessions(std::optional<QString> cursor, QString gazeboId, QString token)
{
    Call call{.path = gazeboPath(u"/v1/gazebos/{}/recording-sessions", {gazeboId}),
              .token = token};
    call.query.append({QStringLiteral("limit"), QStringLiteral("50")});
    if (cursor)
        call.query.append({QStringLiteral("cursor"), *cursor});
    const Json reply = co_await request(std::move(call));
    co_return readRecordingSessions(reply);
}

QCoro::Task<std::optional<Json>> HttpGazebosApi::recordingSummary(QString gazeboId,
                                                                  QString sessionId, QString token)
{
    Call call{.path = gazeboPath(u"/v1/gazebos/{}/recording-sessions/{}/summary", {gazeboId, sessionId}),
              .token = token};
    const Json reply = co_await request(std::move(call));
    // The requested identifier goes to the reader as well, so that a summary of another session is
    // refused.
    co_return readRecordingSummary(reply, sessionId);
}

QCoro::Task<GazeboRecordingExperience>
HttpGazebosApi::recordingExperience(QString gazeboId, QString sessionId, QString token)
{
    Call call{.path = gazeboPath(u"/v1/gazebos/{}/recording-sessions/{}/transcript",
              {gazeboId, sessionId}),
              .token = token};
    const Json reply = co_await request(std::move(call));
    co_return readRecordingExperience(reply);
}

QCoro::Task<QUrl> HttpGazebosApi::recordingReplayUrl(QString gazeboId, QString sessionId,
                                                     QString token)
{
    Call call{.path = gazeboPath(u"/v1/gazebos/{}/recording-sessions/{}/replay/playback",
              {gazeboId, sessionId}),
              .token = token};
    const Json reply = co_await request(std::move(call));
    // The clock is read after the reply has arrived. With a request sent at 12:00:00 and answered
    // at 12:00:05, an address expiring at 12:00:03 is refused, which a time taken at the start
    // would let through.
    co_return readReplayUrl(reply, m_clock.now());
}

QCoro::Task<Gazebo> HttpGazebosApi::command(QByteArray method, QString path, Json body,
                                            QString token)
{
    // The path is used as it stands, so a caller that puts an identifier in it must have run it
    // through gazeboPath() first.
    Call call{.method = method, .path = path, .token = token, .body = std::move(body)};
    const Json reply = co_await request(std::move(call));
    co_return readCommandGazebo(reply);
}

QCoro::Task<Gazebo> HttpGazebosApi::create(Json body, QString token)
{
    co_return co_await command("POST", QStringLiteral("/v1/gazebos"), std::move(body), token);
}

QCoro::Task<Gazebo> HttpGazebosApi::update(QString gazeboId, Json body, QString token)
{
    const QString path = gazeboPath(u"/v1/gazebos/{}", {gazeboId});
    co_return co_await command("PATCH", path, std::move(body), token);
}

QCoro::Task<Gazebo> HttpGazebosApi::updateManagedGroup(QString chatId, Json body, QString token)
{
    // Addressed by the chat, not by the gazebo; the gazebo's own identifier comes back in the
    // reply.
    const QString path = gazeboPath(u"/v1/chats/{}/gazebo", {chatId});
    co_return co_await command("PUT", path, std::move(body), token);
}

QCoro::Task<> HttpGazebosApi::deleteGazebo(QString commandId, QString gazeboId, QString token)
{
    Call call{.method = "DELETE",
              .path = gazeboPath(u"/v1/gazebos/{}", {gazeboId}),
              .token = token,
              .body = withCommandId(commandId),
              .acceptNoContent = true};
    co_await request(std::move(call));
}

QCoro::Task<> HttpGazebosApi::prewarm()
{
    // Only an answered prewarm starts the window: after one at 12:00:00 a call at 12:00:29 returns
    // at once, and one at 12:00:30 sends again.
    if (m_lastPrewarmAt && m_clock.now() - *m_lastPrewarmAt < kPrewarmWindow)
        co_return;
    // A task still running is joined, not doubled; one that has finished or was never started is
    // replaced.
    if (!m_prewarm.isValid() || m_prewarm.isCompleted())
        m_prewarm = SharedTask<>(runPrewarm());
    // A later call may put a new task into m_prewarm before this coroutine resumes, so it waits on
    // a handle of its own.
    const SharedTask<> running = m_prewarm;
    co_await running;
}

// A transport failure ends here: the caller sees a normal return, and as the time is not set, the
// next call tries again at once instead of waiting out the window.
QCoro::Task<> HttpGazebosApi::runPrewarm()
{
    HttpRequest request;
    request.url = apiUrl(m_baseUrl, QStringLiteral("/live"));
    request.headers = HttpHeaders{{"Accept", "application/json"}};
    try {
        // Any answer, whatever its status, means the connection is warm.
        co_await sendRequest(m_client, std::move(request), m_clock, kPrewarmTimeout);
        m_lastPrewarmAt = m_clock.now();
    } catch (const TransportException &) {
    }
}

} // namespace quillora
