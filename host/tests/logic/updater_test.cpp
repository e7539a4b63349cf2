/*
 * Exercises the updater wrapper around WinSparkle by comparing the recorded library calls as text
 * and by invoking the callbacks the wrapper installed. A normal run starts the library, answers
 * its may-I-shut-down question from a busy flag, turns its shutdown request into a posted window
 * message, and later runs a hand-off that asks the application to prepare or quits. The started
 * state, busy flag and hand-off outlive a single test, so the fixture resets them on both sides.
 */
#include "host_channels.h"
#include "support/fake_win32.h"
#include "support/recording_messenger.h"
#include "support/standin_calls.h"
#include "updater.h"

#include <gtest/gtest.h>

namespace quillora::host {
namespace {

using testing::FakeWin32;
using testing::StandinCalls;

// The fake is a member, so it is built before SetUp and destroyed after TearDown, and the
// StopUpdater call there still finds it in place.
class UpdaterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        standin_updater_reset();
        SetUpdaterBusy(false);
        SetUpdateHandOff(nullptr);
    }
    void TearDown() override
    {
        // Stopping comes before the reset because it can add a cleanup call to the record, which
        // the next test must not see.
        StopUpdater();
        SetUpdaterBusy(false);
        SetUpdateHandOff(nullptr);
        standin_updater_reset();
    }

    bool start() { return StartUpdater(window, "https://updates.test/appcast.xml", key, "1.0.16+35", "35"); }

    FakeWin32 fake;
    // An arbitrary handle: it is compared with what was posted, and no window has to exist behind
    // it.
    HWND window = reinterpret_cast<HWND>(0x4321);
    std::string key = "MCowBQYDK2VwAyEAq1q1q1q1q1q1q1q1q1q1q1q1q1q=";
};

TEST_F(UpdaterTest, StartConfiguresTheLibraryInOrder)
{
    ASSERT_TRUE(start());
    EXPECT_TRUE(IsUpdaterStarted());
    // Comparing the whole text fixes the order and rules out extra calls. WinSparkle reads its
    // configuration at win_sparkle_init, so settings and callbacks have to be in place before it.
    // The interval is in seconds: 21600 / 3600 = 6 hours.
    EXPECT_EQ(StandinCalls(), "win_sparkle_set_appcast_url https://updates.test/appcast.xml\n"
                              "win_sparkle_set_eddsa_public_key " + key + "\n"
                              "win_sparkle_set_app_details Quillora|Quillora|1.0.16+35\n"
                              "win_sparkle_set_app_build_version 35\n"
                              "win_sparkle_set_registry_path Software\\Quillora\\Updates\n"
                              "win_sparkle_set_automatic_check_for_updates 1\n"
                              "win_sparkle_set_update_check_interval 21600\n"
                              "win_sparkle_set_can_shutdown_callback set\n"
                              "win_sparkle_set_shutdown_request_callback set\n"
                              "win_sparkle_init\n");
}

TEST_F(UpdaterTest, AnEmptyBuildIsNotHandedOver)
{
    // An empty build skips one setter and does not count as a failure; the start still succeeds.
    ASSERT_TRUE(StartUpdater(window, "https://u", key, "1.0.16+35", ""));
    EXPECT_EQ(StandinCalls().find("win_sparkle_set_app_build_version"), std::string::npos);
}

TEST_F(UpdaterTest, ARefusedKeyLeavesTheLibraryUninitialised)
{
    standin_updater_refuse_keys(1);
    EXPECT_FALSE(start());
    EXPECT_FALSE(IsUpdaterStarted());
    // The record ends at the key: a refusal stops the start before the remaining settings and
    // before init. The calls below must then do nothing, as the library was not initialised and
    // has nothing to check or clean up.
    EXPECT_EQ(StandinCalls(), "win_sparkle_set_appcast_url https://updates.test/appcast.xml\n"
                              "win_sparkle_set_eddsa_public_key " + key + "\n");
    CheckForUpdatesWithUi();
    StopUpdater();
    EXPECT_EQ(StandinCalls().find("win_sparkle_check_update_with_ui"), std::string::npos);
    EXPECT_EQ(StandinCalls().find("win_sparkle_cleanup"), std::string::npos);
}

