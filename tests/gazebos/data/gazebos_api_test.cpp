// The gazebo REST client as the server sees it (method, encoded path, query, headers, body),
// the reply rules of every endpoint, the mapping of failures, and the prewarm.

#include "fake_server_realtime.h"
#include "gazebos_fixture.h"

#include <chrono>

using namespace quillora;
using namespace quillora::test;
using namespace std::chrono_literals;

namespace {

// The tests call the real client over HTTP against the fake server and look at both ends: the
// request the server recorded, and the record or failure the client made of the reply. SetUp()
// fills the server so that every plain call has a valid answer. Tests of bad replies plan an
// answer with respondNext(), which takes the place of the server's own for a set number of
// requests. failureOf() turns a thrown exception into a comparable ApiFailure and gives nothing
// when the call succeeds.
class GazebosApiTest : public GazebosApiFixture {
protected:
    // The gazebo id is made first because the recording session is attached to it. The summary,
    // transcript and playback are stored under the session id s1, so they go with that session.
    void SetUp() override
    {
        state.tokens << token;
        gazeboId = state.newId();
        state.seed(FakeGazebosState::gazebo(gazeboId, QStringLiteral("Планёрка"), 1));
        Json managed = FakeGazebosState::gazebo(state.newId(), QStringLiteral("Группа"), 2);
        // The group route finds its gazebo by chat and not by gazebo id, so one seeded gazebo
        // needs this chat id.
        managed["chatId"] = toStd(chatId);
        state.seed(managed);
        // An active session serves two readers: activeRecording() has to find it, and
        // recordingSessions() has to list it with its pending availability.
        state.addRecordingSession(gazeboId, QStringLiteral("s1"), QStringLiteral("active"),
                                  QStringLiteral("pending"), clock.now());
        state.summaries.insert(QStringLiteral("s1"),
                               Json{{"sessionId", "s1"}, {"text", "Итоги"}});
        // The transcript is ready while its replay is still processing. The two states are
        // separate, and a test below reads the replay's.
        state.transcripts.insert(QStringLiteral("s1"), parseJson(R"({
            "sessionId": "s1", "status": "ready",
            "replay": {"status": "processing"},
            "speechSegments": [], "segments": []})"));
        // The expiry is counted from the fake clock. The client refuses a playback link that has
        // run out, so a fixed date would depend on where the clock starts.
        state.playbacks.insert(QStringLiteral("s1"),
                               Json{{"url", "https://cdn.example.com/r/s1.m4a?sig=x"},
                                    {"expiresAt", toStd(formatIso8601(clock.now() + 1h))}});
    }

