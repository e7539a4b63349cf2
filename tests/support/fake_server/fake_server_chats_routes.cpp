// The chat routes of the fake workspace server.

#include "fake_server_chats.h"
#include "fake_server_messages.h"
#include "fake_server_users.h"

#include <algorithm>
#include <variant>

namespace quillora::test {

namespace {

using Response = FakeResponse;

// Handlers for the chat routes, run on the shared chat state. A handler first finds the chat and
// tests the caller's rights and the input, and changes the chat only when no refusal is left, so a
// refused command leaves the chats as they were. The object holds nothing but two references,
// which lets route() build a fresh one for a request.
class ChatRoutes {
public:
    ChatRoutes(FakeWorkspaceServer &server, FakeChatsState &state) : m_server(server), m_state(state) {}

    void install()
    {
        route("GET", "/v1/chats/:chatId", &ChatRoutes::read);
        route("PATCH", "/v1/chats/:chatId", &ChatRoutes::update);
        route("DELETE", "/v1/chats/:chatId", &ChatRoutes::remove);
        route("GET", "/v1/chats/:chatId/threads", &ChatRoutes::threads);
        route("POST", "/v1/chats/:chatId/threads", &ChatRoutes::createThread);
        route("GET", "/v1/chats/:chatId/members", &ChatRoutes::members);
        route("POST", "/v1/chats/:chatId/members", &ChatRoutes::addMembers);
        route("DELETE", "/v1/chats/:chatId/members/:userId", &ChatRoutes::removeMember);
        route("PUT", "/v1/chats/:chatId/members/:userId/role", &ChatRoutes::setRole);
        route("POST", "/v1/chats/:chatId/owner", &ChatRoutes::transferOwnership);
        route("POST", "/v1/chats/:chatId/bots/:botId", &ChatRoutes::addBot);
        route("GET", "/v1/chats/:chatId/attachments", &ChatRoutes::attachments);
        route("PUT", "/v1/chats/:chatId/archive", &ChatRoutes::archive);
        route("PUT", "/v1/chats/:chatId/mute", &ChatRoutes::mute);
        route("PUT", "/v1/chats/:chatId/pin", &ChatRoutes::pin);
        route("PUT", "/v1/chats/:chatId/draft", &ChatRoutes::saveDraft);
        route("DELETE", "/v1/chats/:chatId/draft", &ChatRoutes::clearDraft);
        route("POST", "/v1/chats/:chatId/leave", &ChatRoutes::leave);
        route("POST", "/v1/chats/:chatId/join", &ChatRoutes::join);
        route("PATCH", "/v1/chats/:chatId/notify", &ChatRoutes::notify);
        route("GET", "/v1/chats/:chatId/invites", &ChatRoutes::invites);
        route("POST", "/v1/chats/:chatId/invites", &ChatRoutes::createInvite);
        route("POST", "/v1/chats/:chatId/invites/:inviteId/revoke", &ChatRoutes::revokeInvite);
        route("POST", "/v1/chats/:chatId/invites/:inviteId/resend", &ChatRoutes::resendInvite);
        // Literal paths last: a later route wins over ":chatId" for the paths both match.
        route("GET", "/v1/chats", &ChatRoutes::list);
        // Registered after GET "/v1/chats/:chatId", which also matches this path; in the other
        // order "sync" would be read as a chat id and normally answered with 404.
        route("GET", "/v1/chats/sync", &ChatRoutes::sync);
        route("GET", "/v1/threads/mine", &ChatRoutes::myThreads);
        route("POST", "/v1/chats/direct", &ChatRoutes::createDirect);
        route("POST", "/v1/chats/group", &ChatRoutes::createGroup);
    }

private:
    using Handler = Response (ChatRoutes::*)(const FakeRequest &, const QString &caller);

    // Wraps a handler with the steps the chat routes share: find the caller, note the command id,
    // run the method. A handler can therefore rely on a known caller and need not look at the
    // token.
    void route(const QByteArray &method, const char *pattern, Handler handler)
    {
        // The state outlives the server's routes (both live as long as the server).
        FakeChatsState *state = &m_state;
        FakeWorkspaceServer *server = &m_server;
        // The lambda captures the two pointers and not this, because installChatsRoutes registers
        // the routes from a temporary ChatRoutes that is gone before the first request arrives.
        m_server.on(method, QString::fromLatin1(pattern),
                    [state, server, handler](const FakeRequest &request) {
                        const auto caller = fakeCallerOf(*server, request);
                        if (!caller)
                            return fakeInvalidSession();
                        // Noted before the handler runs, so a command refused with 404 or 409 is
                        // still listed, and a repeated id is listed twice. A request without a
                        // known caller has already returned and leaves no trace here.
                        if (const auto commandId = fakeBodyText(request, "commandId"))
                            state->commandIds.append(*commandId);
                        ChatRoutes routes(*server, *state);
                        return (routes.*handler)(request, *caller);
                    });
    }

