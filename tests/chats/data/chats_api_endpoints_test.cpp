// Every endpoint of the chats client as the server sees it: method, encoded path, query in
// order, headers in order and the body's members in order.

#include "chats_fixture.h"

using namespace quillora;
using namespace quillora::test;

namespace {

// Identifiers that must each stay one path segment.
const QString kChat = QStringLiteral("c/1 ü?#%+&=..");
// The slash becomes %2F, or the id would split into two segments. The space becomes %20 and not a
// plus, and "ü" becomes its two UTF-8 bytes, %C3%BC. The dots stay as they are.
const QByteArray kChatSegment = "c%2F1%20%C3%BC%3F%23%25%2B%26%3D..";
const QString kUser = QStringLiteral("u?2");
const QByteArray kUserSegment = "u%3F2";
const QString kBot = QStringLiteral("bot#1");
const QByteArray kBotSegment = "bot%231";
// Used as a cursor. It holds the characters that would end or split a query value if they were
// sent unencoded.
const QString kOdd = QStringLiteral("x+y&z=1 /?#% ..ü");

// One call and the request it must cause. The call is wrapped in a lambda, so nothing is sent
// until check runs it, and calls with different results fit into one table.
struct EndpointCase {
    const char *name;
    std::function<QCoro::Task<>()> call;
    QByteArray method;
    // The path as sent, before any decoding. A decoded path could not show whether a slash inside
    // an id was encoded.
    QByteArray rawPath;
    QueryList query;
    const char *body; // compact JSON, members in order; nullptr for none
};

// One reply every reader of the client accepts.
FakeResponse anyReply()
{
    // Combines a chat, empty lists and a null cursor, so that a single reply serves list, detail
    // and command calls alike and the table needs no reply per case.
    return FakeResponse::json(parseJson(
        R"({"chat":{"id":"c1","title":"T"},"items":[],"events":[],"nextCursor":null})"));
}

class ChatsApiEndpoints : public ChatsFixture {
protected:
    // Runs one case and compares the whole request. The body flag is passed by the caller and not
    // taken from c.body, because it decides which headers must be there.
    void check(const EndpointCase &c, bool hasBody)
    {
        SCOPED_TRACE(c.name);
        // Forgets the requests of the previous case, so that lastRequest can only give one made by
        // this call. Without it, a call that sent nothing would be checked against an old request.
        server.clearRequests();
        // The reply must be set before the call. The pattern matches any path, so a wrong path
        // fails in the comparison below and not for want of a reply.
        server.respondNext(QStringLiteral("/*"), anyReply());
        test::waitFor(c.call());
        const auto request = server.lastRequest();
        ASSERT_TRUE(request);
        EXPECT_EQ(request->method, c.method);
        EXPECT_EQ(request->rawPath, c.rawPath);
        EXPECT_EQ(request->query, c.query);
        // A case without a body expects empty bytes, which differs from a case that sends "{}".
        EXPECT_EQ(compactBody(*request), QByteArray(c.body ? c.body : ""));
        // The order matters, not just the presence. The second list is the same without
        // Content-Type, which a request without a body must not carry.
        const QList<QByteArray> names = {"X-Quillora-Client-Contract", "Authorization",
                                         "Content-Type", "Accept", "X-Workspace-Id"};
        const QList<QByteArray> withoutBody = {"X-Quillora-Client-Contract", "Authorization",
                                               "Accept", "X-Workspace-Id"};
        EXPECT_EQ(headerOrder(*request, names), hasBody ? names : withoutBody);
        EXPECT_EQ(request->header("Authorization"), "Bearer " + token.toUtf8());
        if (hasBody)
            EXPECT_EQ(request->header("Content-Type"), "application/json");
    }
};

} // namespace