    // Made anew in SetUp() for each test, so expected paths have to be built from it at run time.
    QString gazeboId;
    // Fixed, unlike the gazebo id, because the endpoint table below spells it out in an expected
    // path.
    const QString chatId = QStringLiteral("6f1c2d3e-4b5a-4c6d-9e8f-7a6b5c4d3e2f");
};

// One row of the request table: what the server must receive, and the call that has to produce it.
struct Endpoint {
    const char *name;
    QByteArray method;
    QString rawPathTemplate; // "{g}" stands for the gazebo id
    // Compared byte for byte, so the order of the parameters and their percent encoding both
    // count.
    QByteArray rawQuery;
    std::optional<Json> body; // none: no body at all
    // A coroutine lambda keeps its captures in the closure and not in the coroutine's own frame.
    // The row must therefore outlive the call, which holds because the loop waits for each task
    // while the table is alive.
    std::function<QCoro::Task<>(GazebosApi &, const QString &gazeboId, const QString &token)> call;
};

TEST_F(GazebosApiTest, EveryEndpointSendsItsMethodPathQueryHeadersAndBody)
{
    // The explicit nulls matter: the body is compared as a whole, so a client that dropped empty
    // fields would fail here.
    const Json createBody = parseJson(R"({"title":"Новая","description":null,"position":3,
        "maxParticipants":8,"screenSharingEnabled":false,"accessType":"public","chatId":null,
        "videoEnabled":false,"commandId":"cmd-1"})");
    const Json updateBody = parseJson(R"({"commandId":"cmd-2","status":"disabled"})");
    const Json groupBody = parseJson(R"({"commandId":"cmd-3","recordingEnabled":true})");
    const Endpoint endpoints[] = {
        {"list", "GET", "/v1/gazebos", "", std::nullopt,
         [](GazebosApi &api, const QString &, const QString &t) -> QCoro::Task<> {
             co_await api.list(t);
         }},
        {"sync without cursor", "GET", "/v1/gazebos/sync", "limit=100", std::nullopt,
         [](GazebosApi &api, const QString &, const QString &t) -> QCoro::Task<> {
             // No cursor means that the parameter is left out, not sent empty. The limit of 100
             // comes from the client, as the caller passes none.
             co_await api.sync(std::nullopt, t);
         }},
        {"sync with cursor", "GET", "/v1/gazebos/sync", "cursor=gz%3A0&limit=100", std::nullopt,
         [](GazebosApi &api, const QString &, const QString &t) -> QCoro::Task<> {
             // The colon of gz:0 has to arrive as %3A. The cursor stands before the limit here,
             // while the recording sessions further down put the limit first.
             co_await api.sync(QStringLiteral("gz:0"), t);
         }},
        {"presence", "GET", "/v1/gazebos/presence", "", std::nullopt,
         [](GazebosApi &api, const QString &, const QString &t) -> QCoro::Task<> {
             co_await api.presence(t);
         }},
        {"ticket", "POST", "/v1/gazebos/{g}/ticket", "", Json{{"recordingConsent", true}},
         [](GazebosApi &api, const QString &g, const QString &t) -> QCoro::Task<> {
             // The caller gives no consent argument: the client itself adds recordingConsent to
             // every ticket request.
             co_await api.ticket(g, t);
         }},
        {"leave", "POST", "/v1/gazebos/{g}/leave", "", Json::object(),
         [](GazebosApi &api, const QString &g, const QString &t) -> QCoro::Task<> {
             // Leaving sends an empty JSON object, which the table tells apart from having no body
             // at all.
             co_await api.leave(g, t);
         }},
        {"invite", "POST", "/v1/gazebos/{g}/invitations", "",
         Json{{"commandId", "cmd-9"}, {"recipientId", "u2"}, {"presentation", "message"}},
         [](GazebosApi &api, const QString &g, const QString &t) -> QCoro::Task<> {
             // The command id comes first, before the gazebo and the recipient. All three are
             // plain strings, so swapped arguments would compile. The presentation value is added
             // by the client.
             co_await api.createInvitation(QStringLiteral("cmd-9"), g, QStringLiteral("u2"), t);
         }},
        {"active recording", "GET", "/v1/gazebos/{g}/recording-sessions", "", std::nullopt,
         [](GazebosApi &api, const QString &g, const QString &t) -> QCoro::Task<> {
             // This uses the same path as the listing below but sends neither limit nor cursor.
             co_await api.activeRecording(g, t);
         }},
        {"recording sessions", "GET", "/v1/gazebos/{g}/recording-sessions",
         "limit=50&cursor=rs%3A0", std::nullopt,
         [](GazebosApi &api, const QString &g, const QString &t) -> QCoro::Task<> {
             // The cursor is the first argument and the gazebo id the second. Both are strings, so
             // the compiler would not notice them changing places.
             co_await api.recordingSessions(QStringLiteral("rs:0"), g, t);
         }},
        {"summary", "GET", "/v1/gazebos/{g}/recording-sessions/s1/summary", "", std::nullopt,
         [](GazebosApi &api, const QString &g, const QString &t) -> QCoro::Task<> {
             co_await api.recordingSummary(g, QStringLiteral("s1"), t);
         }},
        {"transcript", "GET", "/v1/gazebos/{g}/recording-sessions/s1/transcript", "",
         std::nullopt,
         [](GazebosApi &api, const QString &g, const QString &t) -> QCoro::Task<> {
             // The method is named after the experience, but what it reads is the transcript
             // route.
             co_await api.recordingExperience(g, QStringLiteral("s1"), t);
         }},
        {"replay", "GET", "/v1/gazebos/{g}/recording-sessions/s1/replay/playback", "",
         std::nullopt,
         [](GazebosApi &api, const QString &g, const QString &t) -> QCoro::Task<> {
             co_await api.recordingReplayUrl(g, QStringLiteral("s1"), t);
         }},
        {"create", "POST", "/v1/gazebos", "", createBody,
         [createBody](GazebosApi &api, const QString &, const QString &t) -> QCoro::Task<> {
             // The body is passed through as given. The lambda holds its own copy, made when the
             // table is built.
             co_await api.create(createBody, t);
         }},
        {"update", "PATCH", "/v1/gazebos/{g}", "", updateBody,
         [updateBody](GazebosApi &api, const QString &g, const QString &t) -> QCoro::Task<> {
             co_await api.update(g, updateBody, t);
         }},
        {"managed group", "PUT",
         "/v1/chats/6f1c2d3e-4b5a-4c6d-9e8f-7a6b5c4d3e2f/gazebo", "", groupBody,
         [groupBody, this](GazebosApi &api, const QString &, const QString &t) -> QCoro::Task<> {
             // this is captured for chatId. The gazebo id that every row receives goes unused,
             // since the route is addressed by chat.
             co_await api.updateManagedGroup(chatId, groupBody, t);
         }},
        {"delete", "DELETE", "/v1/gazebos/{g}", "", Json{{"commandId", "cmd-4"}},
         [](GazebosApi &api, const QString &g, const QString &t) -> QCoro::Task<> {
             // The rows share one server state and run in order. Deleting comes last because the
             // rows above need the gazebo to exist.
             co_await api.deleteGazebo(QStringLiteral("cmd-4"), g, t);
         }},
    };
    for (const Endpoint &e : endpoints) {
        SCOPED_TRACE(e.name);
        // Without this, lastRequest() could return the request of an earlier row when the current
        // call sends nothing.
        server.clearRequests();
        // The reply is read as well, so a row also fails when the server's regular answer does not
        // suit the client.
        ASSERT_NO_THROW(test::waitFor(e.call(api, gazeboId, token)));
        const auto request = server.lastRequest();
        ASSERT_TRUE(request);
        EXPECT_EQ(request->method, e.method);
        // The raw path is checked before any decoding. replace() changes the string it is called
        // on, so it works on a copy of the constant template.
        EXPECT_EQ(QString::fromUtf8(request->rawPath),
                  QString(e.rawPathTemplate).replace(QStringLiteral("{g}"), gazeboId));
        EXPECT_EQ(request->rawQuery, e.rawQuery);
        EXPECT_EQ(request->header("X-Quillora-Client-Contract"), "1");
        EXPECT_EQ(request->header("Authorization"), "Bearer t1");
        EXPECT_EQ(request->header("Accept"), "application/json");
        // Expected on every row, including the GET requests that carry no body.
        EXPECT_EQ(request->header("Content-Type"), "application/json");
        if (e.body) {
            ASSERT_TRUE(request->json);
            // Bodies are compared as parsed values, so spacing and the order of keys do not
            // matter.
            EXPECT_EQ(*request->json, *e.body);
        } else {
            // The raw bytes are checked here, so even an empty JSON object would be noticed.
            EXPECT_TRUE(request->body.isEmpty());
        }
    }
}

