#include "host_channels.h"
#include "host_constants.h"
#include "support/fake_win32.h"
#include "support/recording_messenger.h"
#include "support/standin_calls.h"
#include "updater.h"

#include <gtest/gtest.h>

namespace quillora::host {
namespace {

using codec::MethodResult;
using codec::Value;
using testing::FakeWin32;
using testing::StandinCalls;
using testing::RecordingMessenger;

class HostChannelsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        standin_updater_reset();
        SetUpdaterBusy(false);
        // The handlers capture `this` and read `locked` and `window` at the time of the call, so a
        // test can change `locked` between two calls without registering again.
        idle.SetMethodCallHandler([this](const codec::MethodCall &call) { return HandleSystemIdleCall(call, locked); });
        updater.SetMethodCallHandler([this](const codec::MethodCall &call) { return HandleUpdaterCall(call, window); });
    }
    void TearDown() override
    {
        // A test may end with the updater started; without this stop, the next one would find
        // IsUpdaterStarted() already true.
        StopUpdater();
        SetUpdaterBusy(false);
    }

    MethodResult callIdle(const std::string &method, Value arguments = {})
    {
        // value() throws when no answer came back, so a channel without a handler fails the test
        // at once instead of comparing a default result.
        return messenger.call(kSystemIdleChannelName, {method, std::move(arguments)}).value();
    }
    MethodResult callUpdater(const std::string &method, Value arguments = {})
    {
        return messenger.call(kUpdaterChannelName, {method, std::move(arguments)}).value();
    }

    FakeWin32 fake;
    // The channels below take this messenger in their initialisers, so it has to be declared
    // before them.
    RecordingMessenger messenger;
    MethodChannel idle{messenger, kSystemIdleChannelName};
    MethodChannel updater{messenger, kUpdaterChannelName};
    bool locked = false;
    // A made-up handle that is only passed along to HandleUpdaterCall.
    HWND window = reinterpret_cast<HWND>(0x1234);
};

TEST_F(HostChannelsTest, IdleMilliseconds)
{
    struct Case {
        const char *name;
        bool locked;
        bool lastInputFails;
        DWORD now;
        DWORD lastInput;
        MethodResult expected;
    };
    // A locked session reports a fixed 300000 ms (five minutes) and does not depend on the last
    // input being readable. Otherwise the answer is the 32-bit unsigned difference of the ticks,
    // which survives the wrap: 5 - 0xFFFFFFF0 is 21. The largest difference, 0xFFFFFFFF, would be
    // negative as a signed 32-bit number, so the result has to be 64 bits wide.
    const Case cases[] = {
        {"locked, whatever the idle time", true, false, 900000000, 0, MethodResult::success(Value(std::int64_t{300000}))},
        {"locked, even when unreadable", true, true, 0, 0, MethodResult::success(Value(std::int64_t{300000}))},
        {"since the last input", false, false, 10000, 4000, MethodResult::success(Value(std::int64_t{6000}))},
        {"across the tick counter's wrap", false, false, 5, 0xFFFFFFF0u, MethodResult::success(Value(std::int64_t{21}))},
        {"just before the wrap", false, false, 0xFFFFFFFFu, 0, MethodResult::success(Value(std::int64_t{0xFFFFFFFF}))},
        {"unreadable", false, true, 0, 0, MethodResult::error("IDLE_UNAVAILABLE", "GetLastInputInfo failed")},
    };
    for (const Case &c : cases) {
        locked = c.locked;
        fake.lastInputFails = c.lastInputFails;
        fake.tick32 = c.now;
        fake.lastInputTick = c.lastInput;
        const MethodResult result = callIdle("idleMilliseconds");
        EXPECT_EQ(result, c.expected) << c.name << ": " << codec::describe(result);
        if (result.isSuccess()) {
            // The codec also has a 32-bit integer, so the type is checked apart from the number:
            // small values such as 21 must be sent as 64-bit too.
            EXPECT_TRUE(result.value().is<std::int64_t>()) << c.name;
        }
    }
}

TEST_F(HostChannelsTest, UnknownMethodsAndMalformedCallsAreNotImplemented)
{
    // systemSuspend is a method the host sends on this channel; it is not one the host answers.
    EXPECT_TRUE(callIdle("systemSuspend").isNotImplemented());
    EXPECT_TRUE(callUpdater("prepareForUpdate").isNotImplemented());
    EXPECT_TRUE(callUpdater("StartUpdater").isNotImplemented());
    const codec::Bytes garbage{7, 200};
    EXPECT_TRUE(messenger.handlers.at(kUpdaterChannelName)(garbage).empty());
}