TEST_F(ChatsApiEndpoints, ReadingCalls)
{
    const QByteArray chat = "/v1/chats/" + kChatSegment;
    // The query is compared in order, and the order differs between calls: sync puts the cursor
    // before the limit, while most paged calls put it after. An absent cursor sends no parameter
    // at all, and archived is sent only when true, so a false value gives the same query as
    // leaving it out.
    const EndpointCase cases[] = {
        {"list", [&]() -> QCoro::Task<> { co_await api.list(token); }, "GET", "/v1/chats",
         {{"limit", "30"}}, nullptr},
        {"list archived, no cursor",
         [&]() -> QCoro::Task<> { co_await api.list(token, true); }, "GET", "/v1/chats",
         {{"limit", "30"}, {"archived", "true"}}, nullptr},
        {"list with both", [&]() -> QCoro::Task<> { co_await api.list(token, true, kOdd); },
         "GET", "/v1/chats", {{"limit", "30"}, {"cursor", kOdd}, {"archived", "true"}}, nullptr},
        {"list not archived",
         [&]() -> QCoro::Task<> { co_await api.list(token, false, QStringLiteral("c:30")); },
         "GET", "/v1/chats", {{"limit", "30"}, {"cursor", "c:30"}}, nullptr},
        {"sync", [&]() -> QCoro::Task<> { co_await api.sync(kOdd, token); }, "GET",
         "/v1/chats/sync", {{"cursor", kOdd}, {"limit", "100"}}, nullptr},
        {"my threads", [&]() -> QCoro::Task<> { co_await api.myThreads(std::nullopt, token); },
         "GET", "/v1/threads/mine", {{"limit", "100"}}, nullptr},
        {"my threads, next page",
         [&]() -> QCoro::Task<> { co_await api.myThreads(QStringLiteral("t:1"), token); }, "GET",
         "/v1/threads/mine", {{"limit", "100"}, {"cursor", "t:1"}}, nullptr},
        {"active threads",
         [&]() -> QCoro::Task<> { co_await api.threads(false, std::nullopt, kChat, token); },
         "GET", chat + "/threads", {{"state", "active"}, {"limit", "30"}}, nullptr},
        {"archived threads",
         [&]() -> QCoro::Task<> { co_await api.threads(true, kOdd, kChat, token); }, "GET",
         chat + "/threads", {{"state", "archived"}, {"limit", "30"}, {"cursor", kOdd}}, nullptr},
        {"thread", [&]() -> QCoro::Task<> { co_await api.thread(token, kChat); }, "GET", chat, {},
         nullptr},
        {"group title", [&]() -> QCoro::Task<> { co_await api.groupTitle(kChat, token); }, "GET",
         chat, {}, nullptr},
        {"group details", [&]() -> QCoro::Task<> { co_await api.groupDetails(kChat, token); },
         "GET", chat, {}, nullptr},
        {"members", [&]() -> QCoro::Task<> { co_await api.members(kChat, std::nullopt, token); },
         "GET", chat + "/members", {{"limit", "50"}}, nullptr},
        {"members, next page",
         [&]() -> QCoro::Task<> { co_await api.members(kChat, kOdd, token); }, "GET",
         chat + "/members", {{"limit", "50"}, {"cursor", kOdd}}, nullptr},
        {"media",
         [&]() -> QCoro::Task<> {
             // The category's name is what appears in the query, followed by the limit. Without a
             // cursor the query ends there.
             co_await api.attachments(ChatAttachmentCategory::media, kChat, std::nullopt, token);
         },
         "GET", chat + "/attachments", {{"category", "media"}, {"limit", "30"}}, nullptr},
        {"files, next page",
         [&]() -> QCoro::Task<> {
             // Same endpoint with the other category and a cursor, which comes last here.
             co_await api.attachments(ChatAttachmentCategory::files, kChat, kOdd, token);
         },
         "GET", chat + "/attachments", {{"category", "files"}, {"limit", "30"}, {"cursor", kOdd}},
         nullptr},
        {"access", [&]() -> QCoro::Task<> { co_await api.accessTo(kChat, token); }, "GET", chat,
         {}, nullptr},
    };
    for (const EndpointCase &c : cases)
        check(c, false);
    // "+", "&" and "=" of a query value stay inside it on the wire.
    test::waitFor(api.sync(kOdd, token));
    // Checks the raw query, because the decoded one above would look right even if the client and
    // the server shared a mistake. "x+y&z=1 " must travel as x%2By%26z%3D1%20. The closing "&"
    // shows that the value ends where the limit begins.
    EXPECT_TRUE(server.lastRequest()->rawQuery.startsWith("cursor=x%2By%26z%3D1%20%2F%3F%23%25%20..%C3%BC&"))
        << server.lastRequest()->rawQuery.toStdString();
}

