// The guest invites of a group: paging with its guards, the bodies sent, the group's texts
// and the shared invite failure rules.

#include "chats_fixture.h"

using namespace quillora;
using namespace quillora::test;
using namespace std::chrono_literals;

namespace {

class GroupInvitesApiTest : public ChatsFixture {
protected:
    // The group has to exist on the server before a request names it. Its owner is u1, the user
    // the fixture's token was issued to.
    void SetUp() override
    {
        state.addChat(kGroup, QStringLiteral("group"), QStringLiteral("Команда"),
                      {{QStringLiteral("u1"), QStringLiteral("Анна"), QStringLiteral("owner")}});
    }

    // The id holds a slash, a space and a non-ASCII letter, so a path built without escaping would
    // miss the route or split into extra segments.
    const QString kGroup = QStringLiteral("g/1 ü");
    // The same id as one path segment: "/" becomes %2F, the space %20, and "ü" its two UTF-8
    // bytes, %C3%BC.
    const QByteArray kGroupSegment = "g%2F1%20%C3%BC";
    // Must stay below kGroup: members are initialised in declaration order, and this one reads the
    // id. The server, client and clock belong to the base class and are ready by then.
    GroupInvitesApi invites{server.baseUrl(), client, clock, kGroup};

    // One page of `count` invitations starting at `first`, with the given next cursor.
    static FakeResponse page(int first, int count, const std::optional<QString> &next)
    {
        // page(2, 2, "c2") gives i2 and i3 with the cursor c2. An empty `next` is sent as an
        // explicit null. Each entry has an expiry because the client rejects an invitation without
        // one.
        Json list = Json::array();
        for (int i = first; i < first + count; ++i)
            list.push_back(Json{{"id", toStd(QStringLiteral("i%1").arg(i))},
                                {"expiresAt", "2030-01-01T00:00:00Z"}});
        return FakeResponse::json(
            {{"invites", list}, {"nextCursor", next ? Json(toStd(*next)) : Json(nullptr)}});
    }
};

} // namespace

TEST_F(GroupInvitesApiTest, ListJoinsEveryPageInOrder)
{
    // 230 invitations at 100 a page make three pages of 100, 100 and 30. Ids are padded to three
    // digits, so inv-000 and inv-229 mark the two ends of the joined list.
    for (int i = 0; i < 230; ++i)
        state.addInvite(kGroup, QStringLiteral("inv-%1").arg(i, 3, 10, QLatin1Char('0')));
    const auto all = test::waitFor(invites.list(token));
    ASSERT_EQ(all.size(), 230u);
    EXPECT_EQ(all.front().id, "inv-000");
    EXPECT_EQ(all.back().id, "inv-229");

    // Two full pages carry a cursor to the next one, i:100 and then i:200. The third has the last
    // 30 and ends the loop, so no fourth request is made. The limit is repeated on each request.
    const auto requests = server.requestsTo(QStringLiteral("/v1/chats/:id/invites"), "GET");
    ASSERT_EQ(requests.size(), 3);
    EXPECT_EQ(requests[0].rawPath, "/v1/chats/" + kGroupSegment + "/invites");
    EXPECT_EQ(requests[0].query, (QueryList{{"limit", "100"}}));
    EXPECT_EQ(requests[1].query, (QueryList{{"limit", "100"}, {"cursor", "i:100"}}));
    EXPECT_EQ(requests[2].query, (QueryList{{"limit", "100"}, {"cursor", "i:200"}}));
    // Content-Type is among the names asked for but not among those expected: a GET has no body to
    // describe.
    EXPECT_EQ(headerOrder(requests[0], {"X-Quillora-Client-Contract", "Accept", "Authorization",
                                        "Content-Type", "X-Workspace-Id"}),
              (QList<QByteArray>{"X-Quillora-Client-Contract", "Accept", "Authorization",
                                 "X-Workspace-Id"}));
}

