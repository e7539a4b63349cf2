/*
 * Accepts a group invite by posting the command id, the token and an optional home workspace, then
 * reads the outcome from the reply. Sending and parsing belong to the InviteEndpoints base, which
 * gets two static functions at construction: one words server codes, the other raises the
 * invalid-link exception.
 */
#include "features/workspace/data/http_chat_invites_api.h"

namespace quillora {

HttpChatInvitesApi::HttpChatInvitesApi(QUrl baseUrl, HttpClient &client, Clock &clock)
    : InviteEndpoints(std::move(baseUrl), client, clock, &HttpChatInvitesApi::chatMessageFor,
                      &HttpChatInvitesApi::checkLink)
{
}

// Static because the base constructor takes its address before this object is complete; the
// virtual messageFor() answers from the same list.
std::optional<QString> HttpChatInvitesApi::chatMessageFor(const QString &code)
{
    if (code == u"home_workspace_not_found")
        return QStringLiteral("Это пространство недоступно");
    if (code == u"group_home_workspace_conflict")
        return QStringLiteral("Вы уже в этой группе из другого пространства");
    if (code == u"group_member_limit_exceeded")
        return QStringLiteral("В группе уже максимум участников");
    return std::nullopt;
}

void HttpChatInvitesApi::checkLink(const QString &code)
{
    if (code == u"group_invite_invalid")
        throw InviteInvalidException();
}

std::optional<QString> HttpChatInvitesApi::messageFor(const QString &code) const
{
    return chatMessageFor(code);
}

QCoro::Task<ChatInviteOutcome> HttpChatInvitesApi::accept(QString commandId,
                                                          std::optional<QString> homeWorkspaceId,
                                                          QString sessionToken, QString token)
{
    static const QString kText = QStringLiteral("Не удалось войти в группу");
    Json body = commandBody(commandId);
    body["token"] = toStd(token);
    // Without a home workspace the key is left out, not sent as null.
    if (homeWorkspaceId)
        body["homeWorkspaceId"] = toStd(*homeWorkspaceId);
    const Json reply = co_await send(kText, "POST", QStringLiteral("/v1/chat-invites/accept"),
                                     std::move(body), sessionToken);
    // The reading runs inside the base's parse(), not directly, so a malformed outcome passes
    // through its handling.
    co_return parse([&] { return ChatInviteOutcome::fromJson(reply); });
}

} // namespace quillora
