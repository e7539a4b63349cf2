/*
 * Turns reading and changing the profile into HTTP exchanges and their replies into a
 * WorkspaceUser or an exception. read() and update() build a request with the bearer token and
 * hand it to send(), which runs the exchange, passes a status other than 200 to throwFailure() and
 * parses the body of a 200. Nothing is remembered between calls, but the client and the clock are
 * held by reference, so both must live as long as a request runs.
 */
#include "features/users/data/http_profile_api.h"

#include "core/net/api_conventions.h"
#include "core/net/send_request.h"
#include "core/net/transport_exception.h"

namespace quillora {

namespace {

const QString kProfilePath = QStringLiteral("/v1/profile");

bool isCode(const std::optional<QString> &code, QLatin1StringView wanted)
{
    return code && *code == wanted;
}

// The failure of a reply other than 200, in the order the statuses are checked.
[[noreturn]] void throwFailure(const QString &label, const HttpResponse &response)
{
    // Only the "code" of an "error" object counts; a body that is no JSON has none.
    const std::optional<QString> code = errorCodeOf(response.body);
    // A 401 is decided by the status alone, whatever code the body carries. For 409 and 404 the
    // code picks the exception.
    switch (response.status) {
    case 401: throw ProfileSessionInvalidException();
    case 409:
        if (isCode(code, QLatin1StringView("profile_unchanged")))
            throw ProfileUnchangedException();
        // This is also the result for a 409 without a readable code: errorCodeOf() gives none,
        // isCode() is false, and the conflict is assumed.
        throw ProfileVersionConflictException();
    case 404:
        if (isCode(code, QLatin1StringView("profile_avatar_unavailable")))
            throw ProfileAvatarUnavailableException();
        throw ProfileRejectedException(code, label + QStringLiteral(" answered 404"));
    case 400: throw ProfileRejectedException(code, label + QStringLiteral(" answered 400"));
    // Other success statuses land here too, since send() accepts 200 alone: a 204 fails with a
    // detail ending in "answered HTTP 204".
    default:
        throw ProfileException(QStringLiteral("Не получилось. Попробуйте ещё раз."), code,
                               label + QStringLiteral(" answered HTTP %1").arg(response.status));
    }
}

void addEdit(Json &body, const char *key, const ProfileEdit<QString> &edit)
{
    // The three states of an edit give three different bodies: unset leaves the key out,
    // set("Ann") writes "Ann", and set(nullopt) writes null, which asks for the field to be
    // cleared.
    if (!edit.isSet())
        return;
    body[key] = edit.value() ? Json(toStd(*edit.value())) : Json(nullptr);
}

} // namespace

HttpProfileApi::HttpProfileApi(QUrl baseUrl, HttpClient &client, Clock &clock)
    : m_baseUrl(std::move(baseUrl)), m_client(client), m_clock(clock)
{
}

// Label and request are taken by value because a coroutine keeps its own copy of such parameters.
// References to the callers' temporaries could dangle once the exchange suspends.
QCoro::Task<WorkspaceUser> HttpProfileApi::send(QString label, HttpRequest request)
{
    HttpResponse response;
    try {
        response = co_await sendRequest(m_client, std::move(request), m_clock,
                                        kProfileRequestTimeout);
    } catch (const TransportException &error) {
        throw ProfileException(QStringLiteral("Нет связи с сервером"), std::nullopt,
                               label + QStringLiteral(" did not reach the server: ")
                                   + error.message());
    }
    if (response.status != 200)
        throwFailure(label, response);
    // The parse runs inside typeErrorsAsFormat() so that a member of the wrong type ends in the
    // same handler as a body that cannot be decoded.
    try {
        co_return typeErrorsAsFormat([&] {
            return WorkspaceUser::fromJson(decodeReplyObject(response.body));
        });
    } catch (const FormatException &error) {
        QString message = error.message();
        if (message == u"response is not an object")
            message = QStringLiteral("profile response was not an object");
        // The two-argument arg() fills both places in one pass, so a "%1" that happens to stand in
        // the message is not replaced again.
        throw ProfileException(QStringLiteral("Не удалось прочитать ответ сервера"), std::nullopt,
                               QStringLiteral("malformed %1 response: %2").arg(label, message));
    }
}

QCoro::Task<WorkspaceUser> HttpProfileApi::read(QString token)
{
    HttpRequest request;
    request.url = apiUrl(m_baseUrl, kProfilePath);
    addBearer(request.headers, token);
    co_return co_await send(QStringLiteral("GET /v1/profile"), std::move(request));
}

QCoro::Task<WorkspaceUser> HttpProfileApi::update(QString token, qint64 expectedVersion,
                                                  std::optional<QString> firstName,
                                                  ProfileEdit<QString> lastName,
                                                  ProfileEdit<QString> jobTitle,
                                                  ProfileEdit<QString> about,
                                                  ProfileEdit<QString> avatarAttachmentId)
{
    Json body = Json::object();
    // The version is written unconditionally, and the size check below counts on that.
    body["expectedVersion"] = expectedVersion;
    if (firstName)
        body["firstName"] = toStd(*firstName);
    addEdit(body, "lastName", lastName);
    addEdit(body, "jobTitle", jobTitle);
    addEdit(body, "about", about);
    addEdit(body, "avatarAttachmentId", avatarAttachmentId);
    // A size of 1 means that expectedVersion stands alone, so the call fails before a request is
    // built. One cleared field is already a change: about = null gives size 2 and is sent.
    if (body.size() == 1) {
        throw ProfileException(QStringLiteral("Ничего не изменилось."),
                               QStringLiteral("profile_unchanged"),
                               QStringLiteral("update with no editable field"));
    }

    HttpRequest request;
    request.method = "PATCH";
    request.url = apiUrl(m_baseUrl, kProfilePath);
    addBearer(request.headers, token);
    addJsonContentType(request.headers);
    request.body = writeCompactBytes(body);
    co_return co_await send(QStringLiteral("PATCH /v1/profile"), std::move(request));
}

} // namespace quillora
