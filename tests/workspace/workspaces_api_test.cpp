// The workspaces client, the lifecycle controller and the creation of a workspace.

#include "features/workspace/data/http_workspaces_api.h"
#include "features/workspace/data/workspace_creator.h"
#include "features/workspace/data/workspace_lifecycle_controller.h"
#include "workspace_fixture.h"

using namespace quillora;
using namespace quillora::test;

namespace {

// Checks three layers that end in the same HTTP client: the api turns calls into requests and
// replies into results or exceptions, while the controller and the creator decide which command id
// a call carries. Requests go through env.client to env.server, where a test scripts the next
// reply, holds requests, or lets the client lose one. The outcome is then read back from the
// recorded request and the message, code and detail of the failure. Repeating a command under its
// old id or a new one is the rule most of the later tests are about.
class WorkspacesApiTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The slash in the id is deliberate: it has to reach the server escaped as %2F, or the
        // path would gain a segment. w3 is pending deletion, so it can be restored.
        env.state.addWorkspace(QStringLiteral("w/2"), QStringLiteral("Вторая"));
        env.state.addWorkspace(QStringLiteral("w3"), QStringLiteral("Третья"), true);
    }

    // Fresh command ids "id-1", "id-2", ... so tests can name them.
    QString nextId() { return QStringLiteral("id-%1").arg(++ids); }
    // The command id of the last request handed to the HTTP client (also one that was lost).
    QString sentCommandId() const { return env.client.commandIds().last(); }

    // Must stay above api, whose initializer takes the server's address, the client and the clock
    // from it; members are built in the order of declaration.
    WorkspaceServer env;
    HttpWorkspacesApi api{env.server.baseUrl(), env.client, env.clock};
    int ids = 0;
};

// Compared as a whole list, so order counts and an extra header fails the test. X-Workspace-Id
// stays w1 even when the path names w/2: it is not the target of the action.
const QStringList kHeaders = {"X-Quillora-Client-Contract: 1",
                              "Authorization: Bearer session-token-1",
                              "Content-Type: application/json", "Accept: application/json",
                              "X-Workspace-Id: w1"};

} // namespace

TEST_F(WorkspacesApiTest, RequestsCarryTheirCommandIdAsJson)
{
    const auto created = test::waitFor(api.create("c1", "Новая", env.token));
    // The result is an optional: a creation can succeed without a readable id, so presence is
    // checked before use.
    ASSERT_TRUE(created);
    EXPECT_EQ(created->id, "ws-1");
    auto request = env.server.lastRequest();
    EXPECT_EQ(request->method, "POST");
    EXPECT_EQ(request->rawPath, "/v1/workspaces");
    EXPECT_EQ(compactBody(*request), R"({"commandId":"c1","name":"Новая"})");
    EXPECT_EQ(clientHeaders(*request), kHeaders);

    const WorkspaceLifecycle deleted = test::waitFor(api.deleteWorkspace("c2", env.token, "w/2"));
    EXPECT_EQ(deleted.workspaceId, "w/2");
    EXPECT_EQ(deleted.state, "pending_deletion");
    request = env.server.lastRequest();
    EXPECT_EQ(request->method, "DELETE");
    // rawPath is the path before unescaping; a decoded path could not tell w%2F2 from two
    // segments.
    EXPECT_EQ(request->rawPath, "/v1/workspaces/w%2F2");
    EXPECT_EQ(compactBody(*request), R"({"commandId":"c2"})");
    EXPECT_EQ(clientHeaders(*request), kHeaders);

    // Comes after the deletion on purpose: w/2 is pending deletion by now and so has something to
    // restore.
    test::waitFor(api.restore("c3", env.token, "w/2"));
    request = env.server.lastRequest();
    EXPECT_EQ(request->method, "POST");
    EXPECT_EQ(request->rawPath, "/v1/workspaces/w%2F2/restore");
    EXPECT_EQ(compactBody(*request), R"({"commandId":"c3"})");
}