TEST_F(ChatsApiEndpoints, CreatingCallsAndCommands)
{
    const QByteArray chat = "/v1/chats/" + kChatSegment;
    // Each of these carries a JSON body, DELETE included. A call with nothing to tell, such as
    // delete, leave or join, still sends "{}", so the Content-Type header is expected throughout.
    // Bodies are compared as text, which makes the order of members part of the check.
    const EndpointCase cases[] = {
        {"direct", [&]() -> QCoro::Task<> { co_await api.createDirect(kUser, token); }, "POST",
         "/v1/chats/direct", {}, R"({"colleagueId":"u?2"})"},
        {"group",
         [&]() -> QCoro::Task<> {
             // The arguments come in another order than the members of the body: access type,
             // member ids, token and title here, but title, memberIds and accessType on the wire.
             co_await api.createGroup(QStringLiteral("private"), {kUser, QStringLiteral("u3")},
                                      token, QStringLiteral("Команда"));
         },
         "POST", "/v1/chats/group", {},
         R"({"title":"Команда","memberIds":["u?2","u3"],"accessType":"private"})"},
        {"update group, plain",
         [&]() -> QCoro::Task<> {
             // With no new avatar and neither flag set, avatarAttachmentId is left out entirely.
             // Sending null instead would mean removing the avatar, as the last of the three
             // update cases shows.
             co_await api.updateGroup(std::nullopt, kChat, false, false, QStringLiteral("cmd"),
                                      QStringLiteral("О нас"), token, QStringLiteral("Т"));
         },
         "PATCH", chat, {}, R"({"commandId":"cmd","title":"Т","description":"О нас"})"},
        {"update group, new avatar",
         [&]() -> QCoro::Task<> {
             // A missing description is sent as null even though no flag is set, unlike a missing
             // avatar, which is left out.
             co_await api.updateGroup(QStringLiteral("att"), kChat, false, false,
                                      QStringLiteral("cmd"), std::nullopt, token,
                                      QStringLiteral("Т"));
         },
         "PATCH", chat, {},
         R"({"commandId":"cmd","title":"Т","description":null,"avatarAttachmentId":"att"})"},
        {"update group, clear and remove",
         [&]() -> QCoro::Task<> {
             // Both flags are set together with values for the same fields. The flags win: the
             // description "x" and the avatar "att" are both sent as null.
             co_await api.updateGroup(QStringLiteral("att"), kChat, true, true,
                                      QStringLiteral("cmd"), QStringLiteral("x"), token,
                                      QStringLiteral("Т"));
         },
         "PATCH", chat, {},
         R"({"commandId":"cmd","title":"Т","description":null,"avatarAttachmentId":null})"},
        {"archive", [&]() -> QCoro::Task<> { co_await api.setArchived(true, kChat, token); },
         "PUT", chat + "/archive", {}, R"({"archived":true})"},
        {"unarchive", [&]() -> QCoro::Task<> { co_await api.setArchived(false, kChat, token); },
         "PUT", chat + "/archive", {}, R"({"archived":false})"},
        {"mute",
         [&]() -> QCoro::Task<> {
             // The number is the version the caller expects the setting to have, and it goes out
             // unchanged as expectedVersion.
             co_await api.setMuted(kChat, QStringLiteral("cmd"), 4, true, token);
         },
         "PUT", chat + "/mute", {}, R"({"commandId":"cmd","expectedVersion":4,"muted":true})"},
        {"pin",
         [&]() -> QCoro::Task<> {
             // Covers zero and false together: both must be written out and not dropped as if they
             // were missing.
             co_await api.setPinned(kChat, QStringLiteral("cmd"), 0, false, token);
         },
         "PUT", chat + "/pin", {}, R"({"commandId":"cmd","expectedVersion":0,"pinned":false})"},
        {"save draft",
         [&]() -> QCoro::Task<> {
             // The revision comes from the caller, while the version member is 1 in both draft
             // cases and isn't an argument. A draft without a reply says so with an explicit null.
             co_await api.saveDraft(kChat, QStringLiteral("cmd"), 2, std::nullopt, token,
                                    QStringLiteral("Привет"));
         },
         "PUT", chat + "/draft", {},
         R"({"commandId":"cmd","expectedRevision":2,"version":1,"text":"Привет","replyToMessageId":null})"},
        {"save draft with a reply",
         [&]() -> QCoro::Task<> {
             // A null QString is sent as an empty string and not as null, so a draft can consist
             // of a reply alone.
             co_await api.saveDraft(kChat, QStringLiteral("cmd"), 3, QStringLiteral("m1"), token,
                                    QString());
         },
         "PUT", chat + "/draft", {},
         R"({"commandId":"cmd","expectedRevision":3,"version":1,"text":"","replyToMessageId":"m1"})"},
        {"clear draft",
         [&]() -> QCoro::Task<> { co_await api.clearDraft(kChat, QStringLiteral("cmd"), 5, token); },
         "DELETE", chat + "/draft", {}, R"({"commandId":"cmd","expectedRevision":5})"},
        {"delete", [&]() -> QCoro::Task<> { co_await api.deleteChat(kChat, token); }, "DELETE",
         chat, {}, "{}"},
        {"leave", [&]() -> QCoro::Task<> { co_await api.leaveChat(kChat, token); }, "POST",
         chat + "/leave", {}, "{}"},
        {"add members",
         [&]() -> QCoro::Task<> {
             // A single id still travels as a list.
             co_await api.addMembers(kChat, QStringLiteral("cmd"), {kUser}, token);
         },
         "POST", chat + "/members", {}, R"({"commandId":"cmd","memberIds":["u?2"]})"},
        {"add bot",
         [&]() -> QCoro::Task<> { co_await api.addBot(kChat, kBot, QStringLiteral("cmd"), token); },
         "POST", chat + "/bots/" + kBotSegment, {}, R"({"commandId":"cmd"})"},
        {"remove member",
         [&]() -> QCoro::Task<> {
             // The user goes into the path, encoded as one segment, and the command id into the
             // body of the DELETE.
             co_await api.removeMember(kChat, QStringLiteral("cmd"), kUser, token);
         },
         "DELETE", chat + "/members/" + kUserSegment, {}, R"({"commandId":"cmd"})"},
        {"member role",
         [&]() -> QCoro::Task<> {
             // The user is in the path again, so only the role joins the command id in the body.
             co_await api.setMemberRole(kChat, QStringLiteral("cmd"), kUser,
                                        QStringLiteral("admin"), token);
         },
         "PUT", chat + "/members/" + kUserSegment + "/role", {},
         R"({"commandId":"cmd","role":"admin"})"},
        {"transfer ownership",
         [&]() -> QCoro::Task<> {
             // Here the user id goes into the body and therefore stays unencoded, "u?2", where the
             // path would need "u%3F2". The token comes before the user in the arguments; both are
             // strings, so swapping them would still compile.
             co_await api.transferOwnership(kChat, QStringLiteral("cmd"), token, kUser);
         },
         "POST", chat + "/owner", {}, R"({"commandId":"cmd","userId":"u?2"})"},
        {"create thread",
         [&]() -> QCoro::Task<> {
             // The spaces around the title are trimmed before sending, while those inside a title
             // aren't covered here.
             co_await api.createThread(QStringLiteral("cmd"), kChat, QStringLiteral("m1"), token,
                                       QStringLiteral("  Обсуждение  "));
         },
         "POST", chat + "/threads", {},
         R"({"rootMessageId":"m1","commandId":"cmd","title":"Обсуждение"})"},
        {"create thread, blank title",
         [&]() -> QCoro::Task<> {
             // A space, a tab and a space leave nothing after trimming. The title is then left out
             // of the body instead of being sent empty.
             co_await api.createThread(QStringLiteral("cmd"), kChat, QStringLiteral("m1"), token,
                                       QStringLiteral(" \t "));
         },
         "POST", chat + "/threads", {}, R"({"rootMessageId":"m1","commandId":"cmd"})"},
        {"join thread", [&]() -> QCoro::Task<> { co_await api.joinThread(true, token, kChat); },
         "POST", chat + "/join", {}, "{}"},
        {"leave thread", [&]() -> QCoro::Task<> { co_await api.joinThread(false, token, kChat); },
         "POST", chat + "/leave", {}, "{}"},
        {"thread notify",
         [&]() -> QCoro::Task<> {
             // This command takes no command id, so the body holds the setting alone.
             co_await api.setThreadNotify(QStringLiteral("mentions"), token, kChat);
         },
         "PATCH", chat + "/notify", {}, R"({"notify":"mentions"})"},
        {"rename thread",
         [&]() -> QCoro::Task<> {
             // Trimmed like the title of a new thread, but here the title comes before the command
             // id in the body.
             co_await api.renameThread(QStringLiteral("cmd"), token, kChat,
                                       QStringLiteral(" Новое "));
         },
         "PATCH", chat, {}, R"({"title":"Новое","commandId":"cmd"})"},
    };
    for (const EndpointCase &c : cases)
        check(c, true);
}