TEST_F(GroupInvitesApiTest, ListStopsOnARepeatedCursorAndAtTheCap)
{
    // A cursor is opaque text and may hold characters with a meaning in a query. Unescaped, "&"
    // would start a new parameter and "+" could be read as a space.
    const QString odd = QStringLiteral("x+y&z=1 ü");
    server.respondNext(QStringLiteral("/*"), page(0, 2, odd));
    server.respondNext(QStringLiteral("/*"), page(2, 2, QStringLiteral("c2")));
    server.respondNext(QStringLiteral("/*"), page(4, 1, odd)); // back to a cursor already followed
    const auto repeated = test::waitFor(invites.list(token));
    // The page that brings the repeated cursor still counts: 2 + 2 + 1 invitations. Only following
    // that cursor again is refused, which is why there are three requests and not an endless
    // circle.
    EXPECT_EQ(repeated.size(), 5u);
    EXPECT_EQ(server.requestCount(QStringLiteral("/v1/chats/:id/invites")), 3);
    EXPECT_TRUE(server.lastRequest()->rawQuery.endsWith("cursor=c2"));
    EXPECT_TRUE(server.requestsTo(QStringLiteral("/v1/chats/:id/invites"))
                    .at(1)
                    .rawQuery.endsWith("cursor=x%2By%26z%3D1%20%C3%BC"));
    server.clearFaults();
    server.clearRequests();

    // Each answer names a new cursor, next-1, next-2 and so on, so the guard against repeats
    // cannot end this loop. Only the page cap can.
    int served = 0;
    server.on("GET", QStringLiteral("/v1/chats/:id/invites"), [&](const FakeRequest &) {
        ++served;
        return page(served, 1, QStringLiteral("next-%1").arg(served)); // never ends
    });
    // The wait gets its own, generous limit, since the client makes kGroupInvitesMaxPages requests
    // one after another before it returns.
    const auto capped = test::waitFor(invites.list(token), 60'000);
    // One invitation per page makes the size of the list equal to the number of pages read.
    // Reaching the cap returns what was collected and is not a failure.
    EXPECT_EQ(capped.size(), static_cast<std::size_t>(kGroupInvitesMaxPages));
    EXPECT_EQ(served, kGroupInvitesMaxPages);
}

TEST_F(GroupInvitesApiTest, AFailingPageFailsTheWholeList)
{
    // The first page is a good one with 100 invitations. The second has a text where the list
    // belongs, and the caller then gets an exception, not the first 100 as if they were the whole
    // list.
    server.respondNext(QStringLiteral("/*"), page(0, 100, QStringLiteral("p2")));
    server.respondNext(QStringLiteral("/*"), FakeResponse::json({{"invites", "none"}}));
    const auto failure = failureOf<WorkspaceInvitesException>(invites.list(token));
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->message(), "Сервер вернул неполный ответ");
    EXPECT_EQ(failure->detail(), "invite list without invites");
    // The server named no error here; the client rejected the body itself, so there is no code to
    // pass on.
    EXPECT_FALSE(failure->code());

    // Neither entry is usable: 7 is not an object, and i1 has no expiresAt. Such entries fail the
    // list instead of being skipped.
    server.respondNext(QStringLiteral("/*"),
                       FakeResponse::json(parseJson(R"({"invites":[7,{"id":"i1"}]})")));
    const auto incomplete = failureOf<WorkspaceInvitesException>(invites.list(token));
    ASSERT_TRUE(incomplete);
    EXPECT_EQ(incomplete->detail(), "invite without an id or an expiry");
}

