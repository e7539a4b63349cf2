// The main window in this process with the fake application: first frame, child content, the
// host channels, session and power events, incoming links and the update hand-off.
#include "engine_window.h"
#include "standin_updater_control.h"
#include "support/test_paths.h"
#include "text_conversion.h"
#include "updater.h"
#include "win32_api.h"
#include "window/window_test_support.h"

#include <gtest/gtest.h>

#include <wtsapi32.h>

#include <algorithm>

namespace quillora::host {
namespace {

using codec::MethodCall;
using codec::Value;
using testing::FakeApp;
using testing::PumpFor;
using testing::PumpUntil;

const char kIdle[] = "dev.vyt.quillora/system-idle";
const char kUpdater[] = "dev.vyt.quillora/updater";

// Asks for the length first, then fetches the text into a buffer with one more place for the
// terminating zero, which the last resize cuts off: a text of 5 characters uses a buffer of 6.
std::string standinCalls()
{
    std::string text(standin_updater_calls(nullptr, 0) + 1, '\0');
    standin_updater_calls(text.data(), text.size());
    text.resize(text.size() - 1);
    return text;
}

bool sameRect(const RECT &a, const RECT &b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

class EngineWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        standin_updater_reset();
        SetUpdaterBusy(false);
        testing::ResetQuitSeen();
        window = std::make_unique<EngineWindow>(Project{testing::BinaryFolder(), {"--flag", "quillora://join/1"}});
        ASSERT_TRUE(window->Create(L"quillora", {10, 10}, {640, 360}));
        // Cleared here and again after the wait, so neither the start-up lines nor those of the
        // first frame are counted by a test.
        FakeApp::clearLog();
        // The window becomes visible with the first frame, so this also waits until the
        // application is running.
        ASSERT_TRUE(PumpUntil([this] { return ::IsWindowVisible(window->Handle()) != FALSE; }));
        FakeApp::clearLog();
    }
    void TearDown() override
    {
        // Destroying the window can still call the updater library and leave messages behind, so
        // the window goes first, the queue is pumped, and the resets come last.
        window.reset();
        PumpFor(50);
        standin_updater_reset();
        SetUpdaterBusy(false);
    }

    // The application calls the host and the test reads the answer the application got.
    std::string ask(const char *channel, const MethodCall &call)
    {
        // Clearing the log makes the last reply line belong to this call, but it also discards
        // earlier lines: read any "received" lines before calling this again. No messages are
        // pumped, so a handler that does not answer at once yields "no reply".
        FakeApp::clearLog();
        FakeApp::call(channel, call);
        const std::vector<std::string> replies = FakeApp::logLines("reply ");
        return replies.empty() ? "no reply" : replies.back();
    }

