/*
 * Lists workspace users page by page and looks up one user by id. Both calls pass through get(),
 * which adds the headers and turns a transport failure into a UsersApiException; then
 * checkFailure() must see the status before readReply() parses the body, because readReply() does
 * not look at the status itself. The caller supplies the text shown for a failed status, while the
 * technical detail is put together here.
 */
#include "features/users/data/http_users_api.h"

#include "core/net/send_request.h"
#include "core/net/transport_exception.h"

namespace quillora {

namespace {

const QString kUsersPath = QStringLiteral("/v1/users");
const QString kIncompleteReply = QStringLiteral("Сервер вернул неполный ответ");

// A 200 reply read by `read`; any format failure (not UTF-8, not JSON, not an object, a record
// without what it needs or with a member of the wrong type) is the server's incomplete reply.
template<typename Read>
auto readReply(const HttpResponse &response, const QString &path, Read read)
{
    // The return type follows from `read`, so the same function serves a page and a single user.
    try {
        return typeErrorsAsFormat([&] { return read(decodeReplyObject(response.body)); });
    } catch (const FormatException &error) {
        // Both values go in with one arg() call. A path may hold percent escapes such as "%20"
        // from an encoded id, and a second, chained arg() could take them for placeholders.
        throw UsersApiException(kIncompleteReply, QStringLiteral("malformed %1 response: %2")
                                                      .arg(path, error.message()));
    }
}

void checkFailure(const HttpResponse &response, const QString &path, const QString &text)
{
    // Tested before the general case, otherwise an expired session would look like an ordinary
    // loading failure.
    if (response.status == 401)
        throw UsersSessionInvalidException();
    if (response.status != 200)
        throw UsersApiException(
            text, httpFailureDetail(path, response.status, errorCodeOf(response.body)));
}

} // namespace

HttpUsersApi::HttpUsersApi(QUrl baseUrl, HttpClient &client, Clock &clock)
    : m_baseUrl(std::move(baseUrl)), m_client(client), m_clock(clock)
{
}

QCoro::Task<HttpResponse> HttpUsersApi::get(QString path, QueryItems query, QString token)
{
    HttpRequest request;
    request.url = apiUrl(m_baseUrl, path, query);
    request.headers = apiHeaders(ApiHeaderOptions{.bearerToken = token, .acceptJson = true});
    // The await stays inside the try block, since a transport failure surfaces when the task is
    // awaited, not when it is created.
    try {
        co_return co_await sendRequest(m_client, std::move(request), m_clock);
    } catch (const TransportException &error) {
        throw UsersApiException(QStringLiteral("Нет соединения"), error.toString());
    }
}

QCoro::Task<WorkspaceUserPage> HttpUsersApi::list(QString token, std::optional<QString> query,
                                                  std::optional<QString> cursor)
{
    QueryItems items{{QStringLiteral("limit"), QString::number(kUsersPageLimit)}};
    // Presence decides, not content: a query that is present but empty is still sent as "q=". The
    // cursor is treated the same way.
    if (query)
        items.append({QStringLiteral("q"), *query});
    if (cursor)
        items.append({QStringLiteral("cursor"), *cursor});
    const HttpResponse response = co_await get(kUsersPath, items, token);
    checkFailure(response, kUsersPath, QStringLiteral("Не удалось загрузить коллег"));
    co_return readReply(response, kUsersPath,
                        [](const Json &body) { return WorkspaceUserPage::fromJson(body); });
}

QCoro::Task<std::optional<WorkspaceUser>> HttpUsersApi::byId(QString token, QString id)
{
    static const QString kText = QStringLiteral("Не удалось открыть профиль");
    QString path;
    // The id is turned into a path segment before any request exists, so an id that cannot be one
    // fails without network traffic. The detail then shows the "{id}" pattern instead of the
    // refused value.
    try {
        path = apiPath(u"/v1/users/{}", {id});
    } catch (const InvalidPathSegmentException &error) {
        throw UsersApiException(kText, QStringLiteral("/v1/users/{id}: %1")
                                           .arg(QString::fromUtf8(error.what())));
    }
    const HttpResponse response = co_await get(path, {}, token);
    // Must come before checkFailure(), which would throw for a 404. An unknown person is a normal
    // answer here, given as none.
    if (response.status == 404)
        co_return std::nullopt;
    checkFailure(response, path, kText);
    co_return readReply(response, path,
                        [](const Json &body) { return WorkspaceUser::fromJson(body); });
}

} // namespace quillora
