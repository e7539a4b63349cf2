// How the chats client turns replies and transport failures into its failure: the type, the
// Russian text, the detail and the code, by kind of call, status and server code.

#include "chats_fixture.h"

using namespace quillora;
using namespace quillora::test;
using namespace std::chrono_literals;

namespace {

using Call = std::function<QCoro::Task<>()>;

// Seeds one chat and wraps four client calls as Call objects, so that tables can hold calls that
// have not started yet. A QCoro::Task begins running as soon as it is created, so a table of tasks
// would send its requests before any reply was set up. The tests first tell the fake server how to
// treat a route, then invoke the Call and compare the caught failure. Each wrapper drops its
// call's result, which lets calls with different return types share one signature.
class ChatsApiErrors : public ChatsFixture {
protected:
    void SetUp() override
    {
        // Борис gets no role here, so that field falls back to its default.
        state.addChat(QStringLiteral("c1"), QStringLiteral("group"), QStringLiteral("Команда"),
                      {{QStringLiteral("u1"), QStringLiteral("Анна"), QStringLiteral("owner")},
                       {QStringLiteral("u2"), QStringLiteral("Борис")}});
    }

    // The reading call. Its failure detail names the bare route, while the commands below put the
    // HTTP verb in front.
    Call members()
    {
        // The lambda is itself a coroutine, so its captures live in the function object and not in
        // the coroutine frame. It reads them before the first suspension only, and must stay that
        // way: the timeout test destroys the function object while its call is still waiting.
        return [this]() -> QCoro::Task<> {
            co_await api.members(QStringLiteral("c1"), std::nullopt, token);
        };
    }
    // The creating call. The empty member list and short title do not matter to the outcome,
    // because each test that uses it sets the reply beforehand.
    Call createGroup()
    {
        return [this]() -> QCoro::Task<> {
            co_await api.createGroup(QStringLiteral("public"), QStringList(), token, QStringLiteral("Т"));
        };
    }
    // A command, with "cmd" as its id and 0 as the draft revision it expects. The reply table
    // below exercises the whole lookup of command texts through it.
    Call saveDraft()
    {
        return [this]() -> QCoro::Task<> {
            co_await api.saveDraft(QStringLiteral("c1"), QStringLiteral("cmd"), 0, std::nullopt,
                                   token, QStringLiteral("x"));
        };
    }
    // Fixes the flag at true, so its own text is the one about pinning. The opposite text is
    // checked in the table of directed commands.
    Call setPinned()
    {
        return [this]() -> QCoro::Task<> {
            co_await api.setPinned(QStringLiteral("c1"), QStringLiteral("cmd"), 0, true, token);
        };
    }
};

} // namespace

