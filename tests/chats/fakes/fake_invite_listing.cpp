/*
 * Answers the four invite operations from scripts after logging them, in the same order as the
 * chats fake: record, then next(). The two const queries, messageFor and announces, are neither
 * logged nor scripted; each uses a std::function if the test has set one and a built-in rule
 * otherwise.
 */
#include "fake_invite_listing.h"

#include "features/chats/data/group_invites_api.h"

#include <chrono>

namespace quillora::test {

QCoro::Task<std::vector<WorkspaceInvite>> FakeInviteListing::list(QString token)
{
    log.record("list", Json{{"token", callArg(token)}});
    return onList.next();
}

QCoro::Task<CreatedInvite> FakeInviteListing::create(QString commandId,
                                                     std::optional<QString> email,
                                                     std::optional<Duration> expiresIn,
                                                     std::optional<QString> label, QString token)
{
    // The lifetime is logged as whole seconds under its own key, so seven days gives 604800 and no
    // expiry gives null. duration_cast drops any fraction of a second.
    log.record("create",
               Json{{"commandId", callArg(commandId)},
                    {"email", callArg(email)},
                    {"expiresInSeconds",
                     expiresIn ? Json(std::chrono::duration_cast<std::chrono::seconds>(*expiresIn)
                                          .count())
                               : Json(nullptr)},
                    {"label", callArg(label)},
                    {"token", callArg(token)}});
    return onCreate.next();
}

QCoro::Task<> FakeInviteListing::resend(QString commandId, QString inviteId, QString token)
{
    log.record("resend", Json{{"commandId", callArg(commandId)},
                              {"inviteId", callArg(inviteId)},
                              {"token", callArg(token)}});
    return onResend.next();
}

QCoro::Task<WorkspaceInvite> FakeInviteListing::revoke(QString commandId, QString inviteId,
                                                       QString token)
{
    log.record("revoke", Json{{"commandId", callArg(commandId)},
                              {"inviteId", callArg(inviteId)},
                              {"token", callArg(token)}});
    return onRevoke.next();
}

std::optional<QString> FakeInviteListing::messageFor(const QString &code) const
{
    // A set messageForCode replaces the default entirely: if it returns std::nullopt, the group
    // texts are not tried.
    return messageForCode ? messageForCode(code) : GroupInvitesApi::groupMessageFor(code);
}

bool FakeInviteListing::announces(const SocketEvent &event) const
{
    if (announcesEvent)
        return announcesEvent(event);
    // The type is checked first, so the data of other events is not read here.
    return event.type() == u"chat.invite.updated"
           && lenientString(event.data(), "chatId") == chatId;
}

} // namespace quillora::test