TEST_F(GroupInvitesApiTest, CreateRevokeAndResendBodies)
{
    // `body` is the exact compact JSON expected on the wire, so it fixes the order of the members
    // as well as their values.
    struct Case {
        const char *name;
        std::optional<QString> email;
        std::optional<Duration> expiresIn;
        std::optional<QString> label;
        const char *body;
    };
    // E-mail and label are trimmed, and one that is blank or empty is left out instead of being
    // sent as "". The expiry goes out in whole seconds: 7 days are 7 * 86400 = 604800, while 90
    // min + 30.5 s are 5430.5 s and are cut down to 5430.
    const Case cases[] = {
        {"everything", QStringLiteral("  guest@example.com "), std::chrono::hours(24 * 7),
         QStringLiteral(" Подрядчик "),
         R"({"commandId":"cmd","email":"guest@example.com","label":"Подрядчик","expiresInSeconds":604800})"},
        {"blank e-mail, no label", QStringLiteral("   "), std::nullopt, std::nullopt,
         R"({"commandId":"cmd"})"},
        {"fractional expiry", std::nullopt, 90min + 30500ms, QStringLiteral(""),
         R"({"commandId":"cmd","expiresInSeconds":5430})"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const CreatedInvite created = test::waitFor(
            invites.create(QStringLiteral("cmd"), c.email, c.expiresIn, c.label, token));
        EXPECT_TRUE(created.url.startsWith(u"https://"));
        // The text form leaves the link out, so printing or logging the result does not reveal it.
        EXPECT_FALSE(created.toString().contains(created.url));
        const auto request = server.lastRequest();
        ASSERT_TRUE(request);
        EXPECT_EQ(request->method, "POST");
        EXPECT_EQ(request->rawPath, "/v1/chats/" + kGroupSegment + "/invites");
        EXPECT_EQ(compactBody(*request), QByteArray(c.body));
        // Unlike the GET above, a request with a body does carry Content-Type, after
        // Authorization.
        EXPECT_EQ(headerOrder(*request, {"X-Quillora-Client-Contract", "Accept", "Authorization",
                                         "Content-Type"}),
                  (QList<QByteArray>{"X-Quillora-Client-Contract", "Accept", "Authorization",
                                     "Content-Type"}));
    }

    // The loop above created three invitations on the fake server. Resend and revoke need the id
    // of a real one, so it is read back through the list.
    const QString inviteId = test::waitFor(invites.list(token)).front().id;
    test::waitFor(invites.resend(QStringLiteral("cmd-r"), inviteId, token));
    EXPECT_EQ(server.lastRequest()->rawPath,
              "/v1/chats/" + kGroupSegment + "/invites/" + inviteId.toUtf8() + "/resend");
    EXPECT_EQ(compactBody(*server.lastRequest()), R"({"commandId":"cmd-r"})");
    const WorkspaceInvite revoked = test::waitFor(invites.revoke(QStringLiteral("cmd-v"), inviteId, token));
    // Revoke returns the invitation as the server now has it, and both the state and the time of
    // revoking come from that answer.
    EXPECT_EQ(revoked.state, WorkspaceInviteState::revoked);
    EXPECT_TRUE(revoked.revokedAt);
    EXPECT_EQ(server.lastRequest()->rawPath,
              "/v1/chats/" + kGroupSegment + "/invites/" + inviteId.toUtf8() + "/revoke");

    // Revoke needs the invitation in the answer, so a success without one is a failure. Resend
    // below has nothing to read from its answer and accepts a 200 with an empty body.
    server.respondNext(QStringLiteral("/*"), FakeResponse::json({{"ok", true}}));
    const auto noInvite = failureOf<WorkspaceInvitesException>(
        invites.revoke(QStringLiteral("cmd"), inviteId, token));
    ASSERT_TRUE(noInvite);
    EXPECT_EQ(noInvite->detail(), "revoke without an invite");
    server.respondNext(QStringLiteral("/*"), FakeResponse::noContent(200));
    EXPECT_NO_THROW(test::waitFor(invites.resend(QStringLiteral("cmd"), inviteId, token)));

    // Empties the request log so that the count after the loop covers the refused ids alone.
    server.clearRequests();
    // An empty id, "." and ".." cannot stand as a path segment: path normalisation would drop them
    // or climb a level, and the request would reach another route. Percent-encoding does not help,
    // as dots are left unescaped. The client refuses them before sending, with the general text
    // for revoke.
    for (const QString &id : {QString(), QStringLiteral(".."), QStringLiteral(".")}) {
        const auto refused =
            failureOf<WorkspaceInvitesException>(invites.revoke(QStringLiteral("c"), id, token));
        ASSERT_TRUE(refused);
        EXPECT_EQ(refused->message(), "Не удалось отозвать приглашение");
    }
    EXPECT_EQ(server.requestCount(QStringLiteral("/*")), 0);
}

TEST_F(GroupInvitesApiTest, FailureTexts)
{
    // `type` is the exact class thrown. `detail` is the whole text when it starts with "HTTP";
    // otherwise it is the part that follows the request path.
    struct Case {
        const char *name;
        FakeResponse response;
        std::type_index type;
        const char *message;
        std::optional<QString> code;
        std::optional<Duration> retryAfter;
        const char *detail;
    };
    // Failure details quote the path in its escaped form, the same one the request line carries.
    const QString path = QStringLiteral("/v1/chats/") + QString::fromLatin1(kGroupSegment)
                         + QStringLiteral("/invites");
    // A 401 ends the session even if the body names another code. With a 429 the wait comes from
    // Retry-After: " 5 " gives 5 s, while a missing header or a date falls back to 60 s. The same
    // code under a 400 has no wait, and the text then says "later" without a number. A body
    // without a readable code leaves the general text for creating an invitation.
    const Case cases[] = {
        {"401 whatever the body", FakeResponse::error(401, QStringLiteral("group_action_forbidden")),
         typeid(InvitesSessionInvalidException), "Сессия истекла", QStringLiteral("invalid_session"),
         std::nullopt, "HTTP 401"},
        {"private only", FakeResponse::error(409, QStringLiteral("group_guest_invites_private_only")),
         typeid(WorkspaceInvitesException), "Гостей можно звать только в закрытую группу",
         QStringLiteral("group_guest_invites_private_only"), std::nullopt,
         " failed with HTTP 409 (group_guest_invites_private_only)"},
        {"forbidden", FakeResponse::error(403, QStringLiteral("group_action_forbidden")),
         typeid(WorkspaceInvitesException), "Приглашать в эту группу вам нельзя",
         QStringLiteral("group_action_forbidden"), std::nullopt,
         " failed with HTTP 403 (group_action_forbidden)"},
        {"invalid request", FakeResponse::error(400, QStringLiteral("invalid_request")),
         typeid(WorkspaceInvitesException), "Проверьте адрес, срок и заметку",
         QStringLiteral("invalid_request"), std::nullopt, " failed with HTTP 400 (invalid_request)"},
        {"gone", FakeResponse::error(404, QStringLiteral("chat_not_found")),
         typeid(WorkspaceInvitesException), "Группа недоступна", QStringLiteral("chat_not_found"),
         std::nullopt, " failed with HTTP 404 (chat_not_found)"},
        {"conflict", FakeResponse::error(409, QStringLiteral("invite_command_conflict")),
         typeid(WorkspaceInvitesException), "Повторите попытку",
         QStringLiteral("invite_command_conflict"), std::nullopt,
         " failed with HTTP 409 (invite_command_conflict)"},
        {"rate limited, no header", FakeResponse::error(429, QStringLiteral("invite_rate_limited")),
         typeid(WorkspaceInvitesException), "Слишком часто. Повторите через 60 с",
         QStringLiteral("invite_rate_limited"), 60s, " failed with HTTP 429 (invite_rate_limited)"},
        {"rate limited, 5 s",
         FakeResponse::error(429, QStringLiteral("invite_rate_limited")).withHeader("Retry-After", " 5 "),
         typeid(WorkspaceInvitesException), "Слишком часто. Повторите через 5 с",
         QStringLiteral("invite_rate_limited"), 5s, " failed with HTTP 429 (invite_rate_limited)"},
        {"rate limited, a date",
         FakeResponse::error(429, QStringLiteral("invite_rate_limited"))
             .withHeader("Retry-After", "Wed, 21 Oct 2026 07:28:00 GMT"),
         typeid(WorkspaceInvitesException), "Слишком часто. Повторите через 60 с",
         QStringLiteral("invite_rate_limited"), 60s, " failed with HTTP 429 (invite_rate_limited)"},
        {"rate limited as 400", FakeResponse::error(400, QStringLiteral("invite_rate_limited")),
         typeid(WorkspaceInvitesException), "Слишком часто. Повторите позже",
         QStringLiteral("invite_rate_limited"), std::nullopt,
         " failed with HTTP 400 (invite_rate_limited)"},
        {"unavailable", FakeResponse::error(503, QStringLiteral("service_unavailable")),
         typeid(WorkspaceInvitesException), "Сервис временно недоступен",
         QStringLiteral("service_unavailable"), std::nullopt,
         " failed with HTTP 503 (service_unavailable)"},
        {"HTML 500", FakeResponse::text("<h1>hidden-body</h1>", 500), typeid(WorkspaceInvitesException),
         "Не удалось создать приглашение", std::nullopt, std::nullopt, " failed with HTTP 500"},
        {"a 2xx that is no object", FakeResponse::text("[1]", 201), typeid(WorkspaceInvitesException),
         "Сервер вернул неполный ответ", std::nullopt, std::nullopt,
         ": response is not an object"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        server.respondNext(QStringLiteral("/*"), c.response);
        const auto failure = failureOf<WorkspaceInvitesException>(
            invites.create(QStringLiteral("cmd"), std::nullopt, std::nullopt, std::nullopt, token));
        ASSERT_TRUE(failure);
        // failureOf catches by the base class, and the copy it returns has lost the derived type.
        // caughtType was taken from the exception itself, so it still tells an invalid session
        // from an ordinary failure.
        EXPECT_EQ(caughtType, c.type);
        EXPECT_EQ(failure->message(), QString::fromUtf8(c.message));
        EXPECT_EQ(failure->code(), c.code);
        EXPECT_EQ(failure->retryAfter(), c.retryAfter);
        const QString detail = QString::fromUtf8(c.detail);
        // "HTTP 401" stands alone, whereas " failed with HTTP 500" is appended to the path.
        EXPECT_EQ(failure->detail(), detail.startsWith(u"HTTP") ? detail : path + detail);
        // Only the HTML case has this word in its body. A detail that quoted the server's body
        // would show it here.
        EXPECT_FALSE(failure->detail().contains(u"hidden"));
    }
    EXPECT_EQ(InviteInvalidException().toString(),
              "WorkspaceInvitesException(invite_invalid): Ссылка недействительна");

    // A dropped connection brings neither a status nor a body, so the text speaks of the
    // connection and the detail of the request, not of an HTTP code.
    server.dropAll(QStringLiteral("/*"));
    const auto dropped = failureOf<WorkspaceInvitesException>(
        invites.create(QStringLiteral("cmd"), std::nullopt, std::nullopt, std::nullopt, token));
    ASSERT_TRUE(dropped);
    EXPECT_EQ(dropped->message(), "Нет соединения");
    EXPECT_FALSE(dropped->code()); // so the store keeps its command id for the retry
    EXPECT_EQ(dropped->detail(), path + ": network request failed");
}

TEST_F(GroupInvitesApiTest, OwnTextsAndAnnouncements)
{
    EXPECT_EQ(invites.messageFor(QStringLiteral("group_invite_not_found")), "Этого приглашения уже нет");
    EXPECT_EQ(invites.messageFor(QStringLiteral("group_invite_not_resendable")),
              "Письмо можно отправить ещё раз, только пока приглашением не воспользовались");
    // The group has no text of its own for this code and says so with an empty result. The failure
    // shown to the user still has one, "Повторите попытку" in the table above, which comes from
    // the shared rules.
    EXPECT_FALSE(invites.messageFor(QStringLiteral("invite_command_conflict")));

    // Dereferences the decoded event without a check, so the JSON passed in must be a valid event.
    const auto event = [](const char *json) { return *SocketEvent::tryDecode(QString::fromUtf8(json)); };
    // An event concerns this group only if both its type and its chatId match. The id is compared
    // in its plain form, not as the escaped path segment. A missing chatId matches nothing, and
    // neither does the workspace event that carries the right id.
    EXPECT_TRUE(invites.announces(event(R"({"type":"chat.invite.updated","data":{"chatId":"g/1 ü"}})")));
    EXPECT_FALSE(invites.announces(event(R"({"type":"chat.invite.updated","data":{"chatId":"g2"}})")));
    EXPECT_FALSE(invites.announces(event(R"({"type":"chat.invite.updated","data":{}})")));
    EXPECT_FALSE(invites.announces(event(R"({"type":"workspace.invite.updated","data":{"chatId":"g/1 ü"}})")));
}
