/*
 * Drives FirebasePushRegistration against a fake HTTP server, a scripted token source, in-memory
 * preferences and a clock moved by hand. A start obtains the device id and a push token and sends
 * them with a PUT; the tests then count PUT and DELETE requests and look at `registeredToken` to
 * see what the registration believes. Retries and the resend interval run on the fake clock, while
 * requests need the event loop to turn, so a test first advances the clock and then waits for the
 * result.
 */
#include "api_fixture.h"
#include "core/async/spawn.h"
#include "in_memory_preferences.h"
#include "fake_push_token_source.h"
#include "fake_server_push.h"
#include "features/push/data/firebase_push_registration.h"
#include "features/push/data/http_push_device_api.h"
#include "features/push/domain/push_deep_link.h"

#include <gtest/gtest.h>

using namespace quillora;
using namespace quillora::test;
using namespace std::chrono_literals;

namespace {

// The route pattern under which the fake server holds, fails and counts requests; the paths
// actually sent carry the device id in place of `:id`.
const QString kDevices = QStringLiteral("/v1/devices/:id");

class PushRegistrationTest : public ApiFixture {
protected:
    FakeDevicesState &devices = installPushRoutes(server);
    HttpPushDeviceApi api{server.baseUrl(), http, clock};
    FakePushTokenSource tokens;
    InMemoryPreferences preferences;
    PreferencesPushDeviceStorage storage{preferences};
    // Declared last of the collaborators because it is built from them: members are constructed in
    // this order and destroyed in reverse, so the registration goes first.
    FirebasePushRegistration registration{api, tokens, storage, clock};
    std::optional<QString> session = token;
    std::optional<QString> workspace = QStringLiteral("w1");

    QCoro::Task<> startTask()
    {
        // Passes getters, not values, so a test can change `session` or `workspace` while an
        // attempt is running and the registration can notice.
        return registration.start([this] { return session; }, [this] { return workspace; });
    }
    void start() { test::waitFor(startTask()); }
    // Starts without awaiting; `done` is set when the attempt has ended.
    void startDetached(bool *done)
    {
        spawnCall([this, done]() -> QCoro::Task<> {
            co_await startTask();
            *done = true;
        });
    }
    void stop(FirebasePushRegistration::StopOptions options = {})
    {
        test::waitFor(registration.stop(std::move(options)));
    }
    int puts() const { return server.requestCount(kDevices, "PUT"); }
    int deletes() const { return server.requestCount(kDevices, "DELETE"); }
    void advance(Duration by)
    {
        // Due timers fire as the clock moves; draining then runs the work they queued. An answer
        // from the server may take longer, so tests follow up with `waitForRegistered` or
        // `settle`.
        clock.advance(by);
        test::drain();
    }
    bool waitForRegistered(const QString &pushToken)
    {
        return test::runUntil([&] { return registration.registeredToken() == pushToken; });
    }
    // Gives a request that should not exist a moment to show up (real time, only for checks
    // that something did not happen).
    void settle() { test::runUntil([] { return false; }, 100); }
};

} // namespace

TEST_F(PushRegistrationTest, RegistersOnceAndAgainAfterFifteenMinutes)
{
    start();
    ASSERT_EQ(puts(), 1);
    const QString deviceId = *registration.deviceId();
    EXPECT_TRUE(PushDeepLink::isIdentifier(deviceId));
    // In the 8-4-4-4-12 layout the third group starts at index 8 + 1 + 4 + 1 = 14, and its first
    // digit is the version.
    EXPECT_EQ(deviceId.at(14), u'4'); // a version-4 UUID
    EXPECT_EQ(preferences.values().at(QStringLiteral("quillora.push_device_id")),
              PreferenceValue(deviceId));
    EXPECT_EQ(devices.devices.value(deviceId).token, QStringLiteral("push-token-1"));
    EXPECT_EQ(devices.devices.value(deviceId).workspaceId, QStringLiteral("w1"));
    EXPECT_EQ(registration.registeredToken(), QStringLiteral("push-token-1"));

    clock.advance(14min);
    start(); // a resume within 15 minutes sends nothing
    EXPECT_EQ(puts(), 1);
    // 14 + 2 = 16 minutes since the first PUT. The start at 14 minutes must not have restarted the
    // interval, or only 2 minutes would have passed here.
    clock.advance(2min);
    start();
    EXPECT_EQ(puts(), 2);
    EXPECT_EQ(server.lastRequest(kDevices)->path, QStringLiteral("/v1/devices/") + deviceId);
}