// Runs every row through the same steps: set the reply, make the call, then check the exception
// type, text, detail and code. The detail keeps the server's code in brackets even when the text
// ignores it, so a 404 with chat_not_found on a reading call shows the general members text while
// its detail ends in "(chat_not_found)".
TEST_F(ChatsApiErrors, StatusAndCodeByKindOfCall)
{
    struct Case {
        const char *name;
        Call call;
        const char *pattern; // the route the reply is given for
        int status;
        // The code put in the server's reply. With nullopt the expected detail has no bracketed
        // part after the status.
        std::optional<QString> code;
        // True when the failure must be the session exception. Such rows also expect no code on
        // the failure, whatever the reply carried.
        bool session;
        const char *message;
        std::optional<QString> detail;
    };
    // Building the table sends nothing, since members() and the others only return the function to
    // call. The 201 and 204 rows show that a status in the 2xx range is not enough: each call
    // accepts only the status it expects, and any other becomes an ordinary failure with that
    // status in the detail.
    const Case cases[] = {
        // Reading calls keep their own text whatever the code.
        {"read 401", members(), "/v1/chats/c1/members", 401, QStringLiteral("chat_not_found"),
         true, "Сессия истекла", QStringLiteral("invalid_session (HTTP 401)")},
        {"read 404 chat_not_found", members(), "/v1/chats/c1/members", 404,
         QStringLiteral("chat_not_found"), false, "Не удалось загрузить участников",
         QStringLiteral("/v1/chats/c1/members failed with HTTP 404 (chat_not_found)")},
        {"read 201 is no success", members(), "/v1/chats/c1/members", 201, std::nullopt, false,
         "Не удалось загрузить участников",
         QStringLiteral("/v1/chats/c1/members failed with HTTP 201")},
        {"read 204 is no success", members(), "/v1/chats/c1/members", 204, std::nullopt, false,
         "Не удалось загрузить участников",
         QStringLiteral("/v1/chats/c1/members failed with HTTP 204")},
        // Creating calls: their three codes, else the call's text.
        {"create self", createGroup(), "/v1/chats/group", 400,
         QStringLiteral("self_chat_not_allowed"), false, "Нельзя создать чат с самим собой",
         QStringLiteral("/v1/chats/group failed with HTTP 400 (self_chat_not_allowed)")},
        {"create member gone", createGroup(), "/v1/chats/group", 404,
         QStringLiteral("member_not_found"), false, "Этот коллега больше не участник workspace",
         QStringLiteral("/v1/chats/group failed with HTTP 404 (member_not_found)")},
        {"create invalid", createGroup(), "/v1/chats/group", 422,
         QStringLiteral("invalid_request"), false, "Проверьте название и участников",
         QStringLiteral("/v1/chats/group failed with HTTP 422 (invalid_request)")},
        {"create: command codes do not apply", createGroup(), "/v1/chats/group", 409,
         QStringLiteral("group_member_limit_exceeded"), false, "Не удалось создать канал",
         QStringLiteral("/v1/chats/group failed with HTTP 409 (group_member_limit_exceeded)")},
        {"create 401", createGroup(), "/v1/chats/group", 401, std::nullopt, true,
         "Сессия истекла", QStringLiteral("invalid_session (HTTP 401)")},
        // Commands: the command table, then the creating codes, then the call's text.
        {"draft conflict", saveDraft(), "/v1/chats/c1/draft", 409,
         QStringLiteral("draft_conflict"), false, "Черновик изменился на другом устройстве",
         QStringLiteral("PUT /v1/chats/c1/draft failed with HTTP 409 (draft_conflict)")},
        {"command with a creating code", saveDraft(), "/v1/chats/c1/draft", 400,
         QStringLiteral("invalid_request"), false, "Проверьте название и участников",
         QStringLiteral("PUT /v1/chats/c1/draft failed with HTTP 400 (invalid_request)")},
        {"command code case matters", saveDraft(), "/v1/chats/c1/draft", 409,
         QStringLiteral("Draft_Conflict"), false, "Не удалось сохранить черновик",
         QStringLiteral("PUT /v1/chats/c1/draft failed with HTTP 409 (Draft_Conflict)")},
        {"command without a code", setPinned(), "/v1/chats/c1/pin", 500, std::nullopt, false,
         "Не удалось закрепить чат", QStringLiteral("PUT /v1/chats/c1/pin failed with HTTP 500")},
        {"command 204 is no success", setPinned(), "/v1/chats/c1/pin", 204, std::nullopt, false,
         "Не удалось закрепить чат", QStringLiteral("PUT /v1/chats/c1/pin failed with HTTP 204")},
    };
    for (const Case &c : cases) {
        // All rows fail on the same source lines, so the trace is what tells which row broke.
        SCOPED_TRACE(c.name);
        // The reply has to be in place before the call starts. The error helper is used for 201
        // and 204 as well, because only the status and the optional code matter here.
        server.respondNext(QString::fromLatin1(c.pattern), FakeResponse::error(c.status, c.code));
        // Catches by the general type, so a session failure arrives here too. Its exact type is
        // left in caughtType, which the next failureOf overwrites.
        const auto failure = failureOf<ChatsApiException>(c.call());
        // Stops the whole test on a call that did not fail, because the lines below dereference
        // the result. Later rows are then not run.
        ASSERT_TRUE(failure);
        // Comparing with the flag checks both directions: a 401 must give the session type, and no
        // other row may give it.
        EXPECT_EQ(caughtType == typeid(ChatsSessionInvalidException), c.session);
        // The expected texts are Cyrillic in UTF-8. Reading them as Latin-1, as is done for the
        // ASCII routes, would turn each byte into its own character.
        EXPECT_EQ(failure->message(), QString::fromUtf8(c.message));
        EXPECT_EQ(failure->detail(), c.detail);
        // The first row sends chat_not_found with its 401, and the failure must still have no
        // code: an ended session hides what the server said about the chat.
        EXPECT_EQ(failure->code(), c.session ? std::nullopt : c.code);
    }
}