    // A chat made here is one the message routes serve too: its members read and write there.
    void shareWithMessages(const FakeChatRecord &chat)
    {
        FakeMessagesState &messages = m_server.stateOf<FakeMessagesState>();
        // A chat the message routes already know keeps the members it has there. The list passed
        // on below is a snapshot of the ids, taken when the chat is created.
        if (messages.chat(chat.id))
            return;
        QStringList members;
        for (const FakeChatMember &member : chat.members)
            members.append(member.userId);
        messages.addChat(chat.id, members);
    }

    // The chat of the path when the caller is one of its members.
    FakeChatRecord *memberChat(const FakeRequest &request, const QString &caller)
    {
        // An unknown chat and one the caller does not belong to both give null, so handlers answer
        // 404 for either and do not reveal that the chat exists. The pointer holds until chats are
        // added or removed.
        FakeChatRecord *chat = m_state.chat(request.param(QStringLiteral("chatId")));
        return chat && chat->hasMember(caller) ? chat : nullptr;
    }

    Response chatReply(const FakeChatRecord &chat, const QString &caller, int status = 200)
    {
        return Response::json({{"chat", m_state.rowJson(chat, caller)}}, status);
    }

    // --- reading

    Response list(const FakeRequest &request, const QString &caller)
    {
        // Only the exact value "true" selects the archive. Without the parameter, or with another
        // value, the caller gets the chats they have not archived.
        const bool archived = request.queryValue(QStringLiteral("archived")) == u"true";
        // Filtering comes before paging, so a cursor offset counts the chats this caller sees and
        // not positions in the stored list. The pointers stay valid because nothing is added to
        // the chats while the page is built.
        QList<const FakeChatRecord *> visible;
        for (const FakeChatRecord &chat : std::as_const(m_state.chats)) {
            if (chat.type != u"thread" && chat.hasMember(caller)
                && chat.archivedBy.contains(caller) == archived)
                visible.append(&chat);
        }
        const auto page = fakePageOf(request, visible.size(), QStringLiteral("c:"), 30);
        if (!page)
            return fakeError(400, "invalid_cursor");
        Json items = Json::array();
        for (qsizetype i = page->begin; i < page->end; ++i)
            items.push_back(m_state.rowJson(*visible.at(i), caller));
        // Tells the client where to start syncing: with five events stored it gets "acc:5", and a
        // later sync from there returns just what was added after this list.
        const qsizetype seen = m_state.accountEvents.size();
        return Response::json({{"items", items},
                               {"nextCursor", fakeText(page->nextCursor)},
                               {"accountCursor", toStd(QStringLiteral("acc:%1").arg(seen))},
                               {"accountSequence", seen}});
    }

    // Reads the account feed from the offset in the cursor. The caller is not used, so the feed is
    // the same for whoever asks, and the events keep the viewer they were rendered for.
    Response sync(const FakeRequest &request, const QString &)
    {
        const QString cursor = request.queryValue(QStringLiteral("cursor")).value_or(QString());
        bool ok = false;
        // A missing cursor or one with another prefix leaves ok false, and so does text after
        // "acc:" that is not a number. These cases end in the reset below.
        const qsizetype from = cursor.startsWith(u"acc:") ? cursor.mid(4).toLongLong(&ok) : -1;
        const qsizetype count = m_state.accountEvents.size();
        // A cursor that cannot be placed in the feed is not an error status but an answer with
        // resetRequired, which tells the client to load its list anew. An offset equal to count is
        // valid and gives no events.
        if (!ok || from < 0 || from > count)
            return Response::json({{"events", Json::array()}, {"resetRequired", true}});
        // With five events, cursor "acc:2" and limit 2, from is 2 and to is 4: the events at
        // indexes 2 and 3 are sent, nextCursor is "acc:4" and hasMore is true. At the end of the
        // feed the cursor comes back unchanged.
        const qsizetype to = std::min(count, from + fakeLimitOf(request, 100));
        Json events = Json::array();
        for (qsizetype i = from; i < to; ++i)
            events.push_back(m_state.accountEvents.at(i));
        return Response::json({{"events", events},
                               {"nextCursor", toStd(QStringLiteral("acc:%1").arg(to))},
                               {"hasMore", to < count},
                               {"resetRequired", false},
                               {"sequence", to}});
    }

