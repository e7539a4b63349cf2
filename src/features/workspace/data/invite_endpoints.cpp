/*
 * Builds, sends and judges the requests of the invite clients, and supplies the helpers that fill
 * their bodies and read their replies. A call to send passes the shared state to sendWith, which
 * judges the outcome in a fixed order: transport failure, 401, a code that concerns the link,
 * success, and last a refusal with its text. Each step assumes the earlier ones did not apply, so
 * moving one changes which exception a caller sees. Replies that decode but lack the expected
 * content fail later, in the readers, through parse or incompleteReply.
 */
#include "features/workspace/data/invite_endpoints.h"

#include "core/net/api_conventions.h"
#include "core/net/send_request.h"
#include "core/net/transport_exception.h"
#include "core/util/trim_unicode.h"

#include <chrono>

namespace quillora {

namespace {

const QString kIncompleteReply = QStringLiteral("Сервер вернул неполный ответ");

// The Retry-After header as whole seconds above 0; else 60 s for HTTP 429; else none.
std::optional<Duration> retryAfterOf(int status, const HttpHeaders &headers)
{
    // A usable header wins whatever the status: "120" gives 120 s on a 503 as well. "0", a
    // negative number or a date is not usable and falls through, giving 60 s on a 429 and none
    // otherwise.
    if (const auto header = headers.value("Retry-After")) {
        bool ok = false;
        const qint64 seconds = trimUnicode(QString::fromLatin1(*header)).toLongLong(&ok);
        if (ok && seconds > 0)
            return std::chrono::seconds(seconds);
    }
    if (status == 429)
        return std::chrono::seconds(60);
    return std::nullopt;
}

} // namespace

// The shared state owns the URL but only points to the client and the clock, so those two must
// outlive every request as well as this object.
InviteEndpoints::InviteEndpoints(QUrl baseUrl, HttpClient &client, Clock &clock,
                                 MessageFor messageFor, LinkCheck linkCheck)
    : m_state(std::make_shared<const State>(
          State{std::move(baseUrl), &client, &clock, messageFor, linkCheck}))
{
}

WorkspaceInvitesException InviteEndpoints::incompleteReply(const QString &detail)
{
    return WorkspaceInvitesException(kIncompleteReply, std::nullopt, std::nullopt, detail);
}

QString InviteEndpoints::endpointPath(const QString &fallbackText, QStringView pattern,
                                      std::initializer_list<QString> identifiers)
{
    try {
        return apiPath(pattern, identifiers);
    } catch (const InvalidPathSegmentException &error) {
        throw WorkspaceInvitesException(fallbackText, std::nullopt, std::nullopt,
                                        pattern.toString() + QStringLiteral(": ")
                                            + QString::fromUtf8(error.what()));
    }
}

std::vector<WorkspaceInvite> InviteEndpoints::readInvites(const Json &reply)
{
    const Json *items = findMember(reply, "invites");
    // An empty array passes and gives an empty list; only a missing member or one that is not an
    // array is an error.
    if (!items || !items->is_array())
        throw incompleteReply(QStringLiteral("invite list without invites"));
    return parse([&] {
        std::vector<WorkspaceInvite> invites;
        for (const Json &element : *items) {
            if (element.is_object())
                invites.push_back(WorkspaceInvite::fromJson(element));
        }
        return invites;
    });
}

WorkspaceInvite InviteEndpoints::readRevokedInvite(const Json &reply)
{
    const Json *invite = findMember(reply, "invite");
    if (!invite || !invite->is_object())
        throw incompleteReply(QStringLiteral("revoke without an invite"));
    // The pointer leads into the reply, which is fine because parse runs the reader at once and
    // the result is a separate value.
    return parse([&] { return WorkspaceInvite::fromJson(*invite); });
}

Json InviteEndpoints::commandBody(const QString &commandId)
{
    return Json{{"commandId", toStd(commandId)}};
}

void InviteEndpoints::addTrimmed(Json &body, const char *key, const std::optional<QString> &text)
{
    if (!text)
        return;
    const QString trimmed = trimUnicode(*text);
    if (!trimmed.isEmpty())
        body[key] = toStd(trimmed);
}

std::optional<QString> InviteEndpoints::sharedMessage(const QString &code,
                                                      const std::optional<Duration> &retryAfter)
{
    if (code == u"invite_command_conflict")
        return QStringLiteral("Повторите попытку");
    if (code == u"invite_rate_limited") {
        // The cast drops fractions, so a wait below one second counts as 0, as does no wait at
        // all, and both get the text without a number.
        const qint64 seconds =
            retryAfter ? std::chrono::duration_cast<std::chrono::seconds>(*retryAfter).count() : 0;
        if (seconds >= 1)
            return QStringLiteral("Слишком часто. Повторите через %1 с").arg(seconds);
        return QStringLiteral("Слишком часто. Повторите позже");
    }
    if (code == u"app_links_not_configured" || code == u"service_unavailable")
        return QStringLiteral("Сервис временно недоступен");
    return std::nullopt;
}

QCoro::Task<Json> InviteEndpoints::send(QString fallbackText, QByteArray method, QString path,
                                        std::optional<Json> payload,
                                        std::optional<QString> sessionToken,
                                        QueryItems query) const
{
    // Deliberately a plain function around a static coroutine: the state pointer is copied into
    // the coroutine's frame, which holds no "this". As a member coroutine it would read a dangling
    // m_state if the client were destroyed during the wait.
    return sendWith(m_state, std::move(fallbackText), std::move(method), std::move(path),
                    std::move(payload), std::move(sessionToken), std::move(query));
}

QCoro::Task<Json> InviteEndpoints::sendWith(std::shared_ptr<const State> state,
                                            QString fallbackText, QByteArray method, QString path,
                                            std::optional<Json> payload,
                                            std::optional<QString> sessionToken,
                                            QueryItems query)
{
    HttpRequest request;
    request.method = method == "GET" ? QByteArray("GET") : QByteArray("POST");
    request.url = apiUrl(state->baseUrl, path, query);
    request.headers = apiHeaders(ApiHeaderOptions{.acceptJson = true});
    if (sessionToken)
        addBearer(request.headers, *sessionToken);
    if (payload)
        addJsonContentType(request.headers);
    // The method set above decides, not the payload: a GET has no body even when a payload is
    // given, and a POST without one sends an empty object.
    if (request.method == "POST")
        request.body = writeCompactBytes(payload.value_or(Json::object()));

    HttpResponse response;
    try {
        response = co_await sendRequest(*state->client, std::move(request), *state->clock);
    } catch (const TransportException &error) {
        // Only the path is named; the query is a separate argument and is not added to the detail.
        throw WorkspaceInvitesException(QStringLiteral("Нет соединения"), std::nullopt,
                                        std::nullopt, path + QStringLiteral(": ")
                                                          + error.message());
    }
    // Checked before the code is read, so a 401 means an invalid session even if its body carries
    // a link code such as "invite_invalid".
    if (response.status == 401)
        throw InvitesSessionInvalidException();

    const std::optional<QString> code = errorCodeOf(response.body);
    // Runs before the success check, so a link code raises the client's exception under any status
    // but 401. Clients without link checks leave the pointer null.
    if (code && state->linkCheck)
        state->linkCheck(*code);
    if (response.isSuccess()) {
        try {
            co_return decodeJsonObject(response.body);
        } catch (const FormatException &error) {
            throw incompleteReply(path + QStringLiteral(": ") + error.message());
        }
    }

    const std::optional<Duration> retryAfter = retryAfterOf(response.status, response.headers);
    std::optional<QString> message;
    // The client's text comes first and can override a shared one. For a 429 with
    // "invite_rate_limited" and no Retry-After, the workspace client has no text, so sharedMessage
    // gets the 60 s default and names 60 seconds.
    if (code) {
        if (state->messageFor)
            message = state->messageFor(*code);
        if (!message)
            message = sharedMessage(*code, retryAfter);
    }
    // Without a code, or with one that neither lookup knows, the user sees the fallback text; the
    // exception still carries the code, if any, and the wait.
    throw WorkspaceInvitesException(message.value_or(fallbackText), code, retryAfter,
                                    httpFailureDetail(path, response.status, code));
}

} // namespace quillora