// Two kinds of refusal are kept apart: an argument that is no map is an error, while a map whose
// feed or key is missing, empty or not text is answered with a successful `false`. Neither may
// leave the updater started.
TEST_F(HostChannelsTest, StartNeedsAMapWithAFeedAndAKey)
{
    const std::string key(44, 'K');
    struct Case {
        const char *name;
        Value arguments;
        MethodResult expected;
    };
    const Case cases[] = {
        {"no argument", Value(), MethodResult::error("BAD_ARGS", "start needs a feed and a key")},
        {"a list", Value(codec::List{Value("https://u"), Value(key)}),
         MethodResult::error("BAD_ARGS", "start needs a feed and a key")},
        {"empty key", Value(codec::Map{{Value("feedUrl"), Value("https://u")}, {Value("publicKey"), Value("")}}),
         MethodResult::success(Value(false))},
        {"missing feed", Value(codec::Map{{Value("publicKey"), Value(key)}}), MethodResult::success(Value(false))},
        {"key not a text", Value(codec::Map{{Value("feedUrl"), Value("https://u")}, {Value("publicKey"), Value(5)}}),
         MethodResult::success(Value(false))},
    };
    for (const Case &c : cases) {
        const MethodResult result = callUpdater("start", c.arguments);
        EXPECT_EQ(result, c.expected) << c.name << ": " << codec::describe(result);
        EXPECT_FALSE(IsUpdaterStarted()) << c.name;
    }
    // Has to come before the valid start below, as it proves that none of the refused starts got
    // as far as initialising the library.
    EXPECT_EQ(StandinCalls().find("win_sparkle_init"), std::string::npos);

    const MethodResult started = callUpdater(
        "start", Value(codec::Map{{Value("feedUrl"), Value("https://u")}, {Value("publicKey"), Value(key)}}));
    EXPECT_EQ(started, MethodResult::success(Value(true)));
    EXPECT_TRUE(IsUpdaterStarted());
}

// Before a start the call still succeeds but does not touch the library, so the application need
// not know whether the updater is running.
TEST_F(HostChannelsTest, CheckForUpdatesOnlyAfterAStart)
{
    EXPECT_EQ(callUpdater("checkForUpdates"), MethodResult::success());
    EXPECT_EQ(StandinCalls(), "");

    callUpdater("start", Value(codec::Map{{Value("feedUrl"), Value("https://u")}, {Value("publicKey"), Value("k")}}));
    EXPECT_EQ(callUpdater("checkForUpdates"), MethodResult::success());
    // The newline ends the recorded name, so a longer function name that begins the same way would
    // not match.
    EXPECT_NE(StandinCalls().find("win_sparkle_check_update_with_ui\n"), std::string::npos);
}

TEST_F(HostChannelsTest, OnlyABooleanTrueSetsBusy)
{
    struct Case {
        const char *name;
        Value argument;
        bool busy;
    };
    // A true stands before each other value, so that value has to clear a flag that is really set.
    // Anything but a boolean true, even the integer 1 or the text "true", means not busy and is
    // still answered with success.
    const Case cases[] = {
        {"true", Value(true), true},      {"false", Value(false), false},      {"true again", Value(true), true},
        {"integer 1", Value(1), false},   {"true once more", Value(true), true}, {"missing", Value(), false},
        {"true, last", Value(true), true}, {"text", Value("true"), false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(callUpdater("setBusy", c.argument), MethodResult::success()) << c.name;
        EXPECT_EQ(IsUpdaterBusy(), c.busy) << c.name;
    }
}

TEST_F(HostChannelsTest, ConfirmShutdownQuitsTheMessageLoop)
{
    EXPECT_EQ(callUpdater("confirmShutdown"), MethodResult::success());
    // Exactly one quit request with exit code 0; a second one would add an entry and fail.
    EXPECT_EQ(fake.quitCodes, std::vector<int>{0});
}

TEST_F(HostChannelsTest, PowerEventsReachTheApplication)
{
    struct Case {
        WPARAM event;
        const char *method;
    };
    // Both resume events map to systemResume. Windows can send both for one wake-up, so the
    // application may hear it twice and has to cope with that. Other power events send nothing.
    const Case cases[] = {{PBT_APMSUSPEND, "systemSuspend"},
                          {PBT_APMRESUMESUSPEND, "systemResume"},
                          {PBT_APMRESUMEAUTOMATIC, "systemResume"},
                          {PBT_APMPOWERSTATUSCHANGE, nullptr},
                          {PBT_POWERSETTINGCHANGE, nullptr}};
    for (const Case &c : cases) {
        // The messenger collects messages across rows, so it is emptied first for the count of one
        // below to hold.
        messenger.sent.clear();
        NotifyPowerEvent(&idle, c.event);
        if (!c.method) {
            EXPECT_TRUE(messenger.sent.empty()) << c.event;
            continue;
        }
        ASSERT_EQ(messenger.sent.size(), 1u) << c.event;
        EXPECT_EQ(messenger.sent[0].channel, kSystemIdleChannelName);
        EXPECT_EQ(messenger.sent[0].call, (codec::MethodCall{c.method, Value()}));
    }
    NotifyPowerEvent(nullptr, PBT_APMSUSPEND); // no channel: nothing happens
}

} // namespace
} // namespace quillora::host