    // Pages a thread list that the caller of this method has already filtered. Both thread routes
    // use the prefix "t:", so a cursor is just an offset and makes sense only with the route and
    // filter it came from.
    Response threadPage(const FakeRequest &request, const QString &caller,
                        const QList<const FakeChatRecord *> &threads, int defaultLimit)
    {
        const auto page = fakePageOf(request, threads.size(), QStringLiteral("t:"), defaultLimit);
        if (!page)
            return fakeError(400, "invalid_cursor");
        Json items = Json::array();
        for (qsizetype i = page->begin; i < page->end; ++i)
            items.push_back(m_state.rowJson(*threads.at(i), caller));
        return Response::json({{"items", items}, {"nextCursor", fakeText(page->nextCursor)}});
    }

    Response myThreads(const FakeRequest &request, const QString &caller)
    {
        QList<const FakeChatRecord *> threads;
        for (const FakeChatRecord &chat : std::as_const(m_state.chats)) {
            // Goes by who joined, not by membership: a thread copies its parent's members, so
            // testing hasMember would also list threads the caller never joined or has left.
            if (chat.type == u"thread" && chat.joined.contains(caller))
                threads.append(&chat);
        }
        return threadPage(request, caller, threads, 100);
    }

    // Lists the threads of one chat for its members, whether or not they joined them. Threads are
    // ordinary chat records tied to the parent by parentChatId, so the whole chat list is
    // searched.
    Response threads(const FakeRequest &request, const QString &caller)
    {
        const FakeChatRecord *group = memberChat(request, caller);
        if (!group)
            return fakeError(404, "chat_not_found");
        // Active threads are the default; only the exact value "archived" selects the others, so
        // one request never mixes the two.
        const bool archived = request.queryValue(QStringLiteral("state")) == u"archived";
        QList<const FakeChatRecord *> threads;
        for (const FakeChatRecord &chat : std::as_const(m_state.chats)) {
            if (chat.type == u"thread" && chat.parentChatId == group->id
                && chat.threadArchived == archived)
                threads.append(&chat);
        }
        return threadPage(request, caller, threads, 30);
    }

    Response read(const FakeRequest &request, const QString &caller)
    {
        const FakeChatRecord *chat = memberChat(request, caller);
        if (!chat)
            return fakeError(404, "chat_not_found");
        return Response::json({{"chat", m_state.detailsJson(*chat, caller)}});
    }

    Response members(const FakeRequest &request, const QString &caller)
    {
        const FakeChatRecord *chat = memberChat(request, caller);
        if (!chat)
            return fakeError(404, "chat_not_found");
        const auto page = fakePageOf(request, chat->members.size(), QStringLiteral("m:"), 50);
        if (!page)
            return fakeError(400, "invalid_cursor");
        // Worked out once for the caller, as it is the same for the whole page.
        const bool admin = chat->isAdministrator(caller);
        Json items = Json::array();
        for (qsizetype i = page->begin; i < page->end; ++i) {
            const FakeChatMember &member = chat->members.at(i);
            items.push_back(Json{
                {"userId", toStd(member.userId)},
                {"displayName", toStd(member.displayName)},
                {"role", toStd(member.role)},
                {"avatarUrl", nullptr},
                {"guest", member.guest},
                {"presence", Json{{"status", "offline"}, {"lastSeenAt", nullptr}}},
                {"capabilities",
                 Json{{"sendDirectMessage", !member.guest && member.userId != caller},
                      {"remove", admin && member.role != u"owner" && member.userId != caller}}}});
        }
        return Response::json({{"items", items}, {"nextCursor", fakeText(page->nextCursor)}});
    }

    Response attachments(const FakeRequest &request, const QString &caller)
    {
        const FakeChatRecord *chat = memberChat(request, caller);
        if (!chat)
            return fakeError(404, "chat_not_found");
        const QString category =
            request.queryValue(QStringLiteral("category")).value_or(QString());
        // A missing category reads as empty and is refused here too, so there is no listing across
        // both kinds.
        if (category != u"media" && category != u"files")
            return fakeError(400, "invalid_request");
        // The entries of the category are gathered first, so the offset counts within it. With 40
        // files and 10 media entries, a media request has ten items and no next cursor.
        QList<Json> entries;
        for (const Json &entry : chat->attachments) {
            if (lenientString(entry, "category") == category)
                entries.append(entry);
        }
        const auto page = fakePageOf(request, entries.size(), QStringLiteral("a:"), 30);
        if (!page)
            return fakeError(400, "invalid_cursor");
        Json items = Json::array();
        for (qsizetype i = page->begin; i < page->end; ++i)
            items.push_back(entries.at(i));
        return Response::json({{"items", items}, {"nextCursor", fakeText(page->nextCursor)}});
    }