TEST_F(GazebosApiTest, IdentifiersAreOneEncodedSegmentAndUnusableOnesSendNothing)
{
    // The pattern covers any path, because the id used here belongs to no gazebo on the server.
    server.respondNext(QStringLiteral("/*"), FakeResponse::noContent());
    test::waitFor(api.leave(QStringLiteral("a/b c?#"), token));
    // Left as they are, the slash would make two segments, the question mark would start the query
    // and the hash would cut off the rest. The space becomes %20 and not a plus sign.
    EXPECT_EQ(server.lastRequest()->rawPath, "/v1/gazebos/a%2Fb%20c%3F%23/leave");
    // Index 2 follows v1 and gazebos. The server gets back the very text the caller passed, as one
    // segment.
    EXPECT_EQ(server.lastRequest()->segments.at(2), "a/b c?#");

    server.clearRequests();
    // An empty id would leave a gap in the path, and the dot segments are removed when a URL is
    // normalised, so the request could end up at another route. Encoding does not help, as a dot
    // needs none.
    for (const QString &id : {QString(), QStringLiteral("."), QStringLiteral("..")}) {
        SCOPED_TRACE(id.toStdString());
        const auto failure = failureOf([&]() -> QCoro::Task<> { co_await api.ticket(id, token); });
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->message, "Не удалось выполнить запрос");
        // The same values are tried in the second variable segment, so the rule covers session ids
        // as well as gazebo ids.
        const auto other = failureOf([&]() -> QCoro::Task<> {
            co_await api.recordingSummary(gazeboId, id, token);
        });
        ASSERT_TRUE(other);
    }
    // The ids are refused before anything is sent. The count is meaningful because the earlier
    // request was cleared above.
    EXPECT_EQ(server.requests().size(), 0);
}

