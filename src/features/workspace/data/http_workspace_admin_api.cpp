/*
 * Lists workspace members and changes one member's role or status over HTTP, turning failures into
 * typed exceptions. list() and command() take the same path: build the request, send it through
 * exchange(), read the error code, let checkSession() test for a lost session, hand other refusals
 * to refuse(), and read a 200 with readReply(). setRole() and setStatus() only screen the value
 * and choose the fallback text before calling command(). The session test comes first, so a 401
 * never ends up as an ordinary refusal.
 */
#include "features/workspace/data/http_workspace_admin_api.h"

#include "core/net/api_conventions.h"
#include "core/net/send_request.h"
#include "core/net/transport_exception.h"
#include "core/util/trim_unicode.h"

namespace quillora {

namespace {

const QString kMembersPath = QStringLiteral("/v1/workspace/members");
const QString kIncompleteReply = QStringLiteral("Сервер вернул неполный ответ");

// The first `limit` UTF-16 code units, one fewer when the cut would split a surrogate pair.
QString cutToCodeUnits(const QString &text, qsizetype limit)
{
    if (text.size() <= limit)
        return text;
    // `limit` must be at least 1, since the unit before the cut is looked at. With limit 3, "ab"
    // plus an emoji is 4 units; unit 2 is a high surrogate, so the cut moves back to 2 and "ab" is
    // left.
    qsizetype end = limit;
    if (text.at(end - 1).isHighSurrogate())
        --end;
    return text.left(end);
}

// 401 and a revoked workspace access, whatever else the reply says.
void checkSession(const HttpResponse &response, const std::optional<QString> &code)
{
    if (response.status == 401)
        throw WorkspaceSessionInvalidException();
    // A 403 with another code or none passes on to refuse(), as it concerns the action and not the
    // access.
    if (response.status == 403 && code == u"workspace_access_revoked")
        throw WorkspaceAccessRevokedException();
}

// A known code gets its own text, an unknown or absent one the caller's fallback; the code itself
// goes into the exception either way. Being noreturn, it lets callers go straight on to the
// success path.
[[noreturn]] void refuse(const HttpResponse &response, const std::optional<QString> &code,
                         const QString &label, const QString &fallbackText)
{
    std::optional<QString> message;
    if (code)
        message = HttpWorkspaceAdminApi::messageFor(*code);
    throw WorkspaceAdminException(message.value_or(fallbackText), code,
                                  httpFailureDetail(label, response.status, code));
}

// A 200 reply read by `read`; a body that is no JSON object or a record that is malformed is
// the server's incomplete reply, "<what>: <reason>" as detail.
template<typename Read>
auto readReply(const HttpResponse &response, const QString &what, Read read)
{
    // Decoding and `read` both run inside the try, so a FormatException from either ends as the
    // same incomplete-reply failure. It carries no code, because the server reported none.
    try {
        return typeErrorsAsFormat([&] { return read(decodeJsonObject(response.body)); });
    } catch (const FormatException &error) {
        throw WorkspaceAdminException(kIncompleteReply, std::nullopt,
                                      what + QStringLiteral(": ") + error.message());
    }
}

// The member of a version conflict's error object, when it is readable.
std::optional<WorkspaceMember> conflictMemberOf(const QByteArray &body)
{
    // The conflict has to be reported even when its body cannot be read, so a parsing failure here
    // gives no member instead of replacing the conflict with another exception.
    try {
        const Json reply = decodeJsonObject(body);
        const Json *error = lenientObject(reply, "error");
        const Json *member = error ? lenientObject(*error, "currentMember") : nullptr;
        return member ? WorkspaceMember::tryFrom(*member) : std::nullopt;
    } catch (const std::runtime_error &) {
        return std::nullopt;
    }
}

} // namespace

HttpWorkspaceAdminApi::HttpWorkspaceAdminApi(QUrl baseUrl, HttpClient &client, Clock &clock)
    : m_baseUrl(std::move(baseUrl)), m_client(client), m_clock(clock)
{
}

std::optional<QString> HttpWorkspaceAdminApi::messageFor(const QString &code)
{
    // Built once, on the first call. A code that is not listed gives nullopt, which makes refuse()
    // use the text of the failed action.
    static const QHash<QString, QString> texts = {
        {QStringLiteral("workspace_action_forbidden"),
         QStringLiteral("У вас нет прав на это действие")},
        {QStringLiteral("workspace_member_not_found"),
         QStringLiteral("Этот участник больше недоступен")},
        {QStringLiteral("workspace_self_change_forbidden"), QStringLiteral("Себя изменить нельзя")},
        {QStringLiteral("workspace_owner_protected"),
         QStringLiteral("Владельца рабочего пространства нельзя изменить")},
        {QStringLiteral("workspace_member_inactive"),
         QStringLiteral("Сначала верните участнику доступ")},
        {QStringLiteral("workspace_role_unchanged"), QStringLiteral("Эта роль уже назначена")},
        {QStringLiteral("workspace_status_unchanged"), QStringLiteral("Статус уже такой")},
        {QStringLiteral("command_id_conflict"), QStringLiteral("Повторите попытку")},
        {QStringLiteral("invalid_cursor"), QStringLiteral("Список устарел, обновите его")},
    };
    if (const auto found = texts.constFind(code); found != texts.cend())
        return *found;
    return std::nullopt;
}

namespace {

// The request is taken by value so that it lives in the coroutine across the suspension; `client`
// and `clock` are references and must stay alive until the exchange ends.
QCoro::Task<HttpResponse> exchange(HttpClient &client, Clock &clock, HttpRequest request)
{
    try {
        // The await has to stay inside the try: a transport failure surfaces when the task is
        // awaited, so returning the task unawaited would bypass the catch.
        co_return co_await sendRequest(client, std::move(request), clock);
    } catch (const TransportException &error) {
        throw WorkspaceAdminException(QStringLiteral("Нет соединения"), std::nullopt,
                                      error.message());
    }
}

} // namespace

QCoro::Task<WorkspaceMemberPage> HttpWorkspaceAdminApi::list(WorkspaceMemberFilter filter,
                                                             QString query, QString token,
                                                             std::optional<QString> cursor)
{
    QueryItems items{{QStringLiteral("status"), toName(filter)},
                     {QStringLiteral("limit"), QString::number(kWorkspaceMembersPageLimit)}};
    // Trimming comes before cutting, so surrounding spaces do not use up the limit. A blank query
    // sends no "q" at all.
    if (const QString trimmed = trimUnicode(query); !trimmed.isEmpty())
        items.append({QStringLiteral("q"), cutToCodeUnits(trimmed, kWorkspaceMembersQueryLimit)});
    // The first page is asked for without a cursor; a later one passes the cursor on unchanged.
    if (cursor)
        items.append({QStringLiteral("cursor"), *cursor});

    HttpRequest request;
    request.url = apiUrl(m_baseUrl, kMembersPath, items);
    request.headers = apiHeaders(ApiHeaderOptions{.bearerToken = token, .acceptJson = true});
    const HttpResponse response = co_await exchange(m_client, m_clock, std::move(request));

    // The code is read before the status is judged, because checkSession() needs both and refuse()
    // reports it.
    const std::optional<QString> code = errorCodeOf(response.body);
    checkSession(response, code);
    if (response.status != 200)
        refuse(response, code, QStringLiteral("GET ") + kMembersPath,
               QStringLiteral("Не удалось загрузить участников"));
    co_return readReply(response, QStringLiteral("malformed member page"),
                        [](const Json &body) { return WorkspaceMemberPage::fromJson(body); });
}

QCoro::Task<WorkspaceMember> HttpWorkspaceAdminApi::setRole(QString commandId,
                                                            qint64 expectedVersion,
                                                            QString memberId, WorkspaceRole role,
                                                            QString token)
{
    // Only admin and member can be assigned; another role fails here without a request. As this is
    // a coroutine, the caller meets the exception on awaiting the task, not at the call.
    if (role != WorkspaceRole::admin && role != WorkspaceRole::member)
        throw WorkspaceAdminException(QStringLiteral("Эту роль нельзя назначить"),
                                      QStringLiteral("invalid_request"),
                                      QStringLiteral("role command refused locally for ")
                                          + toName(role));
    co_return co_await command(QStringLiteral("role"), toName(role), std::move(commandId),
                               expectedVersion, std::move(memberId), std::move(token),
                               QStringLiteral("Не удалось изменить роль"));
}

QCoro::Task<WorkspaceMember> HttpWorkspaceAdminApi::setStatus(QString commandId,
                                                              qint64 expectedVersion,
                                                              QString memberId,
                                                              WorkspaceMemberStatus status,
                                                              QString token)
{
    // `unknown` is no state a member can be put into, so it is refused before anything is sent.
    if (status == WorkspaceMemberStatus::unknown)
        throw WorkspaceAdminException(QStringLiteral("Этот статус нельзя назначить"),
                                      QStringLiteral("invalid_request"),
                                      QStringLiteral("status command refused locally for ")
                                          + toName(status));
    // The fallback names the direction of the change: inactive takes access away, and what remains
    // gives it back.
    const QString fallback = status == WorkspaceMemberStatus::inactive
                                 ? QStringLiteral("Не удалось отключить участника")
                                 : QStringLiteral("Не удалось вернуть доступ");
    co_return co_await command(QStringLiteral("status"), toName(status), std::move(commandId),
                               expectedVersion, std::move(memberId), std::move(token), fallback);
}

// `action` serves twice, as the last path segment and as the body key: "role" gives PUT
// /v1/workspace/members/<id>/role with the new value under "role".
QCoro::Task<WorkspaceMember> HttpWorkspaceAdminApi::command(QString action, QString wireValue,
                                                            QString commandId,
                                                            qint64 expectedVersion,
                                                            QString memberId, QString token,
                                                            QString fallbackText)
{
    QString path;
    // An id that cannot form a path segment is reported as an ordinary failure of the action, and
    // no request goes out. The detail shows the path template in place of the id.
    try {
        path = apiPath(u"/v1/workspace/members/{}/", {memberId}) + action;
    } catch (const InvalidPathSegmentException &error) {
        throw WorkspaceAdminException(fallbackText, std::nullopt,
                                      QStringLiteral("/v1/workspace/members/{memberId}/%1: %2")
                                          .arg(action, QString::fromUtf8(error.what())));
    }

    Json body = Json::object();
    body["commandId"] = toStd(commandId);
    // The version the caller's change is based on; a 409 with "membership_version_conflict" is the
    // answer handled below for a mismatch.
    body["expectedVersion"] = expectedVersion;
    body[toStd(action)] = toStd(wireValue);

    HttpRequest request;
    request.method = "PUT";
    request.url = apiUrl(m_baseUrl, path);
    request.headers = apiHeaders(ApiHeaderOptions{
        .bearerToken = token, .acceptJson = true, .jsonBody = JsonContentType::Plain});
    request.body = writeCompactBytes(body);
    const HttpResponse response = co_await exchange(m_client, m_clock, std::move(request));

    const std::optional<QString> code = errorCodeOf(response.body);
    checkSession(response, code);
    // Must stand before the general status test, or refuse() would turn the conflict into a plain
    // failure and the current member would be lost. A 409 with another code still goes to
    // refuse().
    if (response.status == 409 && code == u"membership_version_conflict")
        throw WorkspaceMemberConflictException(conflictMemberOf(response.body));
    if (response.status != 200)
        refuse(response, code, path, fallbackText);
    co_return readReply(response, QStringLiteral("malformed member response"),
                        [](const Json &reply) {
                            // A 200 without a member object does not count as success: the
                            // FormatException is caught in readReply() and becomes the
                            // incomplete-reply failure.
                            const Json *member = lenientObject(reply, "member");
                            if (!member)
                                throw FormatException("command response without a member");
                            return WorkspaceMember::fromJson(*member);
                        });
}

} // namespace quillora