    // --- creating

    Response createDirect(const FakeRequest &request, const QString &caller)
    {
        // The refusals come in a fixed order: no colleague given, then the caller naming
        // themselves. The colleague need not be known to the users' state; an unknown id is
        // accepted and serves as the title.
        const QString colleague = fakeBodyText(request, "colleagueId").value_or(QString());
        if (colleague.isEmpty())
            return fakeError(400, "invalid_request");
        if (colleague == caller)
            return fakeError(400, "self_chat_not_allowed");
        // There is one direct chat per pair: asking again, from either side, returns the existing
        // chat with status 200, while a new one answers 201.
        for (const FakeChatRecord &chat : std::as_const(m_state.chats)) {
            if (chat.type == u"direct" && chat.hasMember(caller) && chat.hasMember(colleague))
                return chatReply(chat, caller);
        }
        // Titled with the colleague's name where the directory knows it, and named there as the
        // colleague's direct chat, as the server does.
        QString title = colleague;
        Json *person = m_server.stateOf<FakeUsersState>().user(colleague);
        if (person && person->contains("displayName") && (*person)["displayName"].is_string())
            title = QString::fromStdString((*person)["displayName"].get<std::string>());
        FakeChatRecord &chat =
            m_state.addChat(m_state.newId(QStringLiteral("direct-")), QStringLiteral("direct"),
                            title, {{caller, caller}, {colleague, colleague}});
        // An existing directChatId is kept, so a value seeded by a test is not replaced; a missing
        // or null one is filled in with the new chat's id.
        if (person && (!person->contains("directChatId") || (*person)["directChatId"].is_null()))
            (*person)["directChatId"] = toStd(chat.id);
        // Done once the record is complete, since the member ids are read from it.
        shareWithMessages(chat);
        return chatReply(chat, caller, 201);
    }

    // Makes a group with the caller as its owner. A title of blanks is refused because it is
    // trimmed before the test, and the access type has no default: it must be "public" or
    // "private".
    Response createGroup(const FakeRequest &request, const QString &caller)
    {
        const QString title = fakeBodyText(request, "title").value_or(QString()).trimmed();
        const QString access = fakeBodyText(request, "accessType").value_or(QString());
        if (title.isEmpty() || (access != u"public" && access != u"private"))
            return fakeError(400, "invalid_request");
        QList<FakeChatMember> members{{caller, caller, QStringLiteral("owner")}};
        for (const QString &id : fakeBodyTexts(request, "memberIds")) {
            // The caller is already in the list as owner; without this test, naming themselves in
            // memberIds would add a second entry as a plain member.
            if (id != caller)
                members.append({id, id});
        }
        FakeChatRecord &chat = m_state.addChat(m_state.newId(QStringLiteral("group-")),
                                               QStringLiteral("group"), title, members);
        // addChat leaves the default "private", so the requested access is set through the
        // reference before the reply is rendered.
        chat.accessType = access;
        shareWithMessages(chat);
        return chatReply(chat, caller, 201);
    }

    // Opens a thread on a message of a chat the caller belongs to. The caller becomes its creator
    // and joins it at once, while the other members must join themselves.
    Response createThread(const FakeRequest &request, const QString &caller)
    {
        const FakeChatRecord *group = memberChat(request, caller);
        if (!group)
            return fakeError(404, "chat_not_found");
        const auto root = fakeBodyText(request, "rootMessageId");
        // A thread cannot hang below another thread. This shares its refusal with a missing or
        // empty root message; the message id itself is not looked up.
        if (!root || root->isEmpty() || group->type == u"thread")
            return fakeError(409, "thread_root_not_allowed");
        // A copy is needed: addThread appends to the chat list, which may move the records, and
        // reads the parent id again after that. A reference to group->id could then point at freed
        // memory, and group must not be used below either.
        const QString groupId = group->id;
        FakeChatRecord &thread =
            m_state.addThread(groupId, m_state.newId(QStringLiteral("thread-")), *root, caller,
                              fakeBodyText(request, "title").value_or(QString()));
        shareWithMessages(thread);
        return chatReply(thread, caller, 201);
    }

    // --- commands