TEST_F(WorkspacesApiTest, CreationRefusalsAndUnreadableReplies)
{
    // For 401 and 409 the client puts its own code in place of the server's, and for 400 it gives
    // none. Only replies it has no special message for keep the server's code and add a detail
    // with path and status.
    const struct {
        const char *name;
        FakeResponse reply;
        QString message;
        std::optional<QString> code;
        std::optional<QString> detail;
    } cases[] = {
        {"401", FakeResponse::error(401, QStringLiteral("whatever")),
         "Сессия истекла. Войдите снова.", QStringLiteral("invalid_session"), std::nullopt},
        {"409 whatever its code", FakeResponse::error(409, QStringLiteral("workspace_limit")),
         "Попробуйте ещё раз.", QStringLiteral("command_conflict"), std::nullopt},
        {"400", FakeResponse::error(400, QStringLiteral("invalid_request")), "Проверьте название.",
         std::nullopt, std::nullopt},
        {"500", FakeResponse::error(500, QStringLiteral("boom")),
         "Не удалось создать пространство", QStringLiteral("boom"),
         QStringLiteral("/v1/workspaces answered HTTP 500")},
        {"202 is no success here", FakeResponse::json({{"workspace", {{"id", "x"}}}}, 202),
         "Не удалось создать пространство", std::nullopt,
         QStringLiteral("/v1/workspaces answered HTTP 202")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The pattern matches any path and the reply serves one request, so each case has to
        // script its own just before the call.
        env.server.respondNext(QStringLiteral("/*"), c.reply);
        const auto failure = failureOf<WorkspaceCreateException>(api.create("c", "Имя", env.token));
        EXPECT_EQ(failure.message(), c.message);
        EXPECT_EQ(failure.code(), c.code);
        EXPECT_EQ(failure.detail(), c.detail);
        EXPECT_TRUE(failure.toString().startsWith("WorkspaceCreateException("));
    }

    // A success status with a body that yields no id is not a failure: the call returns an empty
    // optional instead of throwing. An empty id counts as none, and so does a body that is not
    // JSON.
    for (const FakeResponse &shapeless :
         {FakeResponse::json({{"workspace", Json::object()}}), FakeResponse::text("not json", 201),
          FakeResponse::json({{"workspace", {{"id", ""}}}})}) {
        env.server.respondNext(QStringLiteral("/*"), shapeless);
        EXPECT_FALSE(test::waitFor(api.create("c", "Имя", env.token)));
    }

    env.client.offline = 1;
    const auto offline = failureOf<WorkspaceCreateException>(api.create("c", "Имя", env.token));
    EXPECT_EQ(offline.message(), "Нет связи с сервером");
    // No reply means no code at all, which sets a lost connection apart from a refusal; the detail
    // still names the path.
    EXPECT_FALSE(offline.code());
    EXPECT_EQ(offline.detail(), "/v1/workspaces: network request failed");
}

TEST_F(WorkspacesApiTest, LifecycleRefusalsByStatus)
{
    // Here a 403 keeps the server's code if there is one; otherwise 403, 404 and 409 get
    // "forbidden", "not_found" and "conflict". Unlike in a creation, 202 is an accepted status, so
    // its empty body is reported as an unreadable shape and not as a bad status. A reply without a
    // workspace id throws here, where create() would return an empty optional.
    const struct {
        const char *name;
        bool restore;
        FakeResponse reply;
        QString message;
        std::optional<QString> code;
        std::optional<QString> detail;
    } cases[] = {
        {"401", false, FakeResponse::error(401, std::nullopt), "Сессия истекла. Войдите снова.",
         QStringLiteral("invalid_session"), std::nullopt},
        {"403 without a code", false, FakeResponse::error(403, std::nullopt), "Недостаточно прав",
         QStringLiteral("forbidden"), std::nullopt},
        {"403 with a code", false, FakeResponse::error(403, QStringLiteral("workspace_action_forbidden")),
         "Недостаточно прав", QStringLiteral("workspace_action_forbidden"), std::nullopt},
        {"404", true, FakeResponse::error(404, std::nullopt),
         "Пространство уже удалено безвозвратно", QStringLiteral("not_found"), std::nullopt},
        {"409", false, FakeResponse::error(409, std::nullopt),
         "Пространство изменилось. Обновите и попробуйте снова.", QStringLiteral("conflict"),
         std::nullopt},
        {"500 restore", true, FakeResponse::error(500, QStringLiteral("boom")),
         "Не удалось восстановить пространство", QStringLiteral("boom"),
         QStringLiteral("/v1/workspaces/w%2F2/restore answered HTTP 500")},
        {"202 with {}", false, FakeResponse::json(Json::object(), 202),
         "Не удалось удалить пространство", std::nullopt,
         QStringLiteral("/v1/workspaces/w%2F2 answered 202 in a shape we do not read")},
        {"200 without an id", true, FakeResponse::json({{"workspace", {{"state", "active"}}}}),
         "Не удалось восстановить пространство", std::nullopt,
         QStringLiteral("/v1/workspaces/w%2F2/restore answered 200 in a shape we do not read")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        env.server.respondNext(QStringLiteral("/*"), c.reply);
        // The flag picks the action, and with it the general message: the same 500 speaks of
        // restoring or of deleting.
        const auto failure = failureOf<WorkspaceLifecycleException>(
            c.restore ? api.restore("c", env.token, "w/2") : api.deleteWorkspace("c", env.token, "w/2"));
        EXPECT_EQ(failure.message(), c.message);
        EXPECT_EQ(failure.code(), c.code);
        EXPECT_EQ(failure.detail(), c.detail);
    }

    // As a path segment ".." means the parent, so it cannot name a workspace; the call ends in the
    // general deletion failure.
    const auto refused = failureOf<WorkspaceLifecycleException>(api.deleteWorkspace("c", env.token, ".."));
    EXPECT_EQ(refused.message(), "Не удалось удалить пространство");
    env.client.offline = 1;
    const auto offline = failureOf<WorkspaceLifecycleException>(api.restore("c", env.token, "w3"));
    EXPECT_EQ(offline.message(), "Нет связи с сервером");
    EXPECT_EQ(offline.detail(), "/v1/workspaces/w3/restore: network request failed");
}

TEST_F(WorkspacesApiTest, ControllerRunsOneActionAndRevalidatesBeforeReportingSuccess)
{
    QStringList steps;
    std::optional<QString> session = env.token;
    WorkspaceLifecycleController controller(
        api,
        [&]() -> QCoro::Task<> {
            // Notes the server's state at the moment of the revalidation: the number is 1 if w3 is
            // already active there, whatever the word before it says. This proves the order,
            // restoration first and session second.
            steps.append(QStringLiteral("revalidate busy=%1")
                             .arg(env.state.workspace("w3")->value("state", "")
                                      == std::string("active")));
            co_return;
        },
        [&] { return session; }, [this] { return nextId(); });
    int changes = 0;
    QObject::connect(&controller, &WorkspaceLifecycleController::changed, [&] { ++changes; });

    // Holding the reply keeps the restoration in flight, so that the busy state can be looked at
    // and a second action tried meanwhile.
    env.server.hold(QStringLiteral("/v1/workspaces/*"));
    Pending<bool> restoring(controller.restore("w3"));
    ASSERT_TRUE(env.server.waitForHeld(1));
    EXPECT_EQ(controller.busyWorkspaceId(), "w3");
    // The lock covers the whole controller, not one workspace: w/2 is refused while w3 is busy.
    // The count of 1 below shows that no request went out for it.
    EXPECT_FALSE(test::waitFor(controller.deleteWorkspace("w/2"))); // refused at once
    EXPECT_EQ(env.server.requestCount(QStringLiteral("/v1/workspaces/*")), 1);
    env.server.release();
    // Only after release() can the restoration end, and its true arrives after the revalidation
    // has run.
    ASSERT_TRUE(restoring.waitDone());
    EXPECT_EQ(restoring.value(), true);
    EXPECT_EQ(steps, QStringList{"revalidate busy=1"});
    EXPECT_FALSE(controller.busyWorkspaceId());
    EXPECT_FALSE(controller.error());
    EXPECT_EQ(sentCommandId(), "id-1");

    // The next restoration of the same workspace is a new command.
    env.server.respondNext(QStringLiteral("/*"), FakeResponse::json({{"workspace", {{"id", "w3"}}}}));
    // The scripted reply has an id but no state, and that is enough for a success.
    EXPECT_TRUE(test::waitFor(controller.restore("w3")));
    EXPECT_EQ(sentCommandId(), "id-2");
    // Two completed actions with at least a start and an end each make four; the bound is open
    // above because further notifications are allowed.
    EXPECT_GE(changes, 4);

    // An empty token counts as no session, just like a missing one. The action fails with the
    // expired-session message before anything is sent, so the request count stays at the two
    // restorations.
    session = QString();
    EXPECT_FALSE(test::waitFor(controller.deleteWorkspace("w/2")));
    EXPECT_EQ(controller.error(), "Сессия истекла. Войдите снова.");
    EXPECT_EQ(env.server.requestCount(QStringLiteral("/v1/workspaces/*")), 2);
    controller.clearError();
    EXPECT_FALSE(controller.error());
    const int notified = changes;
    controller.clearError(); // nothing set: nobody notified
    EXPECT_EQ(changes, notified);
}

TEST_F(WorkspacesApiTest, ControllerKeepsItsCommandIdUnlessTheRefusalIsFinal)
{
    int revalidations = 0;
    WorkspaceLifecycleController controller(
        api,
        [&]() -> QCoro::Task<> {
            ++revalidations;
            co_return;
        },
        [&] { return std::optional(env.token); }, [this] { return nextId(); });

    // The id survives wherever a repetition may still succeed or the server gave its own code.
    // Only a 403 or 404 without a server code is final and drops it.
    const struct {
        const char *name;
        std::optional<FakeResponse> reply; // none: the connection drops
        QString error;
        bool keepsId;
    } cases[] = {
        {"no connection", std::nullopt, "Нет связи с сервером", true},
        {"409", FakeResponse::error(409, std::nullopt),
         "Пространство изменилось. Обновите и попробуйте снова.", true},
        {"403 with a server code", FakeResponse::error(403, QStringLiteral("workspace_action_forbidden")),
         "Недостаточно прав", true},
        {"403 without a code", FakeResponse::error(403, std::nullopt), "Недостаточно прав", false},
        {"404 without a code", FakeResponse::error(404, std::nullopt),
         "Пространство уже удалено безвозвратно", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A case without a reply loses exactly one request; the attempts after it reach the server
        // again.
        if (c.reply)
            env.server.respondNext(QStringLiteral("/*"), *c.reply);
        else
            env.client.offline = 1;
        EXPECT_FALSE(test::waitFor(controller.deleteWorkspace("w/2")));
        const QString first = sentCommandId();
        EXPECT_EQ(controller.error(), c.error);
        EXPECT_FALSE(controller.busyWorkspaceId());
        // The second attempt exists only to show its id. After "no connection" both carry id-1;
        // after a 403 without a code the second one carries a new id. Its own 500 does not matter
        // to the comparison.
        env.server.respondNext(QStringLiteral("/*"), FakeResponse::error(500, std::nullopt));
        EXPECT_FALSE(test::waitFor(controller.deleteWorkspace("w/2")));
        EXPECT_EQ(sentCommandId() == first, c.keepsId);
        env.server.respondNext(QStringLiteral("/*"), FakeResponse::error(404, std::nullopt));
        test::waitFor(controller.deleteWorkspace("w/2")); // a final refusal: start afresh
    }
    // No action in the table succeeded, and a failed one must not trigger a revalidation.
    EXPECT_EQ(revalidations, 0);
}

TEST_F(WorkspacesApiTest, CreationKeepsItsCommandIdPerTrimmedName)
{
    WorkspaceCreator creator(api, [this] { return nextId(); });

    env.client.offline = 1;
    failureOf<WorkspaceCreateException>(creator.create("  Новая  ", env.token));
    // The pending id is filed under the trimmed name and outlives the failure. The body below
    // comes from the requests handed to the client, as this one never reached the server.
    EXPECT_EQ(creator.pendingCommandId("Новая"), "id-1");
    EXPECT_EQ(env.client.handed.last().body, R"({"commandId":"id-1","name":"Новая"})");

    // The same trimmed name is the same command; another name another one.
    const auto created = test::waitFor(creator.create("Новая", env.token));
    ASSERT_TRUE(created);
    EXPECT_EQ(sentCommandId(), "id-1");
    // Success ends the command, so a later workspace of the same name would get an id of its own.
    EXPECT_FALSE(creator.pendingCommandId("Новая"));

    env.client.offline = 1;
    failureOf<WorkspaceCreateException>(creator.create("Первая", env.token));
    EXPECT_EQ(sentCommandId(), "id-2");
    // Retried under another name: the server would refuse the reused id for ever.
    const auto renamed = test::waitFor(creator.create("Вторая", env.token));
    ASSERT_TRUE(renamed);
    EXPECT_EQ(sentCommandId(), "id-3");
    // Once the other name has gone through, nothing is left pending for the abandoned one.
    EXPECT_FALSE(creator.pendingCommandId("Первая"));

    // A server that checks command ids accepts a repetition with the same name only.
    env.server.respondNext(QStringLiteral("/*"), FakeResponse::error(500, std::nullopt));
    // A 500 leaves open whether the workspace was created, so the id is kept as after a lost
    // connection. "Третья " trims to the same name and goes out as id-4 again.
    failureOf<WorkspaceCreateException>(creator.create("Третья", env.token));
    const auto third = test::waitFor(creator.create("Третья ", env.token));
    ASSERT_TRUE(third);
    EXPECT_EQ(sentCommandId(), "id-4");
}
