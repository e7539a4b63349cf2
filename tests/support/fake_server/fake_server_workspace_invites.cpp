// Invite link routes of the fake workspace server: the workspace's invites, previews and
// joins with a token, and chat-invite acceptance.

#include "fake_server_workspace.h"

#include <chrono>

namespace quillora::test {

namespace {

// The invite of a token while it can still be used; none for an unknown or spent token.
Json *usableInvite(FakeWorkspaceState &state, const QString &token)
{
    // A token leads to an invite id, and the invite is looked up afresh on each use. A revoke
    // therefore takes effect at once, although the token stays in the map.
    const auto id = state.inviteTokens.constFind(token);
    if (id == state.inviteTokens.cend())
        return nullptr;
    Json *invite = state.invite(*id);
    if (!invite || lenientString(*invite, "state") != u"active")
        return nullptr;
    return invite;
}

FakeResponse createInvite(FakeWorkspaceState &state, const FakeRequest &request)
{
    const Json &body = request.jsonBody();
    const auto commandId = lenientString(body, "commandId");
    if (!commandId)
        return fakeError(400, "invalid_request");
    // Replaying before anything is created keeps a repeated request from making a second invite
    // and token; it gets the first link again.
    const QByteArray fingerprint = fakeCommandFingerprint(request);
    if (auto repeated =
            state.inviteCommands.replay(*commandId, fingerprint, "invite_command_conflict"))
        return *repeated;
    const QString id = QStringLiteral("invite-%1").arg(state.nextInvite++);
    const QString token = state.addInvite(id, lenientString(body, "email").value_or(QString()));
    // addInvite returns the token, not the invite, so the new entry is looked up by id. It was
    // just appended, so the pointer is not null.
    Json &invite = *state.invite(id);
    // Set before the answer is built, so the recorded response carries the label too.
    if (const auto label = lenientString(body, "label"))
        invite["label"] = fakeString(*label);
    // The token is given out only in this link. The invite object does not contain it, so the list
    // route does not show it.
    return state.inviteCommands.record(
        *commandId, fingerprint,
        FakeResponse::json({{"invite", invite},
                            {"url", fakeString(QStringLiteral("https://quillora.example/invite#") + token)}},
                           201));
}

// Takes no command id and does not look at the current state, so revoking twice succeeds twice and
// the second call writes a new time. The token stays known, which makes a preview answer 410
// instead of 404.
FakeResponse revokeInvite(FakeWorkspaceState &state, const FakeRequest &request)
{
    Json *invite = state.invite(request.param(QStringLiteral("inviteId")));
    if (!invite)
        return fakeError(404, "invite_not_found");
    (*invite)["state"] = "revoked";
    (*invite)["revokedAt"] = fakeString(formatIso8601(state.now()));
    return FakeResponse::json({{"invite", *invite}});
}

// Changes nothing: it only checks that the invite exists and has an e-mail to send to, then
// answers with an empty object.
FakeResponse resendInvite(FakeWorkspaceState &state, const FakeRequest &request)
{
    const Json *invite = state.invite(request.param(QStringLiteral("inviteId")));
    if (!invite)
        return fakeError(404, "invite_not_found");
    if (!hasValue(*invite, "email"))
        return fakeError(400, "invalid_request");
    return FakeResponse::json(Json::object());
}

FakeResponse previewInvite(FakeWorkspaceState &state, const FakeRequest &request)
{
    const auto token = lenientString(request.jsonBody(), "token");
    // Two failures are told apart here: a token that was never issued gets 404, a known one whose
    // invite is no longer active gets 410. acceptInvite answers 404 "invite_invalid" for both.
    if (!token || !state.inviteTokens.contains(*token))
        return fakeError(404, "invite_not_found");
    if (!usableInvite(state, *token))
        return fakeError(410, "invite_invalid");
    return FakeResponse::json(
        {{"workspace", {{"id", fakeString(state.workspaceId)}, {"name", fakeString(state.workspaceName)}}}});
}

FakeResponse acceptInvite(FakeWorkspaceState &state, const FakeRequest &request,
                          const QString &caller)
{
    const Json &body = request.jsonBody();
    const auto token = lenientString(body, "token");
    const auto commandId = lenientString(body, "commandId");
    if (!token || !commandId)
        return fakeError(400, "invalid_request");
    // The replay comes before the invite is looked at, so a repeated accept succeeds even if the
    // invite was revoked in between, and "usedCount" goes up only once. Creating and accepting
    // share this log, so a command id used for one conflicts with the other.
    const QByteArray fingerprint = fakeCommandFingerprint(request);
    if (auto repeated =
            state.inviteCommands.replay(*commandId, fingerprint, "invite_command_conflict"))
        return *repeated;
    Json *invite = usableInvite(state, *token);
    if (!invite)
        return fakeError(404, "invite_invalid");
    (*invite)["usedCount"] = lenientInt(*invite, "usedCount").value_or(0) + 1;
    // Notes who joined, by command id, for tests to look at. A replay returns earlier and leaves
    // the first caller in place.
    state.acceptedBy.insert(*commandId, caller);
    return state.inviteCommands.record(*commandId, fingerprint,
                                       FakeResponse::json({{"workspaceId", fakeString(state.workspaceId)}}));
}

// The command id is required but not logged. A repetition is looked up again and gets the same
// reply as long as the seeded outcome stays the same.
FakeResponse acceptChatInvite(FakeWorkspaceState &state, const FakeRequest &request)
{
    const Json &body = request.jsonBody();
    const auto token = lenientString(body, "token");
    if (!token || !lenientString(body, "commandId"))
        return fakeError(400, "invalid_request");
    const auto outcome = state.chatInvites.constFind(*token);
    if (outcome == state.chatInvites.cend())
        return fakeError(404, "group_invite_invalid");
    // A group from another workspace needs a home first.
    if (lenientString(*outcome, "next") == u"choose_home_workspace"
        && lenientString(body, "homeWorkspaceId"))
        return FakeResponse::json({{"accepted", true},
                                   {"chatId", "g1"},
                                   {"homeWorkspaceId", *findMember(body, "homeWorkspaceId")}});
    // The seeded reply goes out unchanged. For "choose_home_workspace" this is the first round;
    // the client then sends the token again with a "homeWorkspaceId" and is accepted above.
    return FakeResponse::json(*outcome);
}

} // namespace

// Extra members are applied last, so a test can seed a revoked invite by passing another "state".
// The token is tied to the inviteId argument: an "id" among the extras would leave it leading to
// no invite.
QString FakeWorkspaceState::addInvite(const QString &inviteId, const QString &email,
                                      const Json &extra)
{
    Json invite = Json::object();
    invite["id"] = fakeString(inviteId);
    invite["state"] = "active";
    // 24 * 7 = 168 hours after the state's current time, so the stamp follows the test's clock.
    invite["expiresAt"] = fakeString(formatIso8601(now() + std::chrono::hours(24 * 7)));
    invite["maxUses"] = nullptr;
    invite["usedCount"] = 0;
    invite["createdAt"] = fakeString(formatIso8601(now()));
    invite["revokedAt"] = nullptr;
    invite["email"] = email.isEmpty() ? Json(nullptr) : fakeString(email);
    invite["label"] = nullptr;
    for (auto it = extra.begin(); it != extra.end(); ++it)
        invite[it.key()] = it.value();
    invites.append(std::move(invite));
    const QString token = newToken();
    inviteTokens.insert(token, inviteId);
    return token;
}

// Returns the first match, or null. The pointer holds only until another invite is added.
Json *FakeWorkspaceState::invite(const QString &id)
{
    for (Json &invite : invites) {
        if (lenientString(invite, "id") == id)
            return &invite;
    }
    return nullptr;
}

// Every route here is guarded except the preview, which answers without a session so that a link
// can be looked at before signing in.
void installWorkspaceInviteRoutes(FakeWorkspaceServer &server, FakeWorkspaceState &state)
{
    FakeWorkspaceState *st = &state;
    const auto guarded = [&server](auto handler) { return fakeSignedIn(server, handler); };
    server.on("GET", QStringLiteral("/v1/workspace/invites"),
              guarded([st](const FakeRequest &, const QString &) {
                  // Lists every invite in the order added, whatever its state, without paging.
                  Json list = Json::array();
                  for (const Json &invite : std::as_const(st->invites))
                      list.push_back(invite);
                  return FakeResponse::json({{"invites", list}});
              }));
    server.on("POST", QStringLiteral("/v1/workspace/invites"),
              guarded([st](const FakeRequest &request, const QString &) {
                  return createInvite(*st, request);
              }));
    server.on("POST", QStringLiteral("/v1/workspace/invites/:inviteId/revoke"),
              guarded([st](const FakeRequest &request, const QString &) {
                  return revokeInvite(*st, request);
              }));
    server.on("POST", QStringLiteral("/v1/workspace/invites/:inviteId/resend"),
              guarded([st](const FakeRequest &request, const QString &) {
                  return resendInvite(*st, request);
              }));
    // Literal paths after ":inviteId" ones: a later route wins for the paths both match.
    server.on("POST", QStringLiteral("/v1/workspace/invites/preview"),
              [st](const FakeRequest &request) { return previewInvite(*st, request); });
    server.on("POST", QStringLiteral("/v1/workspace/invites/accept"),
              guarded([st](const FakeRequest &request, const QString &caller) {
                  return acceptInvite(*st, request, caller);
              }));
    server.on("POST", QStringLiteral("/v1/chat-invites/accept"),
              guarded([st](const FakeRequest &request, const QString &) {
                  return acceptChatInvite(*st, request);
              }));
}

} // namespace quillora::test