    Response update(const FakeRequest &request, const QString &caller)
    {
        FakeChatRecord *chat = memberChat(request, caller);
        if (!chat)
            return fakeError(404, "chat_not_found");
        const bool thread = chat->type == u"thread";
        // A thread is changed by its creator alone, even where the caller administers it; other
        // chats need an owner or admin.
        if (thread ? chat->createdBy != caller : !chat->isAdministrator(caller))
            return fakeError(403, thread ? "thread_rename_forbidden" : "group_action_forbidden");
        const Json &body = request.jsonBody();
        // Absent members leave the record as it is. The title changes only when a string is given,
        // so null does not clear it.
        if (const auto title = lenientString(body, "title"))
            chat->title = *title;
        // Presence is tested apart from the value: a description that is there but null clears the
        // old one, while a body without it keeps the old one.
        if (findMember(body, "description"))
            chat->description = lenientString(body, "description");
        // An id such as "a7" becomes "/v1/attachments/a7/download", a value that is not a string
        // clears the avatar, and no member at all leaves it unchanged.
        if (const Json *avatar = findMember(body, "avatarAttachmentId")) {
            chat->avatarUrl = avatar->is_string()
                                  ? std::optional(QStringLiteral("/v1/attachments/%1/download")
                                                      .arg(toQString(avatar->get<std::string>())))
                                  : std::nullopt;
        }
        return thread ? chatReply(*chat, caller) : Response::json({{"ok", true}});
    }

    Response remove(const FakeRequest &request, const QString &caller)
    {
        FakeChatRecord *chat = memberChat(request, caller);
        if (!chat)
            return fakeError(404, "chat_not_found");
        // Either side may delete a direct chat; other types, threads included, need the owner's
        // role. An admin is refused.
        if (chat->type != u"direct" && chat->roleOf(caller) != u"owner")
            return fakeError(403, "group_action_forbidden");
        // Copied because the chat pointer leads into the list that removeIf is rearranging, so its
        // id cannot be compared against during the removal.
        const QString id = chat->id;
        m_state.chats.removeIf([&](const FakeChatRecord &entry) { return entry.id == id; });
        return Response::json({{"deleted", true}});
    }

    // Archives the chat for the caller alone. Unlike pin and mute it carries no expected version
    // and does not raise one, so repeating the request gives the same answer.
    Response archive(const FakeRequest &request, const QString &caller)
    {
        FakeChatRecord *chat = memberChat(request, caller);
        if (!chat)
            return fakeError(404, "chat_not_found");
        const auto archived = lenientBool(request.jsonBody(), "archived");
        if (!archived)
            return fakeError(400, "invalid_request");
        if (*archived)
            chat->archivedBy.insert(caller);
        else
            chat->archivedBy.remove(caller);
        return Response::json({{"chatId", toStd(chat->id)}, {"archived", *archived}});
    }

    // A pin or mute change with its expected version.
    Response preference(const FakeRequest &request, const QString &caller, const char *key,
                        QSet<QString> FakeChatRecord::*set)
    {
        // Serves both pin and mute: key names the member of the body, and set is the per-person
        // set of the record to change.
        FakeChatRecord *chat = memberChat(request, caller);
        if (!chat)
            return fakeError(404, "chat_not_found");
        const auto value = lenientBool(request.jsonBody(), key);
        const auto expected = lenientInt(request.jsonBody(), "expectedVersion");
        if (!value || !expected)
            return fakeError(400, "invalid_request");
        // Pin and mute share one version per person. From version 0, a pin expecting 0 succeeds
        // and makes it 1; a mute still expecting 0 is then refused with 409, and one expecting 1
        // makes it 2. Other members have their own count and are not affected.
        if (*expected != chat->preferencesVersion.value(caller, 0))
            return fakeError(409, "preference_conflict");
        if (*value)
            (chat->*set).insert(caller);
        else
            (chat->*set).remove(caller);
        // Raised even when the value was already set, so the client must take the new version from
        // the reply before its next change.
        chat->preferencesVersion[caller] = *expected + 1;
        return chatReply(*chat, caller);
    }

    Response mute(const FakeRequest &request, const QString &caller)
    {
        return preference(request, caller, "muted", &FakeChatRecord::mutedBy);
    }

    Response pin(const FakeRequest &request, const QString &caller)
    {
        return preference(request, caller, "pinned", &FakeChatRecord::pinnedBy);
    }

    // The draft command's chat when its expected revision holds; else the refusal.
    std::variant<FakeChatRecord *, Response> draftChat(const FakeRequest &request,
                                                       const QString &caller)
    {
        FakeChatRecord *chat = memberChat(request, caller);
        if (!chat)
            return fakeError(404, "chat_not_found");
        const auto expected = lenientInt(request.jsonBody(), "expectedRevision");
        if (!expected)
            return fakeError(400, "invalid_request");
        // Compares with the caller's own revision, 0 before the first draft, which is also what
        // rowJson reports in that case.
        if (*expected != chat->draftRevision.value(caller, 0))
            return fakeError(409, "draft_conflict");
        // The revision is raised here, after the last refusal, and not in the callers. They must
        // therefore carry out their change without refusing, or the revision would move with no
        // draft change behind it.
        chat->draftRevision[caller] = *expected + 1;
        return chat;
    }

