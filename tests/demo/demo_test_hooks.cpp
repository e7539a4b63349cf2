/*
 * Turns the fake server's live state into one JSON snapshot for reading, and offers POST handlers
 * that push texts and socket events into it or hold, release and fail requests. The GET handler
 * calls stateJson, which gathers its sections from the small builders above it, so each answer
 * reflects the state at the moment of the request and no copy is kept between calls. The POST
 * handlers act on the same stores that the client's routes use, so a later snapshot shows what
 * they changed there. They refuse bodies that lack a required field with 400 before touching
 * anything.
 */
#include "demo_test_hooks.h"

#include "fake_server_gazebos.h"
#include "fake_server_uploads.h"

#include "core/time/instant.h"
#include "fake_server_caller.h"

#include <QSet>

#include <algorithm>

namespace quillora::test {

namespace {

// Passwords themselves are left out; hasPassword only tells whether one is set. The default seed
// adds the colleagues with std::nullopt, so they show false there.
Json accountsJson(const FakeAuthState &auth)
{
    // Starting from Json::array() makes an empty list come out as []; a default-constructed Json
    // would come out as null. The other builders start their lists and maps the same way.
    Json accounts = Json::array();
    for (const FakeAccount &account : auth.accounts) {
        accounts.push_back(Json{{"id", toStd(account.id)},
                                {"email", toStd(account.email)},
                                {"displayName", fakeText(account.displayName)},
                                {"hasPassword", account.password.has_value()}});
    }
    return accounts;
}

// The last code sent to each e-mail (sign-up and password reset alike).
Json codesJson(const FakeAuthState &auth)
{
    Json codes = Json::object();
    // Assigning to an existing key replaces its value, so of several challenges for one e-mail the
    // one latest in the list wins.
    for (const FakeChallenge &challenge : auth.challenges)
        codes[toStd(challenge.email)] = toStd(challenge.code);
    return codes;
}

// Joins two stores by chat id: the chat's row and its settings come from demo.chats, its messages
// from demo.messages. Threads are records of their own in this list, told apart by parentChatId
// and rootMessageId.
Json chatsJson(DemoWorkspace &demo)
{
    Json chats = Json::array();
    for (const FakeChatRecord &record : demo.chats.chats) {
        Json chat = Json::object();
        chat["id"] = toStd(record.id);
        chat["type"] = toStd(record.type);
        chat["title"] = toStd(record.title);
        // A row that never had a count set reads as 0 here instead of failing on the missing key.
        chat["unreadCount"] = record.extra.value("unreadCount", 0);
        // A thread's group and the message it was started on.
        chat["parentChatId"] = fakeText(record.parentChatId);
        chat["rootMessageId"] = fakeText(record.rootMessageId);
        // Who pinned or muted the chat for themselves (the row menu's commands).
        Json pinnedBy = Json::array();
        for (const QString &userId : record.pinnedBy)
            pinnedBy.push_back(toStd(userId));
        chat["pinnedBy"] = std::move(pinnedBy);
        Json mutedBy = Json::array();
        for (const QString &userId : record.mutedBy)
            mutedBy.push_back(toStd(userId));
        chat["mutedBy"] = std::move(mutedBy);
        // Who archived the chat, its access type and members (the chat management screens).
        Json archivedBy = Json::array();
        for (const QString &userId : record.archivedBy)
            archivedBy.push_back(toStd(userId));
        chat["archivedBy"] = std::move(archivedBy);
        chat["accessType"] = toStd(record.accessType);
        // memberIds and members below are read from the same list in the same order, so their
        // entries match by index.
        Json memberIds = Json::array();
        for (const FakeChatMember &member : record.members)
            memberIds.push_back(toStd(member.userId));
        chat["memberIds"] = std::move(memberIds);
        // A group's members with their roles, its picture and its guest invites (the group
        // information screen's commands).
        Json members = Json::array();
        for (const FakeChatMember &member : record.members)
            members.push_back(Json{{"userId", toStd(member.userId)},
                                   {"role", toStd(member.role)},
                                   {"guest", member.guest},
                                   {"bot", member.bot}});
        chat["members"] = std::move(members);
        chat["avatarUrl"] = fakeText(record.avatarUrl);
        Json invites = Json::array();
        for (const Json &invite : record.invites)
            invites.push_back(invite);
        chat["invites"] = std::move(invites);
        // A thread's followers and their notification levels.
        Json joined = Json::array();
        for (const QString &userId : record.joined)
            joined.push_back(toStd(userId));
        chat["joined"] = std::move(joined);
        Json notify = Json::object();
        for (auto it = record.notify.cbegin(); it != record.notify.cend(); ++it)
            notify[toStd(it.key())] = toStd(it.value());
        chat["notify"] = std::move(notify);
        Json messages = Json::array();
        // A record without a feed in the messages service is still listed, with an empty messages
        // array.
        if (const FakeChat *feed = demo.messages.chat(record.id)) {
            for (const FakeMessage &message : feed->messages) {
                Json reactions = Json::array();
                for (const auto &[userId, emoji] : message.reactions)
                    reactions.push_back(Json::array({toStd(userId), toStd(emoji)}));
                // Deleted messages are not skipped: they stay in the list with deleted set to
                // true, so a flow can tell a deletion from a message that never arrived. Pins
                // belong to the feed and not to the message, so pinned is worked out by searching
                // the feed's pins for this id.
                messages.push_back(Json{{"id", toStd(message.id)},
                                        {"clientId", fakeText(message.clientId)},
                                        {"senderId", toStd(message.senderId)},
                                        {"type", toStd(message.contentType())},
                                        {"text", toStd(message.plainText())},
                                        {"content", message.content},
                                        {"sequence", message.sequence},
                                        {"revision", message.revision},
                                        {"deleted", message.deletedAt.has_value()},
                                        {"reactions", std::move(reactions)},
                                        {"forwarded", message.forward.has_value()},
                                        {"replyTo", fakeText(message.replyToMessageId)},
                                        {"pinned", std::any_of(feed->pins.cbegin(), feed->pins.cend(),
                                                               [&](const FakePin &pin) {
                                                                   return pin.messageId == message.id;
                                                               })}});
            }
        }
        chat["messages"] = std::move(messages);
        chats.push_back(std::move(chat));
    }
    return chats;
}

// The demo person's own profile as the server holds it.
Json profileJson(DemoWorkspace &demo)
{
    // The profile is copied whole; an accountId without a user record gives {} and not null.
    const Json *profile = demo.users.user(demo.accountId);
    return profile ? *profile : Json::object();
}

Json socketsJson(DemoWorkspace &demo)
{
    Json sockets = Json::array();
    for (const auto &connection : demo.server.connections()) {
        // The server's list can still hold closed connections, and those are left out. An open
        // socket that has not been accepted yet is kept with signedIn false, which lets a flow see
        // the step between connecting and signing in.
        if (!connection.open)
            continue;
        Json subscriptions = Json::array();
        for (const QString &chatId : demo.realtime.subscribedChats(connection.id))
            subscriptions.push_back(toStd(chatId));
        sockets.push_back(Json{{"id", connection.id},
                               {"signedIn", demo.realtime.acceptedConnections.contains(connection.id)},
                               {"subscriptions", std::move(subscriptions)}});
    }
    return sockets;
}

// The request log without the hooks' own requests: "METHOD /path".
Json requestsJson(const FakeWorkspaceServer &server)
{
    Json requests = Json::array();
    for (const FakeRequest &request : server.requests()) {
        // A flow that polls /_test/state would otherwise find its own polling among the client's
        // requests.
        if (!request.path.startsWith(u"/_test/"))
            requests.push_back(toStd(QString::fromLatin1(request.method) + u' ' + request.path));
    }
    return requests;
}

// The files the uploads service granted, by id, and what the storage (another origin, so not in
// the request log) received for each: "PUT /bucket/<id>" with the bytes that arrived, in order.
Json uploadsJson(FakeWorkspaceServer &server)
{
    Json uploads = Json::object();
    const FakeUploadsState &state = server.stateOf<FakeUploadsState>();
    for (auto it = state.uploads.cbegin(); it != state.uploads.cend(); ++it) {
        // completed follows from the attachment record, which is absent until the upload has been
        // finished; a file that was only granted therefore shows false.
        uploads[toStd(it.key())] = Json{{"fileName", toStd(it->fileName)},
                                        {"contentType", toStd(it->contentType)},
                                        {"size", it->size},
                                        {"completed", it->attachment.has_value()}};
    }
    Json puts = Json::array();
    // installFileRoutes creates the storage as a QObject child of the server, and that parentage
    // is how it is found here. If the parent changes, the lookup yields null and puts stays empty
    // without any error.
    if (const auto *storage = server.findChild<FakeUploadStorage *>()) {
        for (const FakeUploadStorage::Put &put : storage->puts()) {
            puts.push_back(Json{{"request", toStd(QString::fromLatin1(put.request.method) + u' '
                                                  + put.request.path)},
                                {"received", put.received},
                                {"complete", put.complete},
                                {"status", put.answeredStatus}});
        }
    }
    return Json{{"files", std::move(uploads)}, {"puts", std::move(puts)}};
}

// The workspace's gazebos in the server's list order, and the invitations it made.
Json gazebosJson(DemoWorkspace &demo)
{
    FakeGazebosState &state = demo.server.stateOf<FakeGazebosState>();
    Json gazebos = Json::array();
    // Gazebos and invitations go out whole, so a field that the routes add to them appears in the
    // snapshot with no change here.
    for (const auto &[id, gazebo] : state.gazebos)
        gazebos.push_back(gazebo);
    Json invitations = Json::array();
    for (const Json &invitation : std::as_const(state.invitations))
        invitations.push_back(invitation);
    return Json{{"list", gazebos}, {"invitations", invitations}};
}

// The workspace's administration: its members with their roles and access, its invites, and
// every workspace with its lifecycle state and who belongs to it.
Json workspaceJson(DemoWorkspace &demo)
{
    Json members = Json::array();
    // Only these four fields are passed on. A field the member lacks becomes null, and one it has
    // keeps its own JSON type because the default is a Json too.
    for (const Json &member : std::as_const(demo.workspace.members)) {
        members.push_back(Json{{"id", member.value("id", Json(nullptr))},
                               {"displayName", member.value("displayName", Json(nullptr))},
                               {"role", member.value("role", Json(nullptr))},
                               {"status", member.value("status", Json(nullptr))}});
    }
    Json invites = Json::array();
    for (const Json &invite : std::as_const(demo.workspace.invites)) {
        invites.push_back(Json{{"id", invite.value("id", Json(nullptr))},
                               {"email", invite.value("email", Json(nullptr))},
                               {"label", invite.value("label", Json(nullptr))},
                               {"state", invite.value("state", Json(nullptr))}});
    }
    Json workspaces = Json::array();
    for (const FakeWorkspace &workspace : std::as_const(demo.auth.workspaces)) {
        Json memberIds = Json::array();
        // Memberships are kept in one flat list for all workspaces, so it is filtered once per
        // workspace. A workspace without members is still listed, with an empty array.
        for (const FakeMembership &membership : std::as_const(demo.auth.memberships)) {
            if (membership.workspaceId == workspace.id)
                memberIds.push_back(toStd(membership.userId));
        }
        workspaces.push_back(Json{{"id", toStd(workspace.id)},
                                  {"name", fakeText(workspace.name)},
                                  {"pendingDeletion", workspace.pendingDeletion},
                                  {"members", std::move(memberIds)}});
    }
    // The workspace the client's latest request was made in (its X-Workspace-Id).
    Json lastHeader = nullptr;
    // Each match overwrites the one before, so the last request that carried the header decides.
    // Requests without it do not reset the value, and it stays null until a client request has
    // sent one.
    for (const FakeRequest &request : demo.server.requests()) {
        if (request.hasHeader("X-Workspace-Id") && !request.path.startsWith(u"/_test/"))
            lastHeader = request.header("X-Workspace-Id").toStdString();
    }
    return Json{{"members", std::move(members)},
                {"invites", std::move(invites)},
                {"workspaces", std::move(workspaces)},
                {"lastWorkspaceHeader", std::move(lastHeader)}};
}

Json stateJson(DemoWorkspace &demo)
{
    // The braces become a JSON object only because each entry is a pair that starts with a string.
    // One entry of another shape would silently turn the whole answer into an array.
    return Json{{"accountId", toStd(demo.accountId)},
                {"accounts", accountsJson(demo.auth)},
                {"validSessions", demo.auth.validSessionCount()},
                {"codes", codesJson(demo.auth)},
                {"chats", chatsJson(demo)},
                {"gazebos", gazebosJson(demo)},
                {"profile", profileJson(demo)},
                {"sockets", socketsJson(demo)},
                {"workspace", workspaceJson(demo)},
                {"held", demo.server.heldCount()},
                {"requests", requestsJson(demo.server)},
                {"uploads", uploadsJson(demo.server)}};
}

// Someone else's text arrives: the chat's feed gets it (live to the chat's subscribers), and
// the chat's row gets it as its last message with one more unread, live on the account feed.
FakeResponse deliverText(DemoWorkspace &demo, const FakeRequest &request)
{
    const auto chatId = fakeBodyText(request, "chatId");
    const auto senderId = fakeBodyText(request, "senderId");
    const auto text = fakeBodyText(request, "text");
    // The lookup is skipped when chatId is absent, and the check below tests record and senderId
    // before using them. An unknown chat, a missing field or a sender outside the chat all end in
    // the same 400, with nothing added.
    FakeChatRecord *record = chatId ? demo.chats.chat(*chatId) : nullptr;
    if (!record || !senderId || !text || !record->hasMember(*senderId))
        return fakeError(400, "invalid_request");

    // The result is held by reference and read again for the answer at the end, so no other
    // message should be added in between: growing the store could invalidate it.
    const FakeMessage &message = demo.messages.addText(*chatId, *senderId, *text);
    // The row is brought up to date before appendUpsert, since the event appended there is what
    // announces the row to the account's sockets.
    record->lastActivityAt = demo.clock.now();
    record->extra["lastMessage"] = Json{{"id", toStd(message.id)},
                                        {"senderId", toStd(*senderId)},
                                        {"senderName", toStd(demoDisplayName(demo, *senderId))},
                                        {"preview", toStd(*text)},
                                        {"sequence", message.sequence}};
    // A row at 3 goes to 4, and a row without a count starts at 1. The mention count is left as it
    // is.
    record->extra["unreadCount"] = record->extra.value("unreadCount", 0) + 1;

    demo.chats.appendUpsert(*chatId, demo.accountId);
    // appendUpsert has just added this event, so last() has an element to return. It is copied so
    // that the time and scope set below go only into what is sent and leave the stored event
    // unchanged.
    Json event = demo.chats.accountEvents.last();
    event["occurredAt"] = toStd(formatIso8601(demo.clock.now()));
    event["scope"] = Json{{"type", "account"}};
    // Sockets that are accepted get the event whether or not they subscribe to this chat, because
    // it belongs to the account feed. The test is the one behind signedIn in socketsJson.
    for (const auto &connection : demo.server.connections()) {
        if (connection.open && demo.realtime.acceptedConnections.contains(connection.id))
            demo.server.sendJson(connection.id, event);
    }
    return FakeResponse::json(Json{{"id", toStd(message.id)}});
}

// Unlike deliverText, this edits no chat row or message itself, so an event can announce something
// that the snapshot does not show. The answer is whatever publish or broadcast returned.
FakeResponse sendEvent(DemoWorkspace &demo, const FakeRequest &request)
{
    const auto type = fakeBodyText(request, "type");
    if (!type)
        return fakeError(400, "invalid_request");
    const Json &body = request.jsonBody();
    // value() throws on JSON that is not an object, but a type was read from this body above, so
    // it is one. Without data the event carries {}.
    const Json data = body.value("data", Json::object());
    const auto chatId = fakeBodyText(request, "chatId");
    const Json sent = chatId ? demo.realtime.publish(*chatId, *type, data)
                             : demo.realtime.broadcast(*type, data);
    return FakeResponse::json(sent);
}

FakeResponse failNext(DemoWorkspace &demo, const FakeRequest &request)
{
    const auto path = fakeBodyText(request, "path");
    const Json &body = request.jsonBody();
    // The status must be a JSON integer: 503 passes, while "503" and 503.5 are answered with 400.
    // That check is what makes the get<int>() below valid.
    const Json *status = findMember(body, "status");
    if (!path || !status || !status->is_number_integer())
        return fakeError(400, "invalid_request");
    // Without times a single request fails; with 2, the count handed on is two. The code is
    // optional and is passed on even when absent.
    const int times = body.value("times", 1);
    demo.server.failNext(*path, status->get<int>(), fakeBodyText(request, "code"), times);
    return FakeResponse::noContent();
}

} // namespace

// The handlers capture demo by reference and run long after this returns, so it must be called on
// the DemoWorkspace that lives as long as the server, not on a temporary. They read it when a
// request comes in, so anything seeded later is seen too.
void installDemoTestHooks(DemoWorkspace &demo)
{
    // Capturing this reference by reference binds the handlers to demo.server itself, so they stay
    // valid once the local name is gone.
    FakeWorkspaceServer &server = demo.server;
    server.on("GET", QStringLiteral("/_test/state"),
              [&demo](const FakeRequest &) { return FakeResponse::json(stateJson(demo)); });
    server.on("POST", QStringLiteral("/_test/messages"),
              [&demo](const FakeRequest &request) { return deliverText(demo, request); });
    server.on("POST", QStringLiteral("/_test/events"),
              [&demo](const FakeRequest &request) { return sendEvent(demo, request); });
    server.on("POST", QStringLiteral("/_test/hold"), [&server](const FakeRequest &request) {
        const auto path = fakeBodyText(request, "path");
        if (!path)
            return fakeError(400, "invalid_request");
        server.hold(*path);
        return FakeResponse::noContent();
    });
    server.on("POST", QStringLiteral("/_test/release"), [&server](const FakeRequest &request) {
        // A missing path is no error here, unlike in the hold route: it is the way to release
        // everything.
        server.release(fakeBodyText(request, "path").value_or(QString()));
        return FakeResponse::noContent();
    });
    server.on("POST", QStringLiteral("/_test/fail"),
              [&demo](const FakeRequest &request) { return failNext(demo, request); });
}

} // namespace quillora::test