TEST_F(GazebosApiTest, RepliesAreReadIntoTheirRecords)
{
    const auto list = test::waitFor(api.list(token));
    ASSERT_EQ(list.size(), 2);
    // The order is that of positions 1 and 2 from SetUp().
    EXPECT_EQ(list[0].id, gazeboId);
    EXPECT_EQ(list[1].chatId, chatId);

    const auto ticket = test::waitFor(api.ticket(gazeboId, token));
    EXPECT_EQ(ticket.url, "wss://media.example.com");
    EXPECT_EQ(ticket.gazebo.id, gazeboId);

    const auto active = test::waitFor(api.activeRecording(gazeboId, token));
    EXPECT_TRUE(active.isAffirmative());
    EXPECT_EQ(active.id, "s1");
    // The start time travelled as text, so the expected value is cut to whole milliseconds before
    // the comparison.
    EXPECT_EQ(active.startedAt, Instant::fromMillis(clock.now().millis()));

    const auto summary = test::waitFor(api.recordingSummary(gazeboId, QStringLiteral("s1"), token));
    ASSERT_TRUE(summary);
    EXPECT_EQ(lenientString(*summary, "text"), "Итоги");
    // No summary for s2 is an ordinary answer without a value, not a failure.
    EXPECT_FALSE(test::waitFor(api.recordingSummary(gazeboId, QStringLiteral("s2"), token)));

    EXPECT_EQ(test::waitFor(api.recordingReplayUrl(gazeboId, QStringLiteral("s1"), token)),
              QUrl(QStringLiteral("https://cdn.example.com/r/s1.m4a?sig=x")));
    EXPECT_EQ(test::waitFor(api.recordingExperience(gazeboId, QStringLiteral("s1"), token))
                  .replay.status,
              RecordingReplayStatus::processing);

    const Gazebo created = test::waitFor(api.create(
        Json{{"title", "Новая"}, {"position", 4}, {"commandId", "c-1"}}, token));
    EXPECT_EQ(created.title, "Новая");
    EXPECT_EQ(created.position, 4);
    // The same command again answers the same gazebo; with other data it is a conflict.
    EXPECT_EQ(test::waitFor(api.create(
                  Json{{"title", "Новая"}, {"position", 4}, {"commandId", "c-1"}}, token))
                  .id,
              created.id);
    // The command id c-1 is already bound to the data of the gazebo created above. Repeating it
    // with the same data is harmless, which lets a caller send a command again after an unclear
    // outcome.
    const Json other{{"title", "Другая"}, {"commandId", "c-1"}};
    const auto conflict = failureOf([&]() -> QCoro::Task<> { co_await api.create(other, token); });
    // The fields of ApiFailure stand in this order: message, code, details, then the seconds to
    // wait and the mark of a lost session. Those left out take their defaults.
    EXPECT_EQ(conflict, (ApiFailure{"Не удалось выполнить запрос", "gazebo_command_conflict",
                                    "HTTP 409"}));

    // Only the chat id is passed. The server finds the group's gazebo through the chatId set in
    // SetUp().
    const Gazebo managed = test::waitFor(api.updateManagedGroup(
        chatId, Json{{"commandId", "c-2"}, {"recordingEnabled", true}}, token));
    EXPECT_TRUE(managed.recordingEnabled);

    const auto page = test::waitFor(api.recordingSessions(std::nullopt, gazeboId, token));
    // The first element is read right below, so the size has to be asserted and not merely
    // expected.
    ASSERT_EQ(page.sessions.size(), 1);
    EXPECT_EQ(page.sessions[0].availability, GazeboRecordingAvailability::pending);
    EXPECT_FALSE(page.hasMore);

    EXPECT_NO_THROW(test::waitFor(api.createInvitation("c-3", gazeboId, "u2", token)));
    // The server makes up the invitation's id, so the test takes it from the server's state.
    // Redeeming the invitation must lead to a ticket for the same gazebo.
    const QString invitationId =
        toQString(state.invitations.last().at("id").get<std::string>());
    EXPECT_EQ(test::waitFor(api.invitationTicket("c-4", invitationId, token)).gazebo.id, gazeboId);
}

// --- reply rules ---------------------------------------------------------------------------

struct ShapeCase {
    // A key of the ops map. It is also the route pattern, apart from a leading word such as
    // active, which tells apart two operations that read the same route.
    std::string op; // the operation that reads the reply
    const char *name;
    // Kept as text and not as Json, so that the reply goes out exactly as written.
    std::string reply;
    std::optional<ApiFailure> expected; // none: accepted
};