    // Replaces the caller's draft as a whole. Missing text is stored as empty and a missing reply
    // as null, so nothing of an earlier draft survives.
    Response saveDraft(const FakeRequest &request, const QString &caller)
    {
        auto checked = draftChat(request, caller);
        if (auto *refused = std::get_if<Response>(&checked))
            return *refused;
        FakeChatRecord *chat = std::get<FakeChatRecord *>(checked);
        const Json &body = request.jsonBody();
        const Json *reply = findMember(body, "replyToMessageId");
        // draftChat has already raised the revision, so the draft carries the new number and
        // agrees with draftRevision in the row: a save expecting 4 stores 5 in both.
        chat->drafts[caller] = Json{{"revision", chat->draftRevision.value(caller)},
                                    {"text", toStd(lenientString(body, "text").value_or(QString()))},
                                    {"replyToMessageId", reply ? *reply : Json(nullptr)},
                                    {"updatedAt", toStd(formatIso8601(m_state.now()))}};
        return chatReply(*chat, caller);
    }

    Response clearDraft(const FakeRequest &request, const QString &caller)
    {
        auto checked = draftChat(request, caller);
        if (auto *refused = std::get_if<Response>(&checked))
            return *refused;
        FakeChatRecord *chat = std::get<FakeChatRecord *>(checked);
        // The draft goes but its raised revision stays, so a late save made against the old
        // revision is refused with 409 and cannot bring the text back.
        chat->drafts.remove(caller);
        return chatReply(*chat, caller);
    }

    Response leave(const FakeRequest &request, const QString &caller)
    {
        FakeChatRecord *chat = memberChat(request, caller);
        if (!chat)
            return fakeError(404, "chat_not_found");
        if (chat->type == u"thread") {
            // Leaving a thread ends only the joined mark. The caller stays in its member list and
            // so can still read it and join again.
            chat->joined.remove(caller);
            return chatReply(*chat, caller);
        }
        if (chat->type == u"direct")
            return fakeError(409, "group_command_not_allowed");
        // Tested before the owners are counted, so a sole member who is also the owner gets
        // "last_member_required" and not "last_owner_required".
        if (chat->members.size() == 1)
            return fakeError(409, "last_member_required");
        // An owner may go only while another remains. With two owners one can leave; a single
        // owner has to transfer ownership first.
        const auto owners = std::count_if(chat->members.cbegin(), chat->members.cend(),
                                          [](const FakeChatMember &m) { return m.role == u"owner"; });
        if (chat->roleOf(caller) == u"owner" && owners == 1)
            return fakeError(409, "last_owner_required");
        chat->members.removeIf([&](const FakeChatMember &m) { return m.userId == caller; });
        return Response::json({{"left", true}});
    }

    Response join(const FakeRequest &request, const QString &caller)
    {
        FakeChatRecord *chat = memberChat(request, caller);
        // Joining needs membership, which the thread copied from its parent. A chat of another
        // type is answered as not found, and joining twice changes nothing.
        if (!chat || chat->type != u"thread")
            return fakeError(404, "chat_not_found");
        chat->joined.insert(caller);
        return chatReply(*chat, caller);
    }

    // Sets how the caller is notified about a thread. Membership is enough, joining is not
    // required, and until a level is stored the row shows "all".
    Response notify(const FakeRequest &request, const QString &caller)
    {
        FakeChatRecord *chat = memberChat(request, caller);
        if (!chat || chat->type != u"thread")
            return fakeError(404, "chat_not_found");
        const QString level = fakeBodyText(request, "notify").value_or(QString());
        if (level != u"all" && level != u"mentions" && level != u"none")
            return fakeError(400, "invalid_request");
        chat->notify[caller] = level;
        return chatReply(*chat, caller);
    }

    // The group when the caller administers it; else the refusal.
    std::variant<FakeChatRecord *, Response> administeredGroup(const FakeRequest &request,
                                                               const QString &caller)
    {
        // The gate for member, bot and invite commands. The order decides the answer: outsiders
        // get 404, then direct chats and threads get 409 whatever the caller's role, and only then
        // is a plain member refused with 403. Other types, such as channels, pass as groups do.
        FakeChatRecord *chat = memberChat(request, caller);
        if (!chat)
            return fakeError(404, "chat_not_found");
        if (chat->type == u"direct" || chat->type == u"thread")
            return fakeError(409, "group_command_not_allowed");
        if (!chat->isAdministrator(caller))
            return fakeError(403, "group_action_forbidden");
        return chat;
    }