// Asks the lookup functions directly, with no request made, then goes through the server for the
// texts that no code decides.
TEST_F(ChatsApiErrors, EveryCommandCodeHasItsText)
{
    struct Case {
        const char *code;
        const char *message;
    };
    // Different codes may share a text, as the two bot codes and the two command conflicts do, so
    // a text cannot be mapped back to its code. The codes known to creating calls, such as
    // invalid_request, must be found by the command lookup as well.
    const Case cases[] = {
        {"group_action_forbidden", "У вас нет прав на это действие"},
        {"group_command_not_allowed", "Это действие доступно только в группах"},
        {"member_already_active", "Этот коллега уже в чате"},
        {"group_member_limit_exceeded", "В группе больше нельзя добавлять людей"},
        {"member_not_found", "Этот коллега больше не участник workspace"},
        {"bot_not_found", "Этот бот недоступен в workspace"},
        {"bot_already_active", "Этот бот уже добавлен в группу"},
        {"bot_already_member", "Этот бот уже добавлен в группу"},
        {"last_owner_required", "Вы единственный владелец — сначала назначьте другого"},
        {"last_administrator_required", "Это последний администратор — сначала назначьте другого"},
        {"last_member_required", "Вы последний участник группы"},
        {"command_id_conflict", "Повторите попытку"},
        {"preference_conflict", "Настройки изменились на другом устройстве"},
        {"draft_conflict", "Черновик изменился на другом устройстве"},
        {"chat_not_found", "Этот чат больше недоступен"},
        {"thread_root_not_allowed", "От этого сообщения ветку не начать"},
        {"thread_archive_forbidden", "Закрыть ветку может её автор или администратор группы"},
        {"thread_rename_forbidden", "Переименовать ветку может её автор или администратор группы"},
        {"thread_command_conflict", "Повторите попытку"},
        {"self_chat_not_allowed", "Нельзя создать чат с самим собой"},
        {"invalid_request", "Проверьте название и участников"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(HttpChatsApi::commandMessageFor(QString::fromLatin1(c.code)),
                  QString::fromUtf8(c.message));
    }
    // An empty result for an unknown code is what lets a command fall back to its own text.
    EXPECT_FALSE(HttpChatsApi::commandMessageFor(QStringLiteral("something_else")));
    // The fallback between the tables runs one way: commands see the creating codes, but creating
    // calls do not see the command ones.
    EXPECT_FALSE(HttpChatsApi::createMessageFor(QStringLiteral("draft_conflict")));

    // Texts that depend on the command's direction.
    struct Directed {
        const char *name;
        Call call;
        const char *pattern;
        const char *message;
    };
    // Archive, mute and pin use one route for both directions, so only the flag can select the
    // text, while joinThread also changes route between join and leave. For setMuted, true means
    // notifications go off, hence the text about switching them off.
    const Directed directed[] = {
        {"archive", [&]() -> QCoro::Task<> { co_await api.setArchived(true, QStringLiteral("c1"), token); },
         "/v1/chats/c1/archive", "Не удалось убрать чат в архив"},
        {"unarchive", [&]() -> QCoro::Task<> { co_await api.setArchived(false, QStringLiteral("c1"), token); },
         "/v1/chats/c1/archive", "Не удалось вернуть чат из архива"},
        {"mute",
         [&]() -> QCoro::Task<> { co_await api.setMuted(QStringLiteral("c1"), QStringLiteral("c"), 0, true, token); },
         "/v1/chats/c1/mute", "Не удалось отключить уведомления"},
        {"unmute",
         [&]() -> QCoro::Task<> { co_await api.setMuted(QStringLiteral("c1"), QStringLiteral("c"), 0, false, token); },
         "/v1/chats/c1/mute", "Не удалось включить уведомления"},
        {"unpin",
         [&]() -> QCoro::Task<> { co_await api.setPinned(QStringLiteral("c1"), QStringLiteral("c"), 0, false, token); },
         "/v1/chats/c1/pin", "Не удалось открепить чат"},
        {"join", [&]() -> QCoro::Task<> { co_await api.joinThread(true, token, QStringLiteral("c1")); },
         "/v1/chats/c1/join", "Не удалось подписаться на ветку"},
        {"leave thread", [&]() -> QCoro::Task<> { co_await api.joinThread(false, token, QStringLiteral("c1")); },
         "/v1/chats/c1/leave", "Не удалось покинуть ветку"},
    };
    for (const Directed &c : directed) {
        SCOPED_TRACE(c.name);
        // A 500 without a code matches neither table, which leaves the call's own directed text as
        // the only possible answer.
        server.respondNext(QString::fromLatin1(c.pattern), FakeResponse::error(500, std::nullopt));
        const auto failure = failureOf<ChatsApiException>(c.call());
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->message(), QString::fromUtf8(c.message));
    }
}

