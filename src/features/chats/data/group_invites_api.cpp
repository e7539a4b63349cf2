/*
 * Builds the requests for one group's invites, sends them through the InviteEndpoints base and
 * parses the replies. Each call hands one text of its own to both invitesPath() and send(), so a
 * refused identifier and a failed request speak of the same action. The texts for known error
 * codes sit in one static function that serves the base as well as messageFor().
 */
#include "features/chats/data/group_invites_api.h"

#include "core/net/api_conventions.h"
#include "core/util/cursor_walk.h"

#include <chrono>

namespace quillora {

namespace {

const QString kListText = QStringLiteral("Не удалось загрузить приглашения");
const QString kCreateText = QStringLiteral("Не удалось создать приглашение");
const QString kRevokeText = QStringLiteral("Не удалось отозвать приглашение");
const QString kResendText = QStringLiteral("Не удалось отправить письмо ещё раз");

} // namespace

// The code texts go to the base as a static function because the base is built before this
// object's own members exist.
GroupInvitesApi::GroupInvitesApi(QUrl baseUrl, HttpClient &client, Clock &clock, QString chatId)
    : InviteEndpoints(std::move(baseUrl), client, clock, &GroupInvitesApi::groupMessageFor),
      m_chatId(std::move(chatId))
{
}

std::optional<QString> GroupInvitesApi::groupMessageFor(const QString &code)
{
    if (code == u"group_action_forbidden")
        return QStringLiteral("Приглашать в эту группу вам нельзя");
    if (code == u"group_guest_invites_private_only")
        return QStringLiteral("Гостей можно звать только в закрытую группу");
    if (code == u"group_invite_not_found")
        return QStringLiteral("Этого приглашения уже нет");
    if (code == u"group_invite_not_resendable")
        return QStringLiteral(
            "Письмо можно отправить ещё раз, только пока приглашением не воспользовались");
    if (code == u"chat_not_found")
        return QStringLiteral("Группа недоступна");
    if (code == u"invalid_request")
        return QStringLiteral("Проверьте адрес, срок и заметку");
    // No text for an unknown code; the caller decides what to show.
    return std::nullopt;
}

std::optional<QString> GroupInvitesApi::messageFor(const QString &code) const
{
    return groupMessageFor(code);
}

bool GroupInvitesApi::announces(const SocketEvent &event) const
{
    // The type alone does not tell which group changed, so the chat id must match too.
    return event.type() == u"chat.invite.updated"
           && lenientString(event.data(), "chatId") == m_chatId;
}

QString GroupInvitesApi::invitesPath(const QString &fallbackText,
                                     const std::optional<QString> &inviteId,
                                     const QString &action) const
{
    // For chat g1, invite i7 and "resend" the path is /v1/chats/g1/invites/i7/resend, with the
    // action appended at the end. Without an invite id the action is ignored.
    if (!inviteId)
        return endpointPath(fallbackText, u"/v1/chats/{}/invites", {m_chatId});
    return endpointPath(fallbackText, u"/v1/chats/{}/invites/{}/", {m_chatId, *inviteId})
           + action;
}

QCoro::Task<std::vector<WorkspaceInvite>> GroupInvitesApi::list(QString token)
{
    const InviteEndpoints endpoints = *this; // the requests may outlive this object
    // Built before the first wait: the copy above holds only the base part, and m_chatId must not
    // be read once this object may be gone.
    const QString path = invitesPath(kListText);
    std::vector<WorkspaceInvite> invites;
    CursorWalk walk(kGroupInvitesMaxPages);
    std::optional<QString> cursor;
    for (;;) {
        QueryItems query{{QStringLiteral("limit"), QString::number(kGroupInvitesPageLimit)}};
        if (cursor)
            query.append({QStringLiteral("cursor"), *cursor});
        const Json page =
            co_await endpoints.send(kListText, "GET", path, std::nullopt, token, query);
        std::vector<WorkspaceInvite> items = readInvites(page);
        invites.insert(invites.end(), std::make_move_iterator(items.begin()),
                       std::make_move_iterator(items.end()));
        cursor = parse([&] { return optionalString(page, "nextCursor"); });
        // With 250 invites in full pages the loop makes three requests, for 100, 100 and 50, and
        // the last page's missing cursor ends it.
        if (!walk.follow(cursor))
            break;
    }
    co_return invites;
}

QCoro::Task<CreatedInvite> GroupInvitesApi::create(QString commandId, std::optional<QString> email,
                                                   std::optional<Duration> expiresIn,
                                                   std::optional<QString> label, QString token)
{
    Json body = commandBody(commandId);
    addTrimmed(body, "email", email);
    addTrimmed(body, "label", label);
    // Whole seconds, with the rest cut off: 90500 ms is sent as 90. Without an expiry the field is
    // left out.
    if (expiresIn)
        body["expiresInSeconds"] =
            std::chrono::duration_cast<std::chrono::seconds>(*expiresIn).count();
    const Json reply =
        co_await send(kCreateText, "POST", invitesPath(kCreateText), std::move(body), token);
    co_return parse([&] { return CreatedInvite::fromJson(reply); });
}

QCoro::Task<> GroupInvitesApi::resend(QString commandId, QString inviteId, QString token)
{
    const QString path = invitesPath(kResendText, inviteId, QStringLiteral("resend"));
    // The reply is dropped; a failure reaches the caller as an exception.
    co_await send(kResendText, "POST", path, commandBody(commandId), token);
}

QCoro::Task<WorkspaceInvite> GroupInvitesApi::revoke(QString commandId, QString inviteId,
                                                     QString token)
{
    const QString path = invitesPath(kRevokeText, inviteId, QStringLiteral("revoke"));
    const Json reply = co_await send(kRevokeText, "POST", path, commandBody(commandId), token);
    co_return readRevokedInvite(reply);
}

} // namespace quillora