    Response addMembers(const FakeRequest &request, const QString &caller)
    {
        auto checked = administeredGroup(request, caller);
        if (auto *refused = std::get_if<Response>(&checked))
            return *refused;
        FakeChatRecord *chat = std::get<FakeChatRecord *>(checked);
        const QStringList ids = fakeBodyTexts(request, "memberIds");
        // The whole list is checked before anyone is added, so the command does all or nothing:
        // with u2 already in the chat, a request for u2 and u5 is refused and u5 is not added.
        for (const QString &id : ids) {
            if (chat->hasMember(id))
                return fakeError(409, "member_already_active");
        }
        for (const QString &id : ids)
            chat->members.append({id, id});
        return Response::json({{"memberCount", chat->members.size()}});
    }

    Response addBot(const FakeRequest &request, const QString &caller)
    {
        auto checked = administeredGroup(request, caller);
        if (auto *refused = std::get_if<Response>(&checked))
            return *refused;
        FakeChatRecord *chat = std::get<FakeChatRecord *>(checked);
        const QString botId = request.param(QStringLiteral("botId"));
        if (chat->hasMember(botId))
            return fakeError(409, "bot_already_member");
        // The last two values are guest and bot: the entry is an ordinary member marked as a bot.
        // Its id doubles as the display name.
        chat->members.append({botId, botId, QStringLiteral("member"), false, true});
        return Response::json({{"memberCount", chat->members.size()}});
    }

    Response removeMember(const FakeRequest &request, const QString &caller)
    {
        auto checked = administeredGroup(request, caller);
        if (auto *refused = std::get_if<Response>(&checked))
            return *refused;
        FakeChatRecord *chat = std::get<FakeChatRecord *>(checked);
        const QString userId = request.param(QStringLiteral("userId"));
        // Used only for the checks before the removal; removeIf shifts the entries, so this
        // pointer must not be read after it.
        const FakeChatMember *member = chat->member(userId);
        if (!member)
            return fakeError(404, "member_not_found");
        // An owner cannot be removed this way, even by another owner. An owner goes by leaving, or
        // loses the role by transfer first.
        if (member->role == u"owner")
            return fakeError(403, "group_action_forbidden");
        chat->members.removeIf([&](const FakeChatMember &m) { return m.userId == userId; });
        return Response::json({{"memberCount", chat->members.size()}});
    }

    // Switches a member between "admin" and "member". Ownership is neither given nor taken here:
    // the role "owner" is refused as input, and a member who holds it is refused as a target.
    Response setRole(const FakeRequest &request, const QString &caller)
    {
        auto checked = administeredGroup(request, caller);
        if (auto *refused = std::get_if<Response>(&checked))
            return *refused;
        FakeChatRecord *chat = std::get<FakeChatRecord *>(checked);
        const QString role = fakeBodyText(request, "role").value_or(QString());
        // The role is checked before the member is looked up, so a bad role for an unknown person
        // gives 400 and not 404.
        if (role != u"admin" && role != u"member")
            return fakeError(400, "invalid_request");
        FakeChatMember *member = chat->member(request.param(QStringLiteral("userId")));
        if (!member)
            return fakeError(404, "member_not_found");
        if (member->role == u"owner")
            return fakeError(409, "last_owner_required");
        member->role = role;
        return Response::json({{"userId", toStd(member->userId)}, {"role", toStd(role)}});
    }

    // Hands the caller's ownership to another member. It does not go through administeredGroup,
    // because being an admin is not enough: the caller must be an owner.
    Response transferOwnership(const FakeRequest &request, const QString &caller)
    {
        FakeChatRecord *chat = memberChat(request, caller);
        if (!chat)
            return fakeError(404, "chat_not_found");
        if (chat->roleOf(caller) != u"owner")
            return fakeError(403, "group_action_forbidden");
        FakeChatMember *next = chat->member(fakeBodyText(request, "userId").value_or(QString()));
        if (!next)
            return fakeError(404, "member_not_found");
        // Only roles are written and the list keeps its length, so next stays valid through both
        // lines. When u1 hands over to u2, u2 becomes owner and u1 stays on as admin; the caller's
        // lookup cannot fail, as the owner test above found them.
        next->role = QStringLiteral("owner");
        chat->member(caller)->role = QStringLiteral("admin");
        return Response::json({{"ownerId", toStd(next->userId)}});
    }

    // --- guest invites