// Covers replies that arrive with an accepted status but cannot be used. A body that is not a JSON
// object keeps the call's own text, while an object with missing or mistyped fields gives the
// common text about an incomplete reply.
TEST_F(ChatsApiErrors, MalformedAndIncompleteReplies)
{
    struct Case {
        const char *name;
        Call call;
        const char *pattern;
        FakeResponse reply;
        const char *message;
        // Only the beginning is compared, because the parser's own wording may follow "malformed
        // response: ".
        const char *detailStart;
    };
    // The create row passes 201 explicitly so that its reply gets past the status check and
    // reaches the reading of the body. The pin reply without a chat is reported as "create
    // response without a chat", so that wording does not prove a creating call was made.
    const Case cases[] = {
        {"not JSON", members(), "/v1/chats/c1/members", FakeResponse::text("<html>secret</html>"),
         "Не удалось загрузить участников", "malformed response: "},
        {"empty body", setPinned(), "/v1/chats/c1/pin", FakeResponse::text(""),
         "Не удалось закрепить чат", "malformed response: "},
        {"not an object", members(), "/v1/chats/c1/members", FakeResponse::text("[1]"),
         "Не удалось загрузить участников", "malformed response: response is not an object"},
        {"no items", members(), "/v1/chats/c1/members", FakeResponse::json({{"x", 1}}),
         "Сервер вернул неполный ответ", "members response without items"},
        {"a member of the wrong type", members(), "/v1/chats/c1/members",
         FakeResponse::json(parseJson(R"({"items":[{"userId":"u","role":5}]})")),
         "Сервер вернул неполный ответ", "role must be a string"},
        {"a page cursor of the wrong type", members(), "/v1/chats/c1/members",
         FakeResponse::json(parseJson(R"({"items":[],"nextCursor":7})")),
         "Сервер вернул неполный ответ", "nextCursor must be a string"},
        {"a chat row of the wrong type", setPinned(), "/v1/chats/c1/pin",
         FakeResponse::json(parseJson(R"({"chat":{"id":"c1","pinned":"yes"}})")),
         "Сервер вернул неполный ответ", "pinned must be a boolean"},
        {"no chat", setPinned(), "/v1/chats/c1/pin", FakeResponse::json({{"ok", true}}),
         "Сервер вернул неполный ответ", "create response without a chat"},
        {"a chat without an id", createGroup(), "/v1/chats/group",
         FakeResponse::json({{"chat", Json::object()}}, 201), "Сервер вернул неполный ответ",
         "chat list item without an id"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        server.respondNext(QString::fromLatin1(c.pattern), c.reply);
        const auto failure = failureOf<ChatsApiException>(c.call());
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->message(), QString::fromUtf8(c.message));
        // Guards the dereferences below, since the detail is optional.
        ASSERT_TRUE(failure->detail());
        EXPECT_TRUE(failure->detail()->startsWith(QString::fromUtf8(c.detailStart)))
            << failure->detail()->toStdString();
        // The body of the first row contains this marker. A parse failure may describe the problem
        // but must not quote the reply.
        EXPECT_FALSE(failure->detail()->contains(u"secret"));
        // The server reported no error in these rows, so there is no code to pass on.
        EXPECT_FALSE(failure->code());
    }

    // A chat that is a string counts as no chat at all, and groupDetails throws for it. The title
    // test below feeds groupTitle the same body and gets an empty result instead.
    server.respondNext(QStringLiteral("/v1/chats/c1"), FakeResponse::json({{"chat", "c1"}}));
    const auto details = failureOf<ChatsApiException>(api.groupDetails(QStringLiteral("c1"), token));
    ASSERT_TRUE(details);
    EXPECT_EQ(details->message(), "Сервер вернул неполный ответ");
    EXPECT_EQ(details->detail(), "chat details response without a chat");
    // Fixes the printed form: type name, colon, text, then the detail in brackets.
    EXPECT_EQ(details->toString(),
              "ChatsApiException: Сервер вернул неполный ответ (chat details response without a chat)");
}

