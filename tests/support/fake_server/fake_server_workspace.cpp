// Members and workspace lifecycle routes of the fake workspace server, and the shared state.

#include "fake_server_workspace.h"

#include <chrono>

namespace quillora::test {

namespace {

FakeResponse listMembers(FakeWorkspaceState &state, const FakeRequest &request)
{
    // A list holds either the inactive members or all the others, never both. Any "status" value
    // but "inactive", or none, selects the others.
    const bool inactive = request.queryValue(QStringLiteral("status")) == u"inactive";
    const auto query = request.queryValue(QStringLiteral("q"));
    QList<const Json *> matching;
    for (const Json &member : std::as_const(state.members)) {
        if ((fakeTextOf(member, "status") == u"inactive") != inactive)
            continue;
        if (query && !fakeMatchesPerson(member, *query))
            continue;
        matching.append(&member);
    }
    // The offset in a cursor counts members left after both filters, so the next page must be
    // asked for with the same "status" and "q".
    const auto page = fakePageOf(request, matching.size(), QStringLiteral("m:"), 50);
    if (!page)
        return fakeError(400, "invalid_cursor");
    Json items = Json::array();
    for (qsizetype i = page->begin; i < page->end; ++i)
        items.push_back(*matching.at(i));
    return FakeResponse::json({{"items", items},
                               {"nextCursor", page->nextCursor ? fakeString(*page->nextCursor)
                                                               : Json(nullptr)}});
}

// One role or status command: `key` names the body member and the changed member.
FakeResponse changeMember(FakeWorkspaceState &state, const FakeRequest &request,
                          const QString &caller, const char *key)
{
    const Json &body = request.jsonBody();
    const auto commandId = lenientString(body, "commandId");
    const auto expected = lenientInt(body, "expectedVersion");
    const auto wanted = lenientString(body, key);
    if (!commandId || !expected || !wanted)
        return fakeError(400, "invalid_request");
    // The repetition check must come before the version check. A first command with expected
    // version 1 leaves the member at 2, so the same request sent again would otherwise get a
    // version conflict instead of its recorded answer.
    const QByteArray fingerprint = fakeCommandFingerprint(request);
    if (auto repeated = state.memberCommands.replay(*commandId, fingerprint, "command_id_conflict"))
        return *repeated;

    const QString memberId = request.param(QStringLiteral("memberId"));
    // The refusals below come in a fixed order: unknown member, the caller's own entry, an owner,
    // a stale version, no change. A request that fails several gets the first. None of them is
    // recorded, so the same command id can be used again after a refusal.
    Json *member = state.member(memberId);
    if (!member)
        return fakeError(404, "workspace_member_not_found");
    if (memberId == caller)
        return fakeError(403, "workspace_self_change_forbidden");
    if (fakeTextOf(*member, "role") == u"owner")
        return fakeError(403, "workspace_owner_protected");
    // A member seeded without a version counts as version 1, the number addMember gives.
    const qint64 version = lenientInt(*member, "version").value_or(1);
    if (*expected != version)
        return FakeResponse::errorJson(
            409, {{"code", "membership_version_conflict"}, {"currentMember", *member}});
    // The version is compared first, so a stale command that asks for the value already held gets
    // the version conflict, not the "unchanged" code.
    if (fakeTextOf(*member, key) == *wanted)
        return fakeError(409, qstrcmp(key, "role") == 0 ? "workspace_role_unchanged"
                                                        : "workspace_status_unchanged");

    (*member)[key] = fakeString(*wanted);
    (*member)["version"] = version + 1;
    // A role change skips this block. Deactivating stamps the time and sets presence to offline;
    // activating clears the time but leaves presence as it is.
    if (qstrcmp(key, "status") == 0) {
        const bool inactive = *wanted == u"inactive";
        (*member)["deactivatedAt"] = inactive ? fakeString(formatIso8601(state.now())) : Json(nullptr);
        if (inactive)
            (*member)["presence"]["status"] = "offline";
    }
    // The answer holds a copy of the member as it is now, so a later replay shows this version
    // even after further changes.
    return state.memberCommands.record(*commandId, fingerprint,
                                       FakeResponse::json({{"member", *member}}));
}

FakeResponse createWorkspace(FakeWorkspaceState &state, const FakeRequest &request,
                             const QString &caller)
{
    const Json &body = request.jsonBody();
    const auto commandId = lenientString(body, "commandId");
    const auto name = lenientString(body, "name");
    if (!commandId || !name || name->trimmed().isEmpty())
        return fakeError(400, "invalid_request");
    // Checked before an id is taken, so a repeated create neither adds a workspace nor uses up a
    // number.
    const QByteArray fingerprint = fakeCommandFingerprint(request);
    if (auto repeated =
            state.workspaceCommands.replay(*commandId, fingerprint, "command_id_conflict"))
        return *repeated;
    // Ids run "ws-1", "ws-2" and so on. They come from the counter alone and are not checked
    // against workspaces a test has added.
    const QString id = QStringLiteral("ws-%1").arg(state.nextWorkspace++);
    // Refers into state.workspaces and is read again after the callback, so onLifecycle must not
    // add to that list.
    const Json &created = state.addWorkspace(id, *name);
    if (state.onLifecycle)
        state.onLifecycle(created, caller);
    return state.workspaceCommands.record(*commandId, fingerprint,
                                          FakeResponse::json({{"workspace", created}}, 201));
}

// Deletes or restores, depending on the flag. Both directions need the same steps: replay, lookup,
// state check, change, callback, record.
FakeResponse changeLifecycle(FakeWorkspaceState &state, const FakeRequest &request,
                             const QString &caller, bool deleting)
{
    const auto commandId = lenientString(request.jsonBody(), "commandId");
    if (!commandId)
        return fakeError(400, "invalid_request");
    // Creation, deletion and restoring share one log. The fingerprint includes method and path, so
    // a command id used for a delete is refused for a restore, even with an equal body.
    const QByteArray fingerprint = fakeCommandFingerprint(request);
    if (auto repeated =
            state.workspaceCommands.replay(*commandId, fingerprint, "command_id_conflict"))
        return *repeated;
    Json *workspace = state.workspace(request.param(QStringLiteral("workspaceId")));
    if (!workspace)
        return fakeError(404, "workspace_not_found");
    const bool pending = fakeTextOf(*workspace, "state") == u"pending_deletion";
    // Equal flags mean there is nothing to do: deleting what is already pending, or restoring what
    // is not. Only the two mixed cases go on.
    if (deleting == pending)
        return fakeError(409, deleting ? "workspace_pending_deletion" : "workspace_not_pending");
    // The purge time lies 24 * 30 = 720 hours, or 30 days, after the deletion.
    if (deleting) {
        (*workspace)["state"] = "pending_deletion";
        (*workspace)["deletedAt"] = fakeString(formatIso8601(state.now()));
        (*workspace)["purgeAt"] =
            fakeString(formatIso8601(state.now() + std::chrono::hours(24 * 30)));
    } else {
        (*workspace)["state"] = "active";
        // An active workspace lacks these members instead of holding nulls. Erasing an absent key
        // does nothing, which covers a workspace seeded as pending without the times.
        workspace->erase("deletedAt");
        workspace->erase("purgeAt");
    }
    // Runs after the change, so the callback sees the new state. A replayed command returns
    // earlier and does not call it again.
    if (state.onLifecycle)
        state.onLifecycle(*workspace, caller);
    return state.workspaceCommands.record(
        *commandId, fingerprint, FakeResponse::json({{"workspace", *workspace}}, deleting ? 202 : 200));
}

} // namespace

// The body is written out again from the parsed JSON, so whitespace in the original does not
// count. The path tells targets apart: the same role body sent for "u2" and for "u3" gives two
// fingerprints.
QByteArray fakeCommandFingerprint(const FakeRequest &request)
{
    return request.method + ' ' + request.rawPath + ' ' + writeCompactBytes(request.jsonBody());
}

// Callers run this before they change state: an empty result means carry on, anything else is the
// final answer.
std::optional<FakeResponse> FakeCommandLog::replay(const QString &commandId,
                                                   const QByteArray &fingerprint,
                                                   const char *conflictCode) const
{
    const auto found = entries.constFind(commandId);
    if (found == entries.cend())
        return std::nullopt;
    if (found->fingerprint != fingerprint)
        return fakeError(409, conflictCode);
    return found->response;
}

// An insert replaces an entry with the same id, but handlers get here only after replay found
// none. The response is handed back so that a handler can record and return in one step.
FakeResponse FakeCommandLog::record(const QString &commandId, const QByteArray &fingerprint,
                                    FakeResponse response)
{
    entries.insert(commandId, Entry{fingerprint, response});
    return response;
}

// Without a clock the time is a fixed instant, so stamps stay the same from run to run.
Instant FakeWorkspaceState::now() const
{
    return clock ? clock->now() : Instant::fromMillis(1'767'225'600'000);
}

QString FakeWorkspaceState::newToken()
{
    // 43 characters of the token alphabet, different for every serial.
    const QString serial = QString::number(tokenSerial++).rightJustified(6, u'0');
    // Serial 1 gives "tok_000001", 10 characters, followed by 33 of "x". The serial sits in front
    // of the padding, so tokens differ early.
    return QStringLiteral("tok_").append(serial).leftJustified(43, u'x');
}

// The e-mail is derived from the id, and the extra members are applied last, so they can replace
// any default. The returned reference may dangle after another addMember.
Json &FakeWorkspaceState::addMember(const QString &id, const QString &displayName,
                                    const QString &role, const Json &extra)
{
    Json member = Json::object();
    member["id"] = fakeString(id);
    member["displayName"] = fakeString(displayName);
    member["email"] = fakeString(id + QStringLiteral("@example.com"));
    member["role"] = fakeString(role);
    member["presence"] = {{"status", "online"}, {"lastSeenAt", nullptr}};
    member["status"] = "active";
    member["deactivatedAt"] = nullptr;
    member["version"] = 1;
    for (auto it = extra.begin(); it != extra.end(); ++it)
        member[it.key()] = it.value();
    members.append(std::move(member));
    return members.last();
}

// Returns the first match; an entry without a string "id" is passed over. The pointer allows
// changes in place and holds only until the list grows.
Json *FakeWorkspaceState::member(const QString &id)
{
    for (Json &member : members) {
        if (lenientString(member, "id") == id)
            return &member;
    }
    return nullptr;
}

// A workspace seeded as pending gets the state only, without "deletedAt" or "purgeAt"; a test that
// needs them sets them on the returned object.
Json &FakeWorkspaceState::addWorkspace(const QString &id, const QString &name,
                                       bool pendingDeletion)
{
    Json workspace = Json::object();
    workspace["id"] = fakeString(id);
    workspace["name"] = fakeString(name);
    workspace["state"] = pendingDeletion ? "pending_deletion" : "active";
    workspaces.append(std::move(workspace));
    return workspaces.last();
}

Json *FakeWorkspaceState::workspace(const QString &id)
{
    for (Json &workspace : workspaces) {
        if (lenientString(workspace, "id") == id)
            return &workspace;
    }
    return nullptr;
}

void installWorkspaceMemberRoutes(FakeWorkspaceServer &server, FakeWorkspaceState &state)
{
    FakeWorkspaceState *st = &state;
    // The wrapper resolves the session before the handler runs and passes on the caller's id. The
    // handlers keep a reference to the server and a pointer to the state, so both must live as
    // long as the routes.
    const auto guarded = [&server](auto handler) { return fakeSignedIn(server, handler); };
    server.on("GET", QStringLiteral("/v1/workspace/members"),
              guarded([st](const FakeRequest &request, const QString &) {
                  return listMembers(*st, request);
              }));
    server.on("PUT", QStringLiteral("/v1/workspace/members/:memberId/role"),
              guarded([st](const FakeRequest &request, const QString &caller) {
                  return changeMember(*st, request, caller, "role");
              }));
    server.on("PUT", QStringLiteral("/v1/workspace/members/:memberId/status"),
              guarded([st](const FakeRequest &request, const QString &caller) {
                  return changeMember(*st, request, caller, "status");
              }));
    server.on("POST", QStringLiteral("/v1/workspaces"),
              guarded([st](const FakeRequest &request, const QString &caller) {
                  return createWorkspace(*st, request, caller);
              }));
    server.on("DELETE", QStringLiteral("/v1/workspaces/:workspaceId"),
              guarded([st](const FakeRequest &request, const QString &caller) {
                  return changeLifecycle(*st, request, caller, true);
              }));
    server.on("POST", QStringLiteral("/v1/workspaces/:workspaceId/restore"),
              guarded([st](const FakeRequest &request, const QString &caller) {
                  return changeLifecycle(*st, request, caller, false);
              }));
}

FakeWorkspaceState &installWorkspaceRoutes(FakeWorkspaceServer &server, Clock &clock)
{
    FakeWorkspaceState &state = server.stateOf<FakeWorkspaceState>();
    // Only the pointer is kept, so the clock must outlive the requests. Another install with a
    // different clock switches the state to that one.
    state.clock = &clock;
    // The lookup keeps a repeated install from adding the default workspace twice.
    if (!state.workspace(state.workspaceId))
        state.addWorkspace(state.workspaceId, state.workspaceName);
    installWorkspaceMemberRoutes(server, state);
    installWorkspaceInviteRoutes(server, state);
    return state;
}

} // namespace quillora::test