    std::unique_ptr<EngineWindow> window;
};

// Creates its own window instead of using the fixture, because the fixture waits past the moment
// checked here: the window exists and the application has its arguments, but no frame has been
// drawn.
TEST(EngineWindowStart, TheWindowIsShownOnlyAfterTheApplicationsFirstFrame)
{
    FakeApp::clearLog();
    EngineWindow window(Project{testing::BinaryFolder(), {"--flag", "quillora://join/1"}});
    ASSERT_TRUE(window.Create(L"quillora", {10, 10}, {640, 360}));
    EXPECT_FALSE(::IsWindowVisible(window.Handle()));
    const std::string created = FakeApp::log();
    // The arguments must arrive in order and unchanged, one log line each.
    EXPECT_NE(created.find("arg --flag\narg quillora://join/1\n"), std::string::npos) << created;
    EXPECT_EQ(created.find("frame"), std::string::npos);

    ASSERT_TRUE(PumpUntil([&] { return ::IsWindowVisible(window.Handle()) != FALSE; }));
    EXPECT_NE(FakeApp::log().find("frame"), std::string::npos);

    wchar_t className[64] = {};
    ::GetClassNameW(window.Handle(), className, 64);
    EXPECT_EQ(std::wstring(className), L"QUILLORA_MAIN_WINDOW");
    wchar_t title[64] = {};
    ::GetWindowTextW(window.Handle(), title, 64);
    EXPECT_EQ(std::wstring(title), L"quillora");
}

// Creation must report the failure by returning false, so that the caller can stop instead of
// running an empty window.
TEST(EngineWindowStart, WithoutTheApplicationLibraryCreationFails)
{
    EngineWindow window(Project{testing::BinaryFolder() + L"\\no-such-folder", {}});
    EXPECT_FALSE(window.Create(L"quillora", {10, 10}, {640, 360}));
}

// The working folder belongs to the whole process, so it is put back at the end. The loop uses
// EXPECT, not ASSERT, because a fatal failure would return before that.
TEST(EngineWindowStart, AProjectFolderThatIsNotAFullPathIsNeverLoaded)
{
    // The working folder holds the application library; a relative project folder must not find it.
    wchar_t previous[MAX_PATH] = {};
    ::GetCurrentDirectoryW(MAX_PATH, previous);
    ASSERT_TRUE(::SetCurrentDirectoryW(testing::BinaryFolder().c_str()));
    for (const wchar_t *folder : {L".", L".\\", L"..\\bin"}) {
        EngineWindow window(Project{folder, {}});
        EXPECT_FALSE(window.Create(L"quillora", {10, 10}, {640, 360})) << ToUtf8(folder);
    }
    ::SetCurrentDirectoryW(previous);
}

// Starts from the real call table and replaces four entries with recorders. The recorded lists and
// the table are declared before the window, so they outlive it even when an ASSERT returns early,
// and the window's destruction still reaches the recorders.
TEST(EngineWindowStart, TheTitleBarThemeAndSessionNotificationsGoThroughTheSystem)
{
    // Wine has neither a themed title bar nor session notifications: watch the calls instead.
    Win32Api api = RealWin32Api();
    // 0 means that applications use the dark theme. The lambda holds this variable by reference,
    // so a later change is seen at the next registry read.
    DWORD lightTheme = 0;
    std::vector<std::pair<HWND, BOOL>> darkTitleBar;
    std::vector<std::string> sessionCalls;
    // Answers for this one key and value; other reads look like missing values, so the result does
    // not depend on the machine's registry.
    api.RegGetValueW = [&](HKEY root, LPCWSTR key, LPCWSTR value, DWORD, LPDWORD, PVOID data, LPDWORD size) -> LSTATUS {
        if (root != HKEY_CURRENT_USER || std::wstring(value) != L"AppsUseLightTheme" ||
            std::wstring(key) != L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize")
            return ERROR_FILE_NOT_FOUND;
        *static_cast<DWORD *>(data) = lightTheme;
        *size = sizeof(DWORD);
        return ERROR_SUCCESS;
    };
    api.DwmSetWindowAttribute = [&](HWND window, DWORD attribute, LPCVOID value, DWORD) -> HRESULT {
        // Other attributes succeed without being recorded, so the exact comparison below is not
        // upset by them.
        if (attribute == 20)
            darkTitleBar.emplace_back(window, *static_cast<const BOOL *>(value));
        return S_OK;
    };
    api.WTSRegisterSessionNotification = [&](HWND window, DWORD scope) -> BOOL {
        sessionCalls.push_back(window && scope == NOTIFY_FOR_THIS_SESSION ? "register" : "bad register");
        return TRUE;
    };
    api.WTSUnRegisterSessionNotification = [&](HWND window) -> BOOL {
        sessionCalls.push_back(window ? "unregister" : "bad unregister");
        return TRUE;
    };
    // Must be in place before the window is created, since creation already reads the theme and
    // registers for session notifications.
    ScopedWin32Api scope(api);

    auto window = std::make_unique<EngineWindow>(Project{testing::BinaryFolder(), {}});
    ASSERT_TRUE(window->Create(L"quillora", {10, 10}, {640, 360}));
    const HWND handle = window->Handle();
    // Exactly one call is expected during creation: a light-theme value of 0 gives TRUE for the
    // dark title bar.
    EXPECT_EQ(darkTitleBar, (std::vector<std::pair<HWND, BOOL>>{{handle, TRUE}}));
    EXPECT_EQ(sessionCalls, std::vector<std::string>{"register"});

    // Changing the value does nothing by itself; the message makes the window read it again and
    // append FALSE.
    lightTheme = 1;
    ::SendMessageW(handle, WM_DWMCOLORIZATIONCOLORCHANGED, 0, 0);
    EXPECT_EQ(darkTitleBar, (std::vector<std::pair<HWND, BOOL>>{{handle, TRUE}, {handle, FALSE}}));

    // The unregister recorder notes a null handle as "bad unregister", so this also checks that
    // the window unregisters while it still has its handle.
    window.reset();
    EXPECT_EQ(sessionCalls, (std::vector<std::string>{"register", "unregister"}));
    PumpFor(50);
}

TEST_F(EngineWindowTest, TheViewFillsTheClientAreaAndFollowsResizes)
{
    HWND view = ::FindWindowExW(window->Handle(), nullptr, L"QuilloraFakeView", nullptr);
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(::GetWindowLongPtrW(view, GWL_STYLE) & WS_CHILD);

    // One size is larger and one smaller than the initial 640 x 360, so both growing and shrinking
    // are covered. These are outer sizes; the client area is smaller by the frame.
    for (const SIZE size : {SIZE{800, 600}, SIZE{500, 300}}) {
        ::SetWindowPos(window->Handle(), nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER);
        PumpFor(20);
        RECT client{};
        ::GetClientRect(window->Handle(), &client);
        RECT child{};
        ::GetWindowRect(view, &child);
        ::MapWindowPoints(HWND_DESKTOP, window->Handle(), reinterpret_cast<POINT *>(&child), 2);
        // The view was mapped from screen to client coordinates as two points, its top left and
        // bottom right corners, so equality means it starts at (0, 0) and fills the area.
        EXPECT_TRUE(sameRect(client, child)) << size.cx << "x" << size.cy;
    }
}

TEST_F(EngineWindowTest, ALockedSessionReportsFiveMinutesOfIdleTime)
{
    ::SendMessageW(window->Handle(), WM_WTSSESSION_CHANGE, WTS_SESSION_LOCK, 0);
    // While locked, the answer is a fixed 5 * 60 * 1000 = 300000 milliseconds, whatever the real
    // input idle time is.
    EXPECT_EQ(ask(kIdle, {"idleMilliseconds", Value()}), "reply dev.vyt.quillora/system-idle idleMilliseconds success 300000");

    ::SendMessageW(window->Handle(), WM_WTSSESSION_CHANGE, WTS_SESSION_UNLOCK, 0);
    const std::string unlocked = ask(kIdle, {"idleMilliseconds", Value()});
    // The real idle time varies from run to run, so the test checks for a successful answer and
    // then that it is not the locked value.
    EXPECT_EQ(unlocked.rfind("reply dev.vyt.quillora/system-idle idleMilliseconds success ", 0), 0u) << unlocked;
    EXPECT_NE(unlocked, "reply dev.vyt.quillora/system-idle idleMilliseconds success 300000");

    ::SendMessageW(window->Handle(), WM_WTSSESSION_CHANGE, WTS_CONSOLE_CONNECT, 0); // neither lock nor unlock
    // Another session event must leave the unlocked state as it was; treating it as a lock would
    // bring the fixed value back.
    EXPECT_NE(ask(kIdle, {"idleMilliseconds", Value()}), "reply dev.vyt.quillora/system-idle idleMilliseconds success 300000");
}

TEST_F(EngineWindowTest, SuspendAndResumeReachTheApplication)
{
    // Four events give three lines: the power status change is dropped, and both resume events are
    // passed on. A wake-up that sends both therefore tells the application twice.
    for (WPARAM event : {WPARAM{PBT_APMSUSPEND}, WPARAM{PBT_APMPOWERSTATUSCHANGE}, WPARAM{PBT_APMRESUMESUSPEND},
                         WPARAM{PBT_APMRESUMEAUTOMATIC}})
        ::SendMessageW(window->Handle(), WM_POWERBROADCAST, event, 0);
    EXPECT_EQ(FakeApp::logLines("received "),
              (std::vector<std::string>{"received dev.vyt.quillora/system-idle systemSuspend null",
                                        "received dev.vyt.quillora/system-idle systemResume null",
                                        "received dev.vyt.quillora/system-idle systemResume null"}));
}

TEST_F(EngineWindowTest, UnknownMethodsAreNotImplemented)
{
    // Covers three ways to miss: a method that the host sends but does not accept, a method
    // unknown to the updater channel, and a channel without a handler.
    EXPECT_EQ(ask(kIdle, {"systemResume", Value()}), "reply dev.vyt.quillora/system-idle systemResume not implemented");
    EXPECT_EQ(ask(kUpdater, {"install", Value()}), "reply dev.vyt.quillora/updater install not implemented");
    EXPECT_EQ(ask("dev.vyt.quillora/other", {"x", Value()}), "reply dev.vyt.quillora/other x not implemented");
}

TEST_F(EngineWindowTest, FontChangesReloadTheApplicationsFonts)
{
    ::SendMessageW(window->Handle(), WM_FONTCHANGE, 0, 0);
    // SetUp emptied the log, so the single line comes from this message; a second one would mean a
    // repeated reload.
    EXPECT_EQ(FakeApp::logLines("fonts").size(), 1u);
}

// The scheme is matched without regard to case, yet the link reaches the application exactly as it
// was sent, capitals included.
TEST_F(EngineWindowTest, AHandedOverLinkReachesTheApplication)
{
    const std::string link = "QUILLORA://join?invite=abc";
    // The size counts the characters without a terminating zero, so the receiver must take the
    // length from here and not search for an end.
    COPYDATASTRUCT data{0x514C4E4B, static_cast<DWORD>(link.size()), const_cast<char *>(link.data())};
    EXPECT_EQ(::SendMessageW(window->Handle(), WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data)), TRUE);
    const std::string other = "https://example.test";
    // The tag is the same as in the accepted message, so it is the link's scheme that gets this
    // one refused.
    COPYDATASTRUCT refused{0x514C4E4B, static_cast<DWORD>(other.size()), const_cast<char *>(other.data())};
    EXPECT_EQ(::SendMessageW(window->Handle(), WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&refused)), FALSE);
    EXPECT_EQ(FakeApp::logLines("received "),
              std::vector<std::string>{"received dev.vyt.quillora/links linkReceived \"QUILLORA://join?invite=abc\""});
}

