/*
 * Creates, deletes and restores workspaces with one JSON request each, and turns the HTTP status
 * into either a result or an exception with a user text and, where there is one, a code. Every
 * call goes through send, which only builds and sends the request; judging the status is left to
 * create and lifecycle. Deleting and restoring differ just in method, path and fallback text, so
 * both share lifecycle. The two judges treat an unreadable success differently: create accepts it,
 * lifecycle throws.
 */
#include "features/workspace/data/http_workspaces_api.h"

#include "core/net/api_conventions.h"
#include "core/net/send_request.h"
#include "core/net/transport_exception.h"

namespace quillora {

namespace {

const QString kWorkspacesPath = QStringLiteral("/v1/workspaces");
const QString kNoConnection = QStringLiteral("Нет связи с сервером");
const QString kSessionExpired = QStringLiteral("Сессия истекла. Войдите снова.");
const QString kInvalidSession = QStringLiteral("invalid_session");

// The reply as a JSON object, or none when it is not one.
std::optional<Json> replyObject(const HttpResponse &response)
{
    // Only the format failure is turned into none, which leaves each caller to decide whether an
    // unreadable body matters.
    try {
        return decodeJsonObject(response.body);
    } catch (const FormatException &) {
        return std::nullopt;
    }
}

} // namespace

// The client and the clock are held by reference, so both must outlive this object.
HttpWorkspacesApi::HttpWorkspacesApi(QUrl baseUrl, HttpClient &client, Clock &clock)
    : m_baseUrl(std::move(baseUrl)), m_client(client), m_clock(clock)
{
}

QCoro::Task<HttpResponse> HttpWorkspacesApi::send(QByteArray method, QString path, Json body,
                                                  QString token)
{
    HttpRequest request;
    request.method = std::move(method);
    request.url = apiUrl(m_baseUrl, path);
    // The content type comes before Accept on these calls.
    request.headers = apiHeaders();
    addBearer(request.headers, token);
    addJsonContentType(request.headers);
    addAcceptJson(request.headers);
    request.body = writeCompactBytes(body);
    co_return co_await sendRequest(m_client, std::move(request), m_clock);
}

QCoro::Task<std::optional<CreatedWorkspace>> HttpWorkspacesApi::create(QString commandId,
                                                                       QString name, QString token)
{
    // Declared outside the try so that the status is judged after it; only a failure of the
    // exchange itself gets the no-connection text.
    HttpResponse response;
    try {
        Json body = Json::object();
        body["commandId"] = toStd(commandId);
        body["name"] = toStd(name);
        response = co_await send("POST", kWorkspacesPath, std::move(body), token);
    } catch (const TransportException &error) {
        throw WorkspaceCreateException(kNoConnection, std::nullopt,
                                       kWorkspacesPath + QStringLiteral(": ") + error.message());
    }
    switch (response.status) {
    case 200:
    case 201: {
        // A reply in another shape is not a failure: the workspace exists, its id is unknown.
        const auto reply = replyObject(response);
        co_return reply ? CreatedWorkspace::tryFrom(*reply) : std::nullopt;
    }
    // The code is fixed here whatever the body says, so callers can recognise an expired session
    // by "invalid_session" alone.
    case 401:
        throw WorkspaceCreateException(kSessionExpired, kInvalidSession);
    // Also a fixed code, unlike the 409 in lifecycle, where a code sent by the server takes
    // precedence.
    case 409:
        throw WorkspaceCreateException(QStringLiteral("Попробуйте ещё раз."),
                                       QStringLiteral("command_conflict"));
    case 400:
        throw WorkspaceCreateException(QStringLiteral("Проверьте название."));
    // Other 2xx statuses land here too: a 204 is reported as a failure with the detail
    // "/v1/workspaces answered HTTP 204".
    default:
        throw WorkspaceCreateException(
            QStringLiteral("Не удалось создать пространство"), errorCodeOf(response.body),
            kWorkspacesPath + QStringLiteral(" answered HTTP ") + QString::number(response.status));
    }
}

QCoro::Task<WorkspaceLifecycle> HttpWorkspacesApi::deleteWorkspace(QString commandId,
                                                                   QString token,
                                                                   QString workspaceId)
{
    // Not a coroutine: it returns the task of lifecycle directly, and the arguments are moved into
    // that coroutine's own by-value parameters, where they stay alive across its suspension.
    return lifecycle("DELETE", QStringLiteral("/v1/workspaces/{}"), std::move(commandId),
                     std::move(token), std::move(workspaceId),
                     QStringLiteral("Не удалось удалить пространство"));
}

QCoro::Task<WorkspaceLifecycle> HttpWorkspacesApi::restore(QString commandId, QString token,
                                                           QString workspaceId)
{
    return lifecycle("POST", QStringLiteral("/v1/workspaces/{}/restore"), std::move(commandId),
                     std::move(token), std::move(workspaceId),
                     QStringLiteral("Не удалось восстановить пространство"));
}

// Runs in three stages, each with its own failure: filling in the path, the exchange, and judging
// the status. The parameters are taken by value because they are still needed after the co_await,
// when a caller's references could be gone.
QCoro::Task<WorkspaceLifecycle> HttpWorkspacesApi::lifecycle(QByteArray method, QString pattern,
                                                             QString commandId, QString token,
                                                             QString workspaceId,
                                                             QString fallbackText)
{
    QString path;
    try {
        path = apiPath(pattern, {workspaceId});
    } catch (const InvalidPathSegmentException &error) {
        // There is no usable path yet, so the detail shows the pattern with a named placeholder,
        // such as "/v1/workspaces/{workspaceId}/restore". The pattern is copied first because
        // replace changes the string in place.
        throw WorkspaceLifecycleException(
            fallbackText, std::nullopt,
            QString(pattern).replace(QStringLiteral("{}"), QStringLiteral("{workspaceId}"))
                + QStringLiteral(": ") + QString::fromUtf8(error.what()));
    }

    HttpResponse response;
    try {
        Json body = Json::object();
        body["commandId"] = toStd(commandId);
        // The path is copied, not moved, because the failure details below still name it.
        response = co_await send(method, path, std::move(body), token);
    } catch (const TransportException &error) {
        throw WorkspaceLifecycleException(kNoConnection, std::nullopt,
                                          path + QStringLiteral(": ") + error.message());
    }

    // Read once before the switch for the refusals that pass on the server's code. Where the
    // server sent none, 403, 404 and 409 put in their own, so a 403 without a code carries
    // "forbidden".
    const std::optional<QString> code = errorCodeOf(response.body);
    switch (response.status) {
    case 200:
    case 202: {
        const auto reply = replyObject(response);
        // Two cases end up as none here: a body that is not a JSON object, and an object that
        // tryFrom cannot read. Both throw although the status was a success, since the caller
        // needs the lifecycle data and there is nothing to return in its place.
        if (auto acknowledged = reply ? WorkspaceLifecycle::tryFrom(*reply) : std::nullopt)
            co_return std::move(*acknowledged);
        throw WorkspaceLifecycleException(
            fallbackText, std::nullopt,
            path + QStringLiteral(" answered ") + QString::number(response.status)
                + QStringLiteral(" in a shape we do not read"));
    }
    // The server's code is ignored here, so an expired session looks the same as it does from
    // create.
    case 401:
        throw WorkspaceLifecycleException(kSessionExpired, kInvalidSession);
    case 403:
        throw WorkspaceLifecycleException(QStringLiteral("Недостаточно прав"),
                                          code.value_or(QStringLiteral("forbidden")));
    case 404:
        throw WorkspaceLifecycleException(QStringLiteral("Пространство уже удалено безвозвратно"),
                                          code.value_or(QStringLiteral("not_found")));
    case 409:
        throw WorkspaceLifecycleException(
            QStringLiteral("Пространство изменилось. Обновите и попробуйте снова."),
            code.value_or(QStringLiteral("conflict")));
    // The code is passed on as it is and may be none; the detail then still tells the status.
    default:
        throw WorkspaceLifecycleException(
            fallbackText, code,
            path + QStringLiteral(" answered HTTP ") + QString::number(response.status));
    }
}

} // namespace quillora