TEST_F(GazebosApiTest, EachEndpointRefusesARepliesThatBreakItsRules)
{
    // A local copy that the lambdas can capture by value under a short name. It also goes into the
    // valid gazebo built below.
    const QString g = gazeboId;
    using Op = std::function<QCoro::Task<>(GazebosApi &)>;
    // Each operation makes one call with fixed, valid arguments. The reply is planned by the case,
    // so the arguments have no influence on whether it is accepted.
    const std::map<std::string, Op> ops = {
        {"/v1/gazebos", [this](GazebosApi &a) -> QCoro::Task<> { co_await a.list(token); }},
        {"/v1/gazebos/sync",
         [this](GazebosApi &a) -> QCoro::Task<> { co_await a.sync(std::nullopt, token); }},
        {"/v1/gazebos/presence",
         [this](GazebosApi &a) -> QCoro::Task<> { co_await a.presence(token); }},
        {"/v1/gazebos/:id/ticket",
         [this, g](GazebosApi &a) -> QCoro::Task<> { co_await a.ticket(g, token); }},
        {"/v1/gazebos/:id/leave",
         [this, g](GazebosApi &a) -> QCoro::Task<> { co_await a.leave(g, token); }},
        {"/v1/gazebos/:id/invitations",
         [this, g](GazebosApi &a) -> QCoro::Task<> {
             co_await a.createInvitation("c", g, "u2", token);
         }},
        {"/v1/gazebos/:id/recording-sessions",
         [this, g](GazebosApi &a) -> QCoro::Task<> {
             co_await a.recordingSessions(std::nullopt, g, token);
         }},
        {"active /v1/gazebos/:id/recording-sessions",
         [this, g](GazebosApi &a) -> QCoro::Task<> { co_await a.activeRecording(g, token); }},
        {"/v1/gazebos/:id/recording-sessions/:s/summary",
         [this, g](GazebosApi &a) -> QCoro::Task<> {
             co_await a.recordingSummary(g, "s1", token);
         }},
        {"/v1/gazebos/:id/recording-sessions/:s/transcript",
         [this, g](GazebosApi &a) -> QCoro::Task<> {
             co_await a.recordingExperience(g, "s1", token);
         }},
        {"/v1/gazebos/:id/recording-sessions/:s/replay/playback",
         [this, g](GazebosApi &a) -> QCoro::Task<> {
             co_await a.recordingReplayUrl(g, "s1", token);
         }},
        {"PATCH /v1/gazebos/:id",
         [this, g](GazebosApi &a) -> QCoro::Task<> {
             // The empty change is enough, because the planned reply answers before the server
             // would look at the body.
             co_await a.update(g, Json::object(), token);
         }},
    };
    // A complete gazebo as text, for replies that must be accepted or that are wrong in another
    // place.
    const std::string gz = writeCompact(FakeGazebosState::gazebo(g, "Г", 1));
    // A fragment without braces, so that a case can add a gazebo or leave it out. The sync
    // fragment below is used in the same way with its events.
    const std::string ticket = R"("url":"wss://m","token":"k","expiresAt":"2026-01-01T00:00:00Z")";
    const std::string sync = R"("schemaVersion":1,"resetRequired":false,"hasMore":false,)"
                             R"("nextCursor":"gz:0","sequence":0,"retentionWindowSeconds":60)";
    // Ends right after the key, so that a case adds the expiry time itself.
    const std::string replay = R"("url":"https://cdn.example.com/a","expiresAt":)";
    // Both times are relative to the fake clock and carry their own quotes, since they are pasted
    // into the text as JSON strings.
    const auto future = "\"" + formatIso8601(clock.now() + 1min).toStdString() + "\"";
    const auto past = "\"" + formatIso8601(clock.now() - 1s).toStdString() + "\"";
    const std::string speech =
        R"({"id":"a","recordingId":"r","memberUserId":"u","speakerDisplayName":"Ann",)"
        R"("sessionStartMs":"5","sessionEndMs":"5"})";

    // Most refused replies differ from a good one in a single point. Some rules link two fields: a
    // reset needs a known reason and no events, a reason without a reset is refused, and hasMore
    // needs a cursor. A summary must belong to the session asked for, so s9 in answer to s1 is an
    // error, while a null summary is fine. The same stray number in sessions breaks the listing
    // but is skipped by the search for the active recording.
    const std::vector<ShapeCase> cases = {
        {"/v1/gazebos", "list accepted", ("{\"gazebos\":[" + gz + "]}"), {}},
        {"/v1/gazebos", "list not an array", R"({"gazebos":{}})", incomplete()},
        {"/v1/gazebos", "list element not an object", R"({"gazebos":[1]})",
                         incomplete("object expected")},
        {"/v1/gazebos", "list bad gazebo", R"({"gazebos":[{"id":"x"}]})",
                         incomplete("gazebo fields")},
        {"/v1/gazebos/sync", "sync accepted", ("{" + sync + ",\"events\":[]}"), {}},
        {"/v1/gazebos/sync", "sync schema 2",
                              R"({"schemaVersion":2,"resetRequired":false,"hasMore":false,"nextCursor":"c","sequence":0,"retentionWindowSeconds":60,"events":[]})",
                              incomplete()},
        {"/v1/gazebos/sync", "sync retention 0",
                              R"({"schemaVersion":1,"resetRequired":false,"hasMore":false,"nextCursor":"c","sequence":0,"retentionWindowSeconds":0,"events":[]})",
                              incomplete()},
        {"/v1/gazebos/sync", "sync reset with an event",
                              R"({"schemaVersion":1,"resetRequired":true,"resetReason":"stream_reset","hasMore":false,"nextCursor":"c","sequence":0,"retentionWindowSeconds":60,"events":[{}]})",
                              incomplete()},
        {"/v1/gazebos/sync", "sync reset with an unknown reason",
                              R"({"schemaVersion":1,"resetRequired":true,"resetReason":"other","hasMore":false,"nextCursor":"c","sequence":0,"retentionWindowSeconds":60,"events":[]})",
                              incomplete()},
        {"/v1/gazebos/sync", "sync reason without a reset",
                              ("{" + sync + R"(,"resetReason":"stream_reset","events":[]})"),
                              incomplete()},
        {"/v1/gazebos/sync", "sync empty cursor",
                              R"({"schemaVersion":1,"resetRequired":false,"hasMore":false,"nextCursor":"","sequence":0,"retentionWindowSeconds":60,"events":[]})",
                              incomplete()},
        {"/v1/gazebos/sync", "sync event not an object",
                              ("{" + sync + R"(,"events":[3]})"),
                              incomplete("object expected")},
        {"/v1/gazebos/presence", "presence accepted",
                                  R"({"revision":0,"capturedAt":"2026-01-01T00:00:00Z","gazebos":{"g":[{}]}})",
                                  {}},
        {"/v1/gazebos/presence", "presence negative revision",
                                  R"({"revision":-1,"capturedAt":"2026-01-01T00:00:00Z","gazebos":{}})",
                                  incomplete()},
        {"/v1/gazebos/presence", "presence value not a list",
                                  R"({"revision":1,"capturedAt":"2026-01-01T00:00:00Z","gazebos":{"g":{}}})",
                                  incomplete("presence gazebo")},
        {"/v1/gazebos/presence", "presence participant not an object",
                                  R"({"revision":1,"capturedAt":"2026-01-01T00:00:00Z","gazebos":{"g":[1]}})",
                                  incomplete("object expected")},
        {"/v1/gazebos/:id/ticket", "ticket accepted",
                                    ("{" + ticket + ",\"gazebo\":" + gz + "}"), {}},
        {"/v1/gazebos/:id/ticket", "ticket without token",
                                    R"({"url":"wss://m","expiresAt":"2026-01-01T00:00:00Z"})",
                                    incomplete()},
        {"/v1/gazebos/:id/ticket", "ticket gazebo not an object",
                                    ("{" + ticket + ",\"gazebo\":1}"),
                                    incomplete("object expected")},
        {"/v1/gazebos/:id/leave", "leave reads nothing", R"({"anything":1})", {}},
        {"/v1/gazebos/:id/invitations", "invitation not an object", R"({})",
                                         incomplete("object expected")},
        {"/v1/gazebos/:id/invitations", "invitation version 0",
                                         R"({"invitation":{"id":"i","gazeboId":"g","chatId":"c","messageId":"m","inviterId":"a","recipientId":"b","version":0,"expiresAt":"2026-01-01T00:00:00Z","presentation":"message","state":"active"}})",
                                         incomplete("invalid Gazebo invitation")},
        {"/v1/gazebos/:id/recording-sessions", "sessions more without cursor",
                                                R"({"sessions":[],"hasMore":true})",
                                                incomplete()},
        {"/v1/gazebos/:id/recording-sessions", "sessions bad summary",
                                                R"({"sessions":[{"id":""}],"hasMore":false})",
                                                incomplete("recording session summary")},
        {"/v1/gazebos/:id/recording-sessions", "sessions element not an object",
                                                R"({"sessions":[1],"hasMore":false})",
                                                incomplete("object expected")},
        {"active /v1/gazebos/:id/recording-sessions", "active cursor a number",
                                                       R"({"sessions":[],"hasMore":false,"nextCursor":1})",
                                                       incomplete("recording sessions")},
        {"active /v1/gazebos/:id/recording-sessions", "active skips non-objects",
                                                       R"({"sessions":[1,{"id":"x","status":"active","availability":"ready","startedAt":"2026-01-01T00:00:00Z"}],"hasMore":false})", {}},
        {"/v1/gazebos/:id/recording-sessions/:s/summary", "summary of another session",
                                                           R"({"summary":{"sessionId":"s9"}})",
                                                           ApiFailure{"Invalid summary response"}},
        {"/v1/gazebos/:id/recording-sessions/:s/summary", "summary null",
                                                           R"({"summary":null})", {}},
        {"/v1/gazebos/:id/recording-sessions/:s/transcript", "transcript not an object",
                                                              R"({"transcript":[]})",
                                                              incomplete("object expected")},
        {"/v1/gazebos/:id/recording-sessions/:s/transcript", "transcript bad speech",
                                                              ("{\"transcript\":{\"sessionId\":\"s1\",\"replay\":{},\"speechSegments\":[" + speech + "],\"segments\":[]}}"),
                                                              incomplete("recording speech segment")},
        {"/v1/gazebos/:id/recording-sessions/:s/replay/playback", "replay accepted",
                                                                   ("{\"playback\":{" + replay + future + "}}"), {}},
        {"/v1/gazebos/:id/recording-sessions/:s/replay/playback", "replay over http",
                                                                   ("{\"playback\":{\"url\":\"http://cdn.example.com/a\",\"expiresAt\":" + future + "}}"),
                                                                   incomplete()},
        {"/v1/gazebos/:id/recording-sessions/:s/replay/playback", "replay expired",
                                                                   ("{\"playback\":{" + replay + past + "}}"),
                                                                   incomplete()},
        {"PATCH /v1/gazebos/:id", "command gazebo missing", R"({})",
                                   incomplete("object expected")},
        {"PATCH /v1/gazebos/:id", "command gazebo refused", R"({"gazebo":{}})",
                                   incomplete("gazebo fields")},
    };
    for (const ShapeCase &c : cases) {
        SCOPED_TRACE(c.name);
        // The server knows the plain route, so the leading word is cut off: 7 characters for
        // active with its space, 6 for PATCH.
        QString pattern = QString::fromStdString(c.op);
        if (pattern.startsWith("active "))
            pattern = pattern.mid(7);
        if (pattern.startsWith("PATCH "))
            pattern = pattern.mid(6);
        // The status is 200 and the type is JSON, so a refusal can come only from the shape of the
        // reply and not from the handling of errors.
        server.respondNext(pattern, FakeResponse::text(QByteArray::fromStdString(c.reply), 200, "application/json"));
        const std::string call = c.op;
        // Both sides are optionals. An accepted case therefore fails on any reported failure, and
        // a refused one fails when the call succeeds. at() throws on a key missing from ops
        // instead of adding an empty function.
        EXPECT_EQ(failureOf([&]() -> QCoro::Task<> { co_await ops.at(call)(api); }), c.expected);
    }
}

