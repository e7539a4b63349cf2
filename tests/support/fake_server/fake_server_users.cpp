/*
 * Serves the people directory and the caller's own profile from one shared list of JSON objects,
 * so an accepted profile edit shows up in the next directory answer. Installing the routes binds
 * them to a state object that the server holds; each handler resolves the caller first and answers
 * with the invalid-session reply when there is none. Reads copy stored objects into the response.
 * A PATCH is checked, applied to a copy and only then moved over the stored object, so a refused
 * one leaves the list as it was.
 */
#include "fake_server_users.h"

#include <QStringList>

namespace quillora::test {

namespace {

FakeResponse listUsers(FakeUsersState &state, const FakeRequest &request)
{
    // Points into state.users instead of copying; this holds because nothing changes the list
    // while the request is answered.
    QList<const Json *> matching;
    const auto query = request.queryValue(QStringLiteral("q"));
    for (const Json &user : std::as_const(state.users)) {
        if (!query || fakeMatchesPerson(user, *query))
            matching.append(&user);
    }
    // Pages over the matches, so a cursor's offset counts filtered people, not positions in the
    // whole directory. A cursor is therefore only meaningful with the same "q".
    const auto page = fakePageOf(request, matching.size(), QStringLiteral("u:"), 50);
    if (!page)
        return fakeError(400, "invalid_cursor");
    Json items = Json::array();
    for (qsizetype i = page->begin; i < page->end; ++i)
        items.push_back(*matching.at(i));
    return FakeResponse::json(
        {{"items", items},
         {"nextCursor", fakeText(page->nextCursor)}});
}

// Applies the editable members of a PATCH body to the profile; false when nothing changed.
bool applyProfileEdits(Json &profile, const Json &edits)
{
    bool changed = false;
    for (const char *key : {"firstName", "lastName", "jobTitle", "about"}) {
        const Json *value = findMember(edits, key);
        if (!value)
            continue;
        const Json *held = findMember(profile, key);
        if (!held || *held != *value) {
            profile[key] = *value;
            changed = true;
        }
    }
    // The request names an attachment id while the profile holds a download path, so the id is
    // translated before comparing: "a7" becomes "/v1/attachments/a7/download". A value that is not
    // a string becomes a null avatarUrl.
    if (const Json *avatar = findMember(edits, "avatarAttachmentId")) {
        const Json url = avatar->is_string()
                             ? Json("/v1/attachments/" + avatar->get<std::string>() + "/download")
                             : Json(nullptr);
        const Json *held = findMember(profile, "avatarUrl");
        if (!held || *held != url) {
            profile["avatarUrl"] = url;
            changed = true;
        }
    }
    return changed;
}

FakeResponse patchProfile(FakeUsersState &state, Json &profile, const FakeRequest &request)
{
    const Json &edits = request.jsonBody();
    const auto expected = lenientInt(edits, "expectedVersion");
    if (!expected)
        return fakeError(400, "invalid_request");
    if (const auto first = lenientString(edits, "firstName"); first && first->trimmed().isEmpty())
        return fakeError(400, "invalid_request");
    // A seeded profile without a version counts as version 0. This check comes before the avatar
    // lookup, so a stale request with an unknown avatar gets the 409, not the 404.
    if (*expected != lenientInt(profile, "profileVersion").value_or(0))
        return fakeError(409, "profile_version_conflict");
    if (const auto avatar = lenientString(edits, "avatarAttachmentId");
        avatar && !state.avatarAttachments.contains(*avatar))
        return fakeError(404, "profile_avatar_unavailable");

    // Edits go to a copy because applyProfileEdits writes as it compares.
    Json next = profile;
    if (!applyProfileEdits(next, edits))
        return fakeError(409, "profile_unchanged");
    // Rebuilt on each accepted change, even one that touches neither name. The trim drops the
    // joining space when one of the two is empty.
    const QString first = fakeTextOf(next, "firstName");
    const QString last = fakeTextOf(next, "lastName");
    next["displayName"] = toStd(QStringList{first, last}.join(u' ').trimmed());
    // The expected version equals the held one here, so 3 becomes 4.
    next["profileVersion"] = *expected + 1;
    profile = std::move(next);
    return FakeResponse::json(profile);
}

} // namespace

// The extra members go in last and so win over the defaults. The reference points into the list:
// do not keep it across another addUser, which may move the elements.
Json &FakeUsersState::addUser(const QString &id, const QString &displayName,
                              const QString &email, const Json &extra)
{
    Json user = Json::object();
    user["id"] = toStd(id);
    user["displayName"] = toStd(displayName);
    user["email"] = email.isEmpty() ? Json(nullptr) : Json(toStd(email));
    user["emailVerified"] = !email.isEmpty();
    user["avatarUrl"] = nullptr;
    user["role"] = "member";
    user["presence"] = Json{{"status", "offline"}, {"lastSeenAt", nullptr}};
    user["directChatId"] = nullptr;
    user["firstName"] = toStd(displayName.section(u' ', 0, 0));
    user["lastName"] = nullptr;
    user["jobTitle"] = nullptr;
    user["about"] = nullptr;
    user["profileVersion"] = 1;
    for (const auto &[key, value] : extra.items())
        user[key] = value;
    users.append(std::move(user));
    return users.last();
}

// Returns the first match. addUser does not check for duplicates, so a second person with the same
// id is listed but cannot be reached by id.
Json *FakeUsersState::user(const QString &id)
{
    for (Json &user : users) {
        if (fakeTextOf(user, "id") == id)
            return &user;
    }
    return nullptr;
}

FakeUsersState &installUsersRoutes(FakeWorkspaceServer &server)
{
    FakeUsersState &state = server.stateOf<FakeUsersState>();
    FakeUsersState *users = &state;
    FakeWorkspaceServer *owner = &server;
    server.on("GET", QStringLiteral("/v1/users"), [users, owner](const FakeRequest &request) {
        if (!fakeCallerOf(*owner, request))
            return fakeInvalidSession();
        return listUsers(*users, request);
    });
    server.on("GET", QStringLiteral("/v1/users/:id"), [users, owner](const FakeRequest &request) {
        if (!fakeCallerOf(*owner, request))
            return fakeInvalidSession();
        const Json *user = users->user(request.param(QStringLiteral("id")));
        return user ? FakeResponse::json(*user) : fakeError(404, "user_not_found");
    });
    server.on("GET", QStringLiteral("/v1/profile"), [users, owner](const FakeRequest &request) {
        const auto caller = fakeCallerOf(*owner, request);
        if (!caller)
            return fakeInvalidSession();
        // A known session does not imply an entry in the list: a test may issue one for an id it
        // never added, which gives the 404.
        const Json *profile = users->user(*caller);
        return profile ? FakeResponse::json(*profile) : fakeError(404, "user_not_found");
    });
    server.on("PATCH", QStringLiteral("/v1/profile"), [users, owner](const FakeRequest &request) {
        const auto caller = fakeCallerOf(*owner, request);
        if (!caller)
            return fakeInvalidSession();
        Json *profile = users->user(*caller);
        return profile ? patchProfile(*users, *profile, request) : fakeError(404, "user_not_found");
    });
    return state;
}

} // namespace quillora::test