TEST_F(ChatsApiEndpoints, InvitesOfSendsNothing)
{
    // Starts the count from zero, so that requests made before this point can't be mistaken for
    // one caused by invitesOf.
    server.clearRequests();
    const auto invites = api.invitesOf(kChat);
    ASSERT_TRUE(invites);
    // Lets work that is already queued run first. Without it a request started in the background
    // would not yet have reached the server when the count is taken.
    drain();
    EXPECT_EQ(server.requestCount(QStringLiteral("/*")), 0);
    // The cast to a reference throws if the object is of another type, so this checks the concrete
    // class as well as the chat id, which must be the plain id and not its encoded form.
    EXPECT_EQ(dynamic_cast<GroupInvitesApi &>(*invites).chatId(), kChat);
}

TEST_F(ChatsApiEndpoints, RefusedIdentifiersSendNothing)
{
    server.clearRequests();
    // Encoding can't protect these. An empty id leaves an empty segment, and dots are unreserved
    // in URLs, so "." and ".." would be resolved as steps in the path and the request could reach
    // another endpoint. Longer text that merely ends in dots, such as kChat, is accepted.
    for (const QString &id : {QString(), QStringLiteral("."), QStringLiteral("..")}) {
        SCOPED_TRACE(id.toStdString());
        // The refusal has to arrive as the client's own exception type, the one callers already
        // handle for failed requests.
        const auto members = failureOf<ChatsApiException>(api.members(id, std::nullopt, token));
        ASSERT_TRUE(members);
        EXPECT_EQ(members->message(), "Не удалось загрузить участников");
        // No server answered, so there is no error code to report, only the message that belongs
        // to the call.
        EXPECT_FALSE(members->code());
        // The chat id is fine here and the user id is refused, so the check must cover every
        // segment of a path and not just the first.
        const auto removal =
            failureOf<ChatsApiException>(api.removeMember(kChat, QStringLiteral("c"), id, token));
        ASSERT_TRUE(removal);
        EXPECT_EQ(removal->message(), "Не удалось исключить участника");
        // This call reports a refused id through its result and doesn't throw, so callers must
        // treat unknown as a normal answer.
        EXPECT_EQ(test::waitFor(api.accessTo(id, token)), ChatAccess::unknown);
    }
    // Counted once after the loop, so it covers all three calls for each of the three ids.
    EXPECT_EQ(server.requestCount(QStringLiteral("/*")), 0);
}