// Checks two calls that answer with a value where others would throw: groupTitle gives an empty
// optional and accessTo one of three states.
TEST_F(ChatsApiErrors, GroupTitleAndAccess)
{
    struct TitleCase {
        Json reply;
        std::optional<QString> title;
    };
    // Blankness is judged on the trimmed title, but the title itself is returned untouched: "
    // Команда " keeps its spaces, while " \t " counts as none. A number or a malformed chat also
    // gives no title.
    const TitleCase titles[] = {
        {Json{{"chat", Json{{"id", "c1"}, {"title", "  Команда "}}}}, QStringLiteral("  Команда ")},
        {Json{{"chat", Json{{"id", "c1"}, {"title", " \t "}}}}, std::nullopt},
        {Json{{"chat", Json{{"id", "c1"}, {"title", 5}}}}, std::nullopt},
        {Json{{"chat", "c1"}}, std::nullopt},
    };
    for (const TitleCase &c : titles) {
        server.respondNext(QStringLiteral("/v1/chats/c1"), FakeResponse::json(c.reply));
        EXPECT_EQ(test::waitFor(api.groupTitle(QStringLiteral("c1"), token)), c.title) << c.reply;
    }

    struct AccessCase {
        int status;
        ChatAccess access;
    };
    // Of these statuses only 404 means the chat is gone. A 409 still proves that it exists, and
    // the rest, 401 included, say nothing certain and must neither throw nor be taken for a lost
    // chat.
    const AccessCase accesses[] = {{200, ChatAccess::present}, {409, ChatAccess::present},
                                   {404, ChatAccess::gone},    {401, ChatAccess::unknown},
                                   {403, ChatAccess::unknown}, {500, ChatAccess::unknown}};
    for (const AccessCase &c : accesses) {
        server.respondNext(QStringLiteral("/v1/chats/c1"), FakeResponse::error(c.status, std::nullopt));
        EXPECT_EQ(test::waitFor(api.accessTo(QStringLiteral("c1"), token)), c.access) << c.status;
    }
    // A lost connection must not look like a lost chat, so the answer is unknown and not gone.
    server.dropAll(QStringLiteral("/v1/chats/c1"));
    EXPECT_EQ(test::waitFor(api.accessTo(QStringLiteral("c1"), token)), ChatAccess::unknown);
    // This is a different route, so the drop above does not touch it. The fake answers from its
    // own state, where no such chat was added.
    EXPECT_EQ(test::waitFor(api.accessTo(QStringLiteral("nope"), token)), ChatAccess::gone);
}

// A dropped request and a timeout share one text for the user and can be told apart only by the
// detail.
TEST_F(ChatsApiErrors, TransportFailures)
{
    server.dropAll(QStringLiteral("/v1/chats/c1/members"));
    // The first pair of brackets builds the function, the second starts the call.
    const auto dropped = failureOf<ChatsApiException>(members()());
    ASSERT_TRUE(dropped);
    EXPECT_EQ(dropped->message(), "Нет соединения");
    EXPECT_EQ(dropped->detail(), "/v1/chats/c1/members did not reach the server: network request failed");
    EXPECT_FALSE(dropped->code());

    server.hold(QStringLiteral("/v1/chats/c1/pin"));
    // Starts the call without waiting for it, because the test itself has to move the clock before
    // the call can end.
    Pending<> slow(setPinned()());
    // The request must be out before the clock moves. Otherwise the timeout could start counting
    // after the jump and would never be reached.
    ASSERT_TRUE(server.waitForHeld(1));
    // Moves the test clock by exactly the limit named in the detail below, so no real 20 seconds
    // pass.
    clock.advance(20s);
    ASSERT_TRUE(slow.waitDone());
    const auto timedOut = slow.errorAs<ChatsApiException>();
    ASSERT_TRUE(timedOut);
    EXPECT_EQ(timedOut->message(), "Нет соединения");
    // Transport failures name the bare route even for a command, unlike the status failures, which
    // begin with PUT. The wording is the same for a timeout, although the fake did hold the
    // request.
    EXPECT_EQ(timedOut->detail(),
              "/v1/chats/c1/pin did not reach the server: request timed out after 20s");
    server.clearFaults();
}