// --- failures ------------------------------------------------------------------------------

struct FailureCase {
    // Shown in the trace when a case fails, as the cases share one loop.
    const char *name;
    // Copied into the server's queue for one request, with its status, body and headers already
    // set.
    FakeResponse response;
    // Not optional, unlike the shape cases: every reply in this table has to end as a failure.
    ApiFailure expected;
};

// Lets a header be added within a table entry. The response is taken by value, so the change stays
// in this copy, which is then returned.
FakeResponse withRetryAfter(FakeResponse response, const QByteArray &value)
{
    response.withHeader("Retry-After", value);
    return response;
}

TEST_F(GazebosApiTest, FailuresCarryTheServerMessageCodeDetailsAndRetryAfter)
{
    const QString failed = QStringLiteral("Не удалось выполнить запрос");
    // A message inside the error object is written for people and is shown. A bare message at the
    // top level may be database text, so the person gets the general wording and the details keep
    // just a class: duplicate key becomes HTTP 400 unique_violation, and unknown text becomes
    // unrecognised. A numeric code is turned into text. Retry-After counts only as seconds, so 12
    // is kept and a date is ignored. A reply without JSON is incomplete even with status 500, but
    // a 401 means a lost session whatever its body.
    const FailureCase cases[] = {
        {"html 500", FakeResponse::text("<html>oops</html>", 500, "text/html"), incomplete()},
        {"empty 500", FakeResponse::noContent(500), incomplete()},
        {"conflict without message",
         FakeResponse::errorJson(409, Json{{"code", "gazebo_command_conflict"}}),
         {failed, "gazebo_command_conflict", "HTTP 409"}},
        {"server message",
         FakeResponse::errorJson(403, Json{{"code", "forbidden"}, {"message", "Нет доступа"}}),
         {"Нет доступа", "forbidden", "HTTP 403"}},
        {"numeric code", FakeResponse::errorJson(422, Json{{"code", 42}}), {failed, "42", "HTTP 422"}},
        {"duplicate key",
         FakeResponse::json(Json{{"message", "duplicate key value violates unique constraint"}}, 400),
         {failed, std::nullopt, "HTTP 400 unique_violation"}},
        {"check constraint",
         FakeResponse::json(Json{{"message", "new row violates check constraint \"x\""}}, 400),
         {failed, std::nullopt, "HTTP 400 check_violation"}},
        {"foreign key",
         FakeResponse::json(Json{{"message", "insert violates foreign key constraint"}}, 400),
         {failed, std::nullopt, "HTTP 400 foreign_key_violation"}},
        {"not null",
         FakeResponse::json(Json{{"message", "null value violates not-null constraint"}}, 400),
         {failed, std::nullopt, "HTTP 400 not_null_violation"}},
        {"other raw text", FakeResponse::json(Json{{"message", "boom"}}, 500),
         {failed, std::nullopt, "HTTP 500 unrecognised"}},
        {"error not an object with raw text",
         FakeResponse::json(Json{{"error", "x"}, {"message", "duplicate key value"}}, 400),
         {failed, std::nullopt, "HTTP 400 unique_violation"}},
        {"retry after seconds",
         withRetryAfter(FakeResponse::errorJson(429, Json{{"code", "rate_limited"}}), "12"),
         {failed, "rate_limited", "HTTP 429", 12}},
        {"retry after date",
         withRetryAfter(FakeResponse::errorJson(429, Json{{"code", "rate_limited"}}),
                        "Wed, 21 Oct 2026 07:28:00 GMT"),
         {failed, "rate_limited", "HTTP 429"}},
        {"401 without JSON",
         FakeResponse::text("nope", 401),
         {"Сессия истекла", "invalid_session", std::nullopt, std::nullopt, true}},
        {"204 where a body is due", FakeResponse::noContent(), incomplete()},
    };
    for (const FailureCase &c : cases) {
        SCOPED_TRACE(c.name);
        // The answer is used up by the one call below, so no case leaks into the next.
        server.respondNext(QStringLiteral("/v1/gazebos"), c.response);
        EXPECT_EQ(failureOf([&]() -> QCoro::Task<> { co_await api.list(token); }), c.expected);
    }

    // 204 is an answer for leave and delete, but not for a ticket.
    server.respondNext(QStringLiteral("/*"), FakeResponse::noContent(), 2);
    // The two planned answers are used here and by the delete below. An empty result from
    // failureOf() means that the call ended normally.
    EXPECT_FALSE(failureOf([&]() -> QCoro::Task<> { co_await api.leave(gazeboId, token); }));
    EXPECT_FALSE(failureOf([&]() -> QCoro::Task<> {
        co_await api.deleteGazebo(QStringLiteral("c"), gazeboId, token);
    }));
    // Both earlier answers are used up, so the ticket needs its own.
    server.respondNext(QStringLiteral("/*"), FakeResponse::noContent());
    // A ticket without a body has no address or token to connect with, so the same 204 is a
    // failure here.
    EXPECT_EQ(failureOf([&]() -> QCoro::Task<> { co_await api.ticket(gazeboId, token); }),
              incomplete());

    // A refused token, through the routes themselves.
    EXPECT_EQ(failureOf([&]() -> QCoro::Task<> { co_await api.presence(QStringLiteral("t9")); }),
              (ApiFailure{"Сессия истекла", "invalid_session", std::nullopt, std::nullopt, true}));
}