TEST_F(PushRegistrationTest, AFailedAttemptIsRetriedAfterFiveSeconds)
{
    struct Case {
        const char *name;
        std::function<void()> arm;
        // PUTs the first attempt makes: none when the token request fails, because there is
        // nothing to send yet.
        int putsBeforeRetry;
    };
    const Case cases[] = {
        {"server error", [this] { server.failNext(kDevices, 500); }, 1},
        {"200 instead of 204",
         [this] { server.respondNext(kDevices, FakeResponse::json(Json::object(), 200)); }, 1},
        {"token request fails", [this] { tokens.failRequests = 1; }, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Forgets the registration of the previous case. Without it, the start below would fall
        // within fifteen minutes of that one and send nothing.
        stop();
        server.clearRequests();
        c.arm();
        start();
        EXPECT_EQ(puts(), c.putsBeforeRetry);
        EXPECT_FALSE(registration.registeredToken());
        // One millisecond short of the five seconds, so the retry must not have gone out; the next
        // millisecond sets it off.
        advance(4999ms);
        EXPECT_EQ(puts(), c.putsBeforeRetry);
        advance(1ms);
        ASSERT_TRUE(waitForRegistered(QStringLiteral("push-token-1")));
        EXPECT_EQ(puts(), c.putsBeforeRetry + 1);
        // Long enough for many more retries, so an unchanged count shows that success ended them.
        advance(1min);
        settle();
        EXPECT_EQ(puts(), c.putsBeforeRetry + 1);
    }
}

TEST_F(PushRegistrationTest, RetriesEndWithStopAndDeniedPermissionIsNotRetried)
{
    server.failNext(kDevices, 503);
    start();
    // The 503 has left a retry pending. Stop has to cancel it, or the minute that follows would
    // bring a second PUT.
    stop();
    advance(1min);
    settle();
    EXPECT_EQ(puts(), 1);

    tokens.token.reset(); // permission denied
    start();
    advance(1min);
    // One request from each of the two starts; a retry after the denied permission would have made
    // a third.
    EXPECT_EQ(tokens.requests, 2);
    EXPECT_EQ(puts(), 1);
}

TEST_F(PushRegistrationTest, ARefreshWithTheTokenUnderWayWaitsForIt)
{
    server.hold(kDevices);
    bool started = false;
    startDetached(&started);
    ASSERT_TRUE(server.waitForHeld(1, kDevices));
    // Arrives while the PUT with this same token is held at the server, so sending another would
    // only repeat it.
    tokens.refresh(QStringLiteral("push-token-1"));
    test::drain();
    server.release(kDevices);
    ASSERT_TRUE(test::runUntil([&] { return started; }));
    settle();
    EXPECT_EQ(puts(), 1);

    // A new token is registered at once.
    tokens.refresh(QStringLiteral("push-token-2"));
    ASSERT_TRUE(waitForRegistered(QStringLiteral("push-token-2")));
    EXPECT_EQ(puts(), 2);
    EXPECT_EQ(devices.devices.value(*registration.deviceId()).token, QStringLiteral("push-token-2"));
}

TEST_F(PushRegistrationTest, ConcurrentStartsShareOneTokenRequest)
{
    // Keeps the first start unfinished while the second comes in. Had the first one ended, the
    // second would send nothing merely because the registration was fresh, and sharing would go
    // untested.
    tokens.hold();
    bool first = false;
    bool second = false;
    startDetached(&first);
    startDetached(&second);
    test::drain();
    tokens.release();
    ASSERT_TRUE(test::runUntil([&] { return first && second; }));
    EXPECT_EQ(tokens.requests, 1);
    EXPECT_EQ(puts(), 1);
}

TEST_F(PushRegistrationTest, StopUnregistersOnlyWhenAskedAndAble)
{
    struct Case {
        const char *name;
        FirebasePushRegistration::StopOptions options;
        int deletes;
    };
    // A DELETE needs the request to unregister, a session token and a workspace id; each row after
    // the first takes one of them away.
    const Case cases[] = {
        {"unregister", {token, QStringLiteral("w1"), true}, 1},
        {"without a workspace id", {token, std::nullopt, true}, 0},
        {"without a session token", {std::nullopt, QStringLiteral("w1"), true}, 0},
        {"not asked", {token, QStringLiteral("w1"), false}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        server.clearRequests();
        start();
        EXPECT_EQ(puts(), 1); // a stop forgot the last registration: it is sent again
        stop(c.options);
        EXPECT_EQ(deletes(), c.deletes);
        EXPECT_FALSE(registration.isStarted());
        EXPECT_FALSE(registration.registeredToken());
    }

    // A refused unregistration does not stop the sign-out.
    start();
    server.failNext(kDevices, 500);
    EXPECT_NO_THROW(stop({token, QStringLiteral("w1"), true}));
}

TEST_F(PushRegistrationTest, ARegistrationForAnOlderSessionDoesNotCount)
{
    server.hold(kDevices);
    bool started = false;
    startDetached(&started);
    ASSERT_TRUE(server.waitForHeld(1, kDevices));
    // The held PUT carries the old session token. When its answer arrives the getter returns
    // another one, so the success is not recorded and the next start sends again, although no time
    // has passed.
    session = fakeSessions(server).issue(QStringLiteral("u1")); // the session was renewed
    server.release(kDevices);
    server.stopHolding(kDevices);
    ASSERT_TRUE(test::runUntil([&] { return started; }));
    EXPECT_FALSE(registration.registeredToken());

    start();
    EXPECT_EQ(puts(), 2);
    EXPECT_EQ(server.lastRequest(kDevices)->header("Authorization"), "Bearer " + session->toUtf8());
    EXPECT_EQ(registration.registeredToken(), QStringLiteral("push-token-1"));
}

TEST_F(PushRegistrationTest, TheDeviceIdIsReadOnceAndKept)
{
    preferences.seed(QStringLiteral("quillora.push_device_id"),
                     QStringLiteral("11111111-2222-4333-8444-555555555555"));
    start();
    stop();
    start();
    EXPECT_EQ(registration.deviceId(), QStringLiteral("11111111-2222-4333-8444-555555555555"));
    // The second start takes the id from memory: one read covers both starts, even with a stop
    // between them.
    EXPECT_EQ(preferences.operations().count(QStringLiteral("get quillora.push_device_id")), 1);
    EXPECT_TRUE(server.lastRequest(kDevices)->path.endsWith(
        QStringLiteral("11111111-2222-4333-8444-555555555555")));
}

TEST_F(PushRegistrationTest, AnUnreadableDeviceIdLeavesItStopped)
{
    // Makes the next preferences operation fail, once. The exception leaves `start` before any
    // PUT, and the later start succeeds because nothing was left half started.
    preferences.failures().failNext(QStringLiteral("disk gone"));
    EXPECT_THROW(start(), PreferencesException);
    EXPECT_FALSE(registration.isStarted());
    EXPECT_EQ(puts(), 0);
    start();
    EXPECT_EQ(puts(), 1);
}