// Walks through the whole sequence: start, the library's question whether it may shut down, its
// request, the message to the application, and the quit that follows the confirmation.
TEST_F(EngineWindowTest, TheUpdateHandOffWaitsForTheApplicationsConfirmation)
{
    // Both values are required text for the start call; the key is a made-up run of 44 characters.
    const Value startArguments(codec::Map{{Value("feedUrl"), Value("https://updates.test/appcast.xml")},
                                          {Value("publicKey"), Value(std::string(44, 'K'))}});
    EXPECT_EQ(ask(kUpdater, {"start", startArguments}), "reply dev.vyt.quillora/updater start success true");
    EXPECT_NE(standinCalls().find("win_sparkle_init"), std::string::npos);

    // The library asks from its own thread; a call in progress holds the update back.
    EXPECT_EQ(standin_updater_ask_can_shutdown(), 1);
    EXPECT_EQ(ask(kUpdater, {"setBusy", Value(true)}), "reply dev.vyt.quillora/updater setBusy success null");
    EXPECT_EQ(standin_updater_ask_can_shutdown(), 0);
    // An integer is not a boolean: 1 is taken as not busy, so it clears the flag set just before
    // instead of keeping it.
    ask(kUpdater, {"setBusy", Value(std::int32_t{1})});
    EXPECT_EQ(standin_updater_ask_can_shutdown(), 1);

    FakeApp::clearLog();
    // The request is accepted at once, but the application hears of it through the message loop,
    // hence the pumping. The 300 milliseconds also give a premature quit time to show itself.
    EXPECT_EQ(standin_updater_request_shutdown(), 1);
    PumpFor(300);
    EXPECT_EQ(FakeApp::logLines("received "),
              std::vector<std::string>{"received dev.vyt.quillora/updater prepareForUpdate null"});
    EXPECT_FALSE(testing::QuitSeen().has_value()); // still running until the application confirms

    EXPECT_EQ(ask(kUpdater, {"confirmShutdown", Value()}), "reply dev.vyt.quillora/updater confirmShutdown success null");
    // The quit arrives through the message queue too, so it is waited for, up to two seconds,
    // rather than checked directly.
    ASSERT_TRUE(PumpUntil([] { return testing::QuitSeen().has_value(); }, 2000));
    EXPECT_EQ(*testing::QuitSeen(), 0);
}