    Response invites(const FakeRequest &request, const QString &caller)
    {
        // Reading the invites needs the same rights as managing them, so a plain member gets 403.
        // Revoked invites stay in the list with their state.
        auto checked = administeredGroup(request, caller);
        if (auto *refused = std::get_if<Response>(&checked))
            return *refused;
        const FakeChatRecord *chat = std::get<FakeChatRecord *>(checked);
        const auto page = fakePageOf(request, chat->invites.size(), QStringLiteral("i:"), 100);
        if (!page)
            return fakeError(400, "invalid_cursor");
        Json items = Json::array();
        for (qsizetype i = page->begin; i < page->end; ++i)
            items.push_back(chat->invites.at(i));
        return Response::json({{"invites", items}, {"nextCursor", fakeText(page->nextCursor)}});
    }

    // Creates a guest invite with the defaults of addInvite, then applies what the request names.
    // Invites exist for private groups only; a public one is refused before an id is drawn.
    Response createInvite(const FakeRequest &request, const QString &caller)
    {
        auto checked = administeredGroup(request, caller);
        if (auto *refused = std::get_if<Response>(&checked))
            return *refused;
        FakeChatRecord *chat = std::get<FakeChatRecord *>(checked);
        if (chat->accessType != u"private")
            return fakeError(409, "group_guest_invites_private_only");
        const QString inviteId = m_state.newId(QStringLiteral("invite-"));
        // The reference leads into the chat's invite list, so the changes below reach the stored
        // invite as well as the reply. It holds until another invite is appended.
        Json &invite = m_state.addInvite(chat->id, inviteId,
                                         fakeBodyText(request, "email").value_or(QString()));
        if (const auto label = fakeBodyText(request, "label"))
            invite["label"] = toStd(*label);
        // Replaces the default of seven days: 3600 makes the invite expire one hour from now.
        if (const auto seconds = lenientInt(request.jsonBody(), "expiresInSeconds"))
            invite["expiresAt"] =
                toStd(formatIso8601(m_state.now() + std::chrono::seconds(*seconds)));
        // The address is derived from the invite id and is part of this reply only; it is not
        // stored, so the invite list does not show it.
        return Response::json(
            {{"invite", invite},
             {"url", toStd(QStringLiteral("https://quillora.example/g/%1-secret").arg(inviteId))}},
            201);
    }

    // Returns a pointer into the chat's list so that revokeInvite can change the entry in place,
    // or null for an id this chat does not have. An invite of another chat is thus not found.
    Json *inviteOf(FakeChatRecord &chat, const QString &inviteId)
    {
        for (Json &invite : chat.invites) {
            if (lenientString(invite, "id") == inviteId)
                return &invite;
        }
        return nullptr;
    }

    // Marks the invite and keeps it, so it remains listed. Revoking it again succeeds and moves
    // revokedAt to the current time.
    Response revokeInvite(const FakeRequest &request, const QString &caller)
    {
        auto checked = administeredGroup(request, caller);
        if (auto *refused = std::get_if<Response>(&checked))
            return *refused;
        Json *invite = inviteOf(*std::get<FakeChatRecord *>(checked),
                                request.param(QStringLiteral("inviteId")));
        if (!invite)
            return fakeError(404, "group_invite_not_found");
        (*invite)["state"] = "revoked";
        (*invite)["revokedAt"] = toStd(formatIso8601(m_state.now()));
        return Response::json({{"invite", *invite}});
    }

    // Answers whether an invite could be sent again, and changes nothing: the invite keeps its
    // expiry and counts, and the reply is an empty object. The stored state alone decides, so a
    // revoked invite gets 409.
    Response resendInvite(const FakeRequest &request, const QString &caller)
    {
        auto checked = administeredGroup(request, caller);
        if (auto *refused = std::get_if<Response>(&checked))
            return *refused;
        const Json *invite = inviteOf(*std::get<FakeChatRecord *>(checked),
                                      request.param(QStringLiteral("inviteId")));
        if (!invite)
            return fakeError(404, "group_invite_not_found");
        if (lenientString(*invite, "state") != u"active")
            return fakeError(409, "group_invite_not_resendable");
        return Response::json(Json::object());
    }

    // Neither is owned; the state is the one kept by this same server, so the two belong together.
    FakeWorkspaceServer &m_server;
    FakeChatsState &m_state;
};

} // namespace

// Ties the chat state to the clock and registers the routes. Only a pointer to the clock is kept,
// so the clock must stay alive as long as requests or seeding calls can use it.
FakeChatsState &installChatsRoutes(FakeWorkspaceServer &server, Clock &clock)
{
    FakeChatsState &state = server.stateOf<FakeChatsState>();
    // Needed before the first seeding or request that asks for now(), which reads through this
    // pointer without a test.
    state.clock = &clock;
    ChatRoutes(server, state).install();
    return state;
}

} // namespace quillora::test
