/*
 * Turns each workspace invite operation into one request through the inherited send, then reads
 * the JSON reply into a domain type. The constructor hands the base class two static functions:
 * send runs checkLink on a reply's error code first, and asks workspaceMessageFor for a text only
 * when the request was refused. Failures therefore leave these methods as exceptions, and a
 * returned value means the reply was read in full.
 */
#include "features/workspace/data/http_workspace_invites_api.h"

namespace quillora {

namespace {

const QString kInvitesPath = QStringLiteral("/v1/workspace/invites");

} // namespace

// Both callbacks are static because the base class stores plain function pointers, which lets a
// request use them without reaching back to this object.
HttpWorkspaceInvitesApi::HttpWorkspaceInvitesApi(QUrl baseUrl, HttpClient &client, Clock &clock)
    : InviteEndpoints(std::move(baseUrl), client, clock,
                      &HttpWorkspaceInvitesApi::workspaceMessageFor,
                      &HttpWorkspaceInvitesApi::checkLink)
{
}

// Returning none is not an error: send then tries sharedMessage and, failing that, the text of the
// call itself.
std::optional<QString> HttpWorkspaceInvitesApi::workspaceMessageFor(const QString &code)
{
    if (code == u"invite_forbidden")
        return QStringLiteral("У вас нет прав на приглашения");
    if (code == u"invalid_request")
        return QStringLiteral("Проверьте адрес и заметку");
    return std::nullopt;
}

// A plain return means the code says nothing about the link, so send goes on judging the reply;
// "invite_forbidden", for example, passes through here and gets its text from workspaceMessageFor.
void HttpWorkspaceInvitesApi::checkLink(const QString &code)
{
    if (code == u"invite_invalid" || code == u"invite_not_found")
        throw InviteInvalidException();
    if (code == u"invite_membership_disabled")
        throw InviteMembershipDisabledException();
}

// Gives callers that hold the interface the same texts that send gets through the function
// pointer.
std::optional<QString> HttpWorkspaceInvitesApi::messageFor(const QString &code) const
{
    return workspaceMessageFor(code);
}

bool HttpWorkspaceInvitesApi::announces(const SocketEvent &event) const
{
    return event.type() == u"workspace.invite.updated";
}

QCoro::Task<std::vector<WorkspaceInvite>> HttpWorkspaceInvitesApi::list(QString token)
{
    static const QString kText = QStringLiteral("Не удалось загрузить приглашения");
    const Json reply = co_await send(kText, "GET", kInvitesPath, std::nullopt, token);
    co_return readInvites(reply);
}

QCoro::Task<CreatedInvite> HttpWorkspaceInvitesApi::create(QString commandId,
                                                           std::optional<QString> email,
                                                           std::optional<Duration>,
                                                           std::optional<QString> label,
                                                           QString token)
{
    static const QString kText = QStringLiteral("Не удалось создать ссылку");
    Json body = commandBody(commandId);
    // Blank values leave the key out instead of sending an empty string: a label of "  " adds
    // nothing, while " Team " is sent as "Team".
    addTrimmed(body, "email", email);
    addTrimmed(body, "label", label);
    const Json reply = co_await send(kText, "POST", kInvitesPath, std::move(body), token);
    co_return parse([&] { return CreatedInvite::fromJson(reply); });
}

QCoro::Task<> HttpWorkspaceInvitesApi::resend(QString commandId, QString inviteId, QString token)
{
    static const QString kText = QStringLiteral("Не удалось отправить письмо ещё раз");
    const QString path = endpointPath(kText, u"/v1/workspace/invites/{}/resend", {inviteId});
    // The reply is dropped, but send still decodes it, so a 2xx body that is not a JSON object
    // makes the resend fail.
    co_await send(kText, "POST", path, commandBody(commandId), token);
}

QCoro::Task<WorkspaceInvite> HttpWorkspaceInvitesApi::revoke(QString commandId, QString inviteId,
                                                             QString token)
{
    static const QString kText = QStringLiteral("Не удалось отозвать ссылку");
    const QString path = endpointPath(kText, u"/v1/workspace/invites/{}/revoke", {inviteId});
    const Json reply = co_await send(kText, "POST", path, commandBody(commandId), token);
    co_return readRevokedInvite(reply);
}

QCoro::Task<InvitePreview> HttpWorkspaceInvitesApi::preview(QString token)
{
    static const QString kText = QStringLiteral("Не удалось открыть приглашение");
    Json body = Json::object();
    body["token"] = toStd(token);
    const Json reply = co_await send(kText, "POST", kInvitesPath + QStringLiteral("/preview"),
                                     std::move(body));
    co_return parse([&] { return InvitePreview::fromJson(reply); });
}

// The two tokens have the same type and are easy to swap: sessionToken goes into the bearer
// header, while token is the invite's own and goes into the body.
QCoro::Task<InviteAcceptance> HttpWorkspaceInvitesApi::accept(QString commandId,
                                                              QString sessionToken, QString token)
{
    static const QString kText = QStringLiteral("Не удалось присоединиться");
    Json body = Json::object();
    body["token"] = toStd(token);
    body["commandId"] = toStd(commandId);
    const Json reply = co_await send(kText, "POST", kInvitesPath + QStringLiteral("/accept"),
                                     std::move(body), sessionToken);
    co_return parse([&] { return InviteAcceptance::fromJson(reply); });
}

} // namespace quillora