TEST_F(GazebosApiTest, ATransportFailureIsReportedAsUnreachable)
{
    server.dropAll(QStringLiteral("/v1/gazebos/:id/ticket"));
    // dropAll() keeps dropping requests to this route, so the outcome does not depend on how many
    // times the client tries.
    const auto failure =
        failureOf([&]() -> QCoro::Task<> { co_await api.ticket(gazeboId, token); });
    ASSERT_TRUE(failure);
    // This text differs from the general one, so a person can tell an unreachable server from one
    // that refused. The details are a fixed phrase without the network layer's own wording.
    EXPECT_EQ(failure->message, "Не удалось связаться с сервером");
    EXPECT_EQ(failure->details, "network request failed");
    // The details follow in brackets when there are any; without them the text ends after the
    // message.
    EXPECT_EQ(GazebosApiException("m", std::nullopt, "d").toString(), "GazebosApiException: m (d)");
    // The subclass prints the name of its base, so the name in this text cannot be used to
    // recognise a lost session.
    EXPECT_EQ(GazebosSessionInvalidException().toString(), "GazebosApiException: Сессия истекла");
}

TEST_F(GazebosApiTest, PrewarmSendsOneAcceptOnlyRequestPerThirtySeconds)
{
    // Two callers at once share one request.
    auto first = api.prewarm();
    // Both calls are made before either is waited for. Waiting for the first one would finish it,
    // and the second would then test the time window and not the sharing.
    auto second = api.prewarm();
    test::waitFor(std::move(first));
    test::waitFor(std::move(second));
    // This counter grows when the server's own route handles the request. Planned failures and
    // dropped connections do not reach it, which matters for the counts below.
    EXPECT_EQ(state.prewarms, 1);
    const auto request = server.lastRequest(QStringLiteral("/live"));
    ASSERT_TRUE(request);
    EXPECT_EQ(request->header("Accept"), "application/json");
    // Warming the connection needs no identity, so neither the token nor the contract header may
    // be sent.
    EXPECT_FALSE(request->hasHeader("Authorization"));
    EXPECT_FALSE(request->hasHeader("X-Quillora-Client-Contract"));

    clock.advance(10s);
    // Only 10 seconds have passed since the first request, so the connection still counts as warm
    // and nothing is sent.
    test::waitFor(api.prewarm());
    EXPECT_EQ(state.prewarms, 1);

    // Any status counts as warm; a dropped connection does not, and is swallowed.
    clock.advance(25s);
    // By now 35 seconds have passed in all, so this call does send a request, and it gets the 503.
    server.failNext(QStringLiteral("/live"), 503);
    test::waitFor(api.prewarm());
    // Requests are counted here, because the failed one does not show in prewarms.
    EXPECT_EQ(server.requestCount(QStringLiteral("/live")), 2);
    // The clock has not moved since the 503. The count staying at 2 shows that the failed status
    // started a new window.
    test::waitFor(api.prewarm());
    EXPECT_EQ(server.requestCount(QStringLiteral("/live")), 2);

    // The window now runs from the 503, so it takes another 31 seconds to leave it.
    clock.advance(31s);
    server.dropAll(QStringLiteral("/live"));
    // Prewarming is an extra that no caller depends on, so a lost connection must not surface as
    // an exception.
    EXPECT_NO_THROW(test::waitFor(api.prewarm()));
    server.clearFaults();
    // No time has passed since the dropped attempt. The request goes out all the same, because a
    // drop does not start a window.
    test::waitFor(api.prewarm());
    // Only the first and the last request reached the route itself; the 503 and the drop between
    // them are not counted.
    EXPECT_EQ(state.prewarms, 2);
}

} // namespace

// The fake server keeps each feature's "routes installed" marker in its typed state; the
// gazebo routes once shared that marker with the realtime ones, and went missing behind them.
TEST(GazeboFakeRoutes, InstallBesideTheRealtimeRoutes)
{
    // Built without the fixture, because the order in which the routes are installed is the thing
    // under test.
    FakeWorkspaceServer server;
    FakeClock clock;
    // The realtime routes go in first, as a marker they left behind is what could make the gazebo
    // routes look installed already.
    installRealtimeRoutes(server, clock);
    // The returned reference leads to state kept by the server, so a gazebo seeded through it is
    // what the route serves.
    FakeGazebosState &state = installGazeboRoutes(server, clock);
    state.seed(FakeGazebosState::gazebo(state.newId(), QStringLiteral("Планёрка"), 1));
    QtHttpClient http;
    // The real client is used, so the test covers the route as a request reaches it and not just
    // the list of installed routes.
    HttpGazebosApi api{server.baseUrl(), http, clock};
    // With the route missing there would be no list to read, so the one seeded gazebo proves that
    // the route is there and uses this state.
    EXPECT_EQ(test::waitFor(api.list(QStringLiteral("t1"))).size(), 1);
}