TEST_F(UpdaterTest, TheCanShutdownQuestionIsAnsweredFromTheBusyFlagOnTheLibrarysThread)
{
    ASSERT_TRUE(start());
    // The answer is the reverse of the busy flag, read anew at each question: 1 allows the
    // shutdown, 0 holds it back.
    EXPECT_EQ(standin_updater_ask_can_shutdown(), 1);
    SetUpdaterBusy(true);
    EXPECT_EQ(standin_updater_ask_can_shutdown(), 0);
    SetUpdaterBusy(false);
    EXPECT_EQ(standin_updater_ask_can_shutdown(), 1);
}

TEST_F(UpdaterTest, TheQuitRequestOnlyPostsTheRegisteredMessageToTheWindow)
{
    ASSERT_TRUE(start());
    EXPECT_EQ(standin_updater_request_shutdown(), 1);
    ASSERT_EQ(fake.posted.size(), 1u);
    EXPECT_EQ(fake.posted[0].window, window);
    EXPECT_EQ(fake.posted[0].message, UpdaterQuitMessage());
    EXPECT_EQ(fake.posted[0].wparam, 0u);
    EXPECT_EQ(fake.posted[0].lparam, 0);
    // The callback must not quit by itself, because PostQuitMessage acts on the calling thread's
    // queue, and the callback may run on a thread of the library. Posting brings the request to
    // the thread that owns the window.
    EXPECT_TRUE(fake.quitCodes.empty());

    StopUpdater();
    UpdaterRequestShutdown(); // after the tear-down nothing is posted
    EXPECT_EQ(fake.posted.size(), 1u);
}

TEST_F(UpdaterTest, StopCleansUpOnceAndOnlyWhenStarted)
{
    StopUpdater();
    EXPECT_EQ(StandinCalls(), "");
    ASSERT_TRUE(start());
    StopUpdater();
    StopUpdater();
    const std::string calls = StandinCalls();
    // Equal first and last positions mean at most one cleanup. Both would also be equal if there
    // were none, so the next check is needed too.
    EXPECT_EQ(calls.find("win_sparkle_cleanup"), calls.rfind("win_sparkle_cleanup"));
    EXPECT_NE(calls.find("win_sparkle_cleanup"), std::string::npos);
    EXPECT_FALSE(IsUpdaterStarted());
}

TEST_F(UpdaterTest, TheHandOffAsksTheApplicationOnceOrQuitsWithoutIt)
{
    testing::RecordingMessenger messenger;
    MethodChannel channel(messenger, "dev.vyt.quillora/updater");
    // The lambda holds a reference to a local channel, so it must not be run after this test; the
    // replacements further down drop it before the channel goes away.
    SetUpdateHandOff([&channel] { HandUpdateToApplication(&channel); });

    RunUpdateHandOff();
    ASSERT_EQ(messenger.sent.size(), 1u);
    EXPECT_EQ(messenger.sent[0].channel, "dev.vyt.quillora/updater");
    EXPECT_EQ(messenger.sent[0].call, (codec::MethodCall{"prepareForUpdate", codec::Value()}));
    EXPECT_TRUE(fake.quitCodes.empty());

    // Without a channel there is nobody to ask, so the hand-off itself quits with code 0. The list
    // of quit codes accumulates, which is why the last step, with no hand-off set, expects two
    // zeros.
    SetUpdateHandOff([] { HandUpdateToApplication(nullptr); });
    RunUpdateHandOff();
    EXPECT_EQ(fake.quitCodes, std::vector<int>{0});

    SetUpdateHandOff(nullptr);
    RunUpdateHandOff();
    EXPECT_EQ(fake.quitCodes, (std::vector<int>{0, 0}));
    EXPECT_EQ(messenger.sent.size(), 1u);
}

TEST_F(UpdaterTest, TheQuitMessageIsTheOneWindowsRegistersUnderItsName)
{
    // Windows gives every name its own message number, the same to every caller.
    const UINT message = UpdaterQuitMessage();
    // The comparison works with the fake installed because the fake passes registrations on to
    // Windows, which returns the same number for the same name.
    EXPECT_EQ(message, ::RegisterWindowMessageW(L"QuilloraUpdaterQuit"));
    EXPECT_NE(message, ::RegisterWindowMessageW(L"QuilloraUpdaterQuitLater"));
    EXPECT_GE(message, 0xC000u); // the range of registered messages
    EXPECT_EQ(UpdaterQuitMessage(), message); // kept
}

} // namespace
} // namespace quillora::host