TEST_F(EngineWindowTest, ClosingTheWindowStopsTheUpdaterAndQuits)
{
    // Closing ends the message loop because of this setting.
    window->SetQuitOnClose(true);
    // The updater has to be started first, or there would be nothing for closing to clean up.
    ask(kUpdater, {"start", Value(codec::Map{{Value("feedUrl"), Value("https://u")}, {Value("publicKey"), Value("k")}})});
    ::SendMessageW(window->Handle(), WM_CLOSE, 0, 0);
    // SendMessageW returns after the close has been handled, so the handle must already be null
    // here, without pumping. TearDown then resets an object whose window is gone.
    EXPECT_EQ(window->Handle(), nullptr);
    EXPECT_NE(standinCalls().find("win_sparkle_cleanup"), std::string::npos);
    EXPECT_NE(FakeApp::log().find("destroy"), std::string::npos);
    // The quit code is seen when the loop takes it from the queue, so this one check needs
    // pumping; a normal close gives 0.
    ASSERT_TRUE(PumpUntil([] { return testing::QuitSeen().has_value(); }, 2000));
    EXPECT_EQ(*testing::QuitSeen(), 0);

    // A late quit request of the library finds no window: nothing is posted.
    EXPECT_FALSE(IsUpdaterStarted());
}

} // namespace
} // namespace quillora::host
