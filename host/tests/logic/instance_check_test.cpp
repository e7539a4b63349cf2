/*
 * Plays a second start of the program against a fake Win32 and checks what EnsureSingleInstance
 * does about the instance already running. The named mutex decides who is first; a later start
 * looks for the running window, probes it, hands over a link if there is one, raises the window
 * and gives up its mutex handle. If no usable window appears, it retries while waiting on the
 * mutex until a deadline. The fake records calls, sent messages, waits and closed handles in
 * order, and its clock is simulated, so the 15-second waits take no real time.
 */
#include "app_links_plugin.h"
#include "host_constants.h"
#include "instance_check.h"
#include "support/fake_win32.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace quillora::host {
namespace {

using testing::FakeWin32;
using Events = std::vector<std::string>;

// The hand-over is a plain function without a context argument, so the tests exchange data with it
// through these globals. SetUp resets both for each test.
HWND g_handedTo = nullptr;
bool g_handOverResult = true;

bool recordingHandOver(HWND window)
{
    g_handedTo = window;
    return g_handOverResult;
}

// The real hand-over, with the command line of the case at hand.
const wchar_t *g_commandLine = L"";

// Goes through the real SendAppLink, so the checks of the link and the message itself are covered
// too. The test has to set g_commandLine first, since SetUp does not reset it.
bool sendingHandOver(HWND window)
{
    return SendAppLink(window, g_commandLine);
}

HWND handle(int value)
{
    // The int is widened to pointer size before the cast, which avoids converting between an
    // integer and a pointer of different widths.
    return reinterpret_cast<HWND>(static_cast<ULONG_PTR>(value));
}

// The sender must not get stuck on the running instance: SMTO_ABORTIFHUNG returns early when the
// receiver hangs, and SMTO_BLOCK keeps the waiting thread from handling other requests meanwhile.
constexpr UINT kSendFlags = SMTO_ABORTIFHUNG | SMTO_BLOCK;

// Turns recorded messages into text lines that gtest can compare and print. The order of the
// fields (window, message, flags, timeout) must stay the same as in sent(), which builds the
// expected lines.
std::vector<std::string> describe(const std::vector<FakeWin32::Sent> &sent)
{
    std::vector<std::string> lines;
    for (const FakeWin32::Sent &s : sent) {
        lines.push_back(std::to_string(reinterpret_cast<ULONG_PTR>(s.window)) + " " + std::to_string(s.message) + " " +
                        std::to_string(s.flags) + " " + std::to_string(s.timeout));
    }
    return lines;
}

std::string sent(int window, UINT message, UINT timeout)
{
    return std::to_string(window) + " " + std::to_string(message) + " " + std::to_string(kSendFlags) + " " +
           std::to_string(timeout);
}

class InstanceCheckTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_handedTo = nullptr;
        g_handOverResult = true;
        // The usual case here is a second start; the test of a first start switches this off.
        fake.mutexAlreadyExists = true;
    }

    // Process 200 and thread 20 differ from the ids 100 and 7 that stand for the calling process
    // and thread. The class name is in lower case because window class names are compared without
    // regard to case.
    FakeWin32::Window runningWindow(UINT showCmd = SW_SHOWNORMAL) const
    {
        // Same executable, path written in another case.
        return {handle(0x501), L"quillora_main_window", 200, 20, L"c:\\apps\\QUILLORA\\Quillora.EXE", false, showCmd};
    }

    bool closedTheLock() const
    {
        // Exactly one close: zero would be a leaked handle, two a double close.
        return std::count(fake.closedHandles.begin(), fake.closedHandles.end(), FakeWin32::kMutex) == 1;
    }

    bool has(const std::string &event) const
    {
        return std::find(fake.events.begin(), fake.events.end(), event) != fake.events.end();
    }

    FakeWin32 fake;
};

TEST_F(InstanceCheckTest, ANewLockMakesThisThePrimaryInstance)
{
    fake.mutexAlreadyExists = false;
    EXPECT_EQ(EnsureSingleInstance(true, recordingHandOver), InstanceCheck::Primary);
    EXPECT_EQ(fake.createdMutexName, L"Local\\dev.vyt.quillora");
    EXPECT_TRUE(fake.createdMutexOwned);
    EXPECT_TRUE(fake.events.empty());
    EXPECT_TRUE(fake.closedHandles.empty()); // held for the life of the process
}

// Without a mutex it is unknown whether another instance runs, so the answer is not Primary.
TEST_F(InstanceCheckTest, ALockThatCannotBeCreatedIsUnresponsive)
{
    fake.mutexCreationFails = true;
    EXPECT_EQ(EnsureSingleInstance(false, recordingHandOver), InstanceCheck::Unresponsive);
}

TEST_F(InstanceCheckTest, SecondStartWithoutLinkRestoresAndRaisesTheRunningWindowWithoutAThread)
{
    fake.windows = {runningWindow(SW_SHOWMINIMIZED)};
    EXPECT_EQ(EnsureSingleInstance(false, recordingHandOver), InstanceCheck::HandedOver);
    // ShowWindow 9 is SW_RESTORE and appears because the window is minimised. The input queues are
    // attached before the raise, since Windows restricts which threads may take the foreground,
    // and detached again afterwards.
    EXPECT_EQ(fake.events, (Events{"EnumWindows", "ShowWindow 9", "AttachThreadInput 1", "BringWindowToTop",
                                   "SetForegroundWindow", "AttachThreadInput 0"}));
    EXPECT_EQ(g_handedTo, nullptr);
    // The single WM_NULL with a 250 ms limit asks only whether the window still answers. Without a
    // link nothing else is sent.
    EXPECT_EQ(describe(fake.sent), std::vector<std::string>{sent(0x501, WM_NULL, 250)});
    EXPECT_TRUE(closedTheLock());
    EXPECT_EQ(fake.log, "");
}

// The link goes first and the raise follows once the thread has ended. This window is not
// minimised, so there is no ShowWindow between the two.
TEST_F(InstanceCheckTest, SecondStartWithLinkHandsItOverOnAThreadBeforeRaising)
{
    fake.windows = {runningWindow()};
    EXPECT_EQ(EnsureSingleInstance(true, recordingHandOver), InstanceCheck::HandedOver);
    EXPECT_EQ(g_handedTo, handle(0x501));
    EXPECT_EQ(fake.threadWaitTimeouts, std::vector<DWORD>{1500});
    EXPECT_EQ(fake.events, (Events{"EnumWindows", "CreateThread", "AttachThreadInput 1", "BringWindowToTop",
                                   "SetForegroundWindow", "AttachThreadInput 0"}));
    EXPECT_TRUE(closedTheLock());
}

// A hand-over with unknown outcome is treated differently from a refused link: the window is not
// raised and the result is Unresponsive. The mutex handle is closed all the same.
TEST_F(InstanceCheckTest, AHandOverThreadThatCannotStartOrDoesNotEndIsUnresponsive)
{
    struct Case {
        const char *name;
        FakeWin32::HandOverThread thread;
    };
    const Case cases[] = {
        {"thread cannot start", FakeWin32::HandOverThread::CannotStart},
        {"thread still running after 1500 ms", FakeWin32::HandOverThread::NeverEnds},
    };
    for (const Case &c : cases) {
        // A fresh fake for each row keeps the events, closed handles and log of one row out of the
        // counts of the next.
        FakeWin32 local;
        local.mutexAlreadyExists = true;
        local.windows = {runningWindow()};
        local.handOverThread = c.thread;
        EXPECT_EQ(EnsureSingleInstance(true, recordingHandOver), InstanceCheck::Unresponsive) << c.name;
        EXPECT_EQ(std::count(local.events.begin(), local.events.end(), "BringWindowToTop"), 0) << c.name;
        EXPECT_EQ(std::count(local.closedHandles.begin(), local.closedHandles.end(), FakeWin32::kMutex), 1) << c.name;
        EXPECT_EQ(local.log, "quillora: the link hand-over thread could not start or did not end in time\n") << c.name;
    }
}

// A refusal is an answer, so the running instance is alive: the start still counts as handed over
// and the window is restored and raised. The refusal goes to both the log and the debug output.
TEST_F(InstanceCheckTest, ARefusedLinkStillBringsTheRunningWindowForward)
{
    fake.windows = {runningWindow(SW_SHOWMINIMIZED)};
    g_handOverResult = false;
    EXPECT_EQ(EnsureSingleInstance(true, recordingHandOver), InstanceCheck::HandedOver);
    EXPECT_EQ(g_handedTo, handle(0x501));
    EXPECT_EQ(fake.events, (Events{"EnumWindows", "CreateThread", "ShowWindow 9", "AttachThreadInput 1",
                                   "BringWindowToTop", "SetForegroundWindow", "AttachThreadInput 0"}));
    EXPECT_TRUE(closedTheLock());
    EXPECT_EQ(fake.log, "quillora: the running instance refused the link; bringing its window forward\n");
    EXPECT_EQ(fake.debugOutput, L"quillora: the running instance refused the link; bringing its window forward\n");
}

TEST_F(InstanceCheckTest, TheRealHandOverSendsTheLinkAndARefusalIsNoWarning)
{
    struct Case {
        const char *name;
        const wchar_t *commandLine;
        bool sent;
        bool taken;
    };
    // The scheme "quillora:" adds 9 bytes to a tail that already fills the limit, so with 8192 the
    // link is 8201 bytes long. The string has to outlive the table, which keeps only a pointer to
    // its text.
    const std::wstring tooLong = L"quillora.exe quillora:" + std::wstring(kMaxHandedOverLinkBytes, L'a');
    // `sent` tells whether a WM_COPYDATA goes out, `taken` whether the receiver accepts it.
    // Control characters are sent and refused on the other side, while a link that cannot be
    // encoded or is too long is stopped before sending. The literals are split after \x7F and
    // \xD800 because a hex escape would otherwise swallow the following "b".
    const Case cases[] = {
        {"well-formed", L"quillora.exe --x QUILLORA://join?invite=abc", true, true},
        {"newline", L"quillora.exe \"quillora://join?invite=a\nb\"", true, false},
        {"DEL", L"quillora.exe quillora://join?invite=a\x7F" L"b", true, false},
        {"lone surrogate", L"quillora.exe quillora://join?invite=a\xD800" L"b", false, false},
        {"longer than 8192 bytes", tooLong.c_str(), false, false},
    };
    for (const Case &c : cases) {
        FakeWin32 local;
        local.mutexAlreadyExists = true;
        local.windows = {runningWindow()};
        g_commandLine = c.commandLine;
        EXPECT_EQ(EnsureSingleInstance(true, sendingHandOver), InstanceCheck::HandedOver) << c.name;

        std::vector<std::string> expectedSent{sent(0x501, WM_NULL, 250)};
        if (c.sent)
            expectedSent.push_back(sent(0x501, WM_COPYDATA, 1000));
        EXPECT_EQ(describe(local.sent), expectedSent) << c.name;
        EXPECT_EQ(local.handedOverLinks,
                  c.taken ? std::vector<std::string>{"QUILLORA://join?invite=abc"} : std::vector<std::string>{})
            << c.name;
        EXPECT_EQ(local.log.find("refused the link") != std::string::npos, !c.taken) << c.name;
        // The content of a link must not reach the log, whether the link was taken or not.
        EXPECT_EQ(local.log.find("invite="), std::string::npos) << c.name;
        EXPECT_EQ(std::count(local.events.begin(), local.events.end(), "BringWindowToTop"), 1) << c.name;
        EXPECT_EQ(std::count(local.events.begin(), local.events.end(), "MessageBox"), 0) << c.name;
    }
}

TEST_F(InstanceCheckTest, RaisesWithoutAttachingWhenAttachingIsImpossible)
{
    struct Case {
        const char *name;
        DWORD windowThread;
        bool attachSucceeds;
        Events expected;
    };
    // Thread 7 is the caller's own, and a thread cannot be attached to itself, so the attach is
    // left out. When attaching is refused there is also no "AttachThreadInput 0", because nothing
    // was attached. In both rows the raise is still tried.
    const Case cases[] = {
        {"same thread", 7, true, {"EnumWindows", "BringWindowToTop", "SetForegroundWindow"}},
        {"attach refused", 20, false,
         {"EnumWindows", "AttachThreadInput 1", "BringWindowToTop", "SetForegroundWindow"}},
    };
    for (const Case &c : cases) {
        FakeWin32 local;
        local.mutexAlreadyExists = true;
        local.windows = {runningWindow()};
        local.windows[0].threadId = c.windowThread;
        local.attachSucceeds = c.attachSucceeds;
        EXPECT_EQ(EnsureSingleInstance(false, recordingHandOver), InstanceCheck::HandedOver) << c.name;
        EXPECT_EQ(local.events, c.expected) << c.name;
    }
}

// Each row spoils one property of an otherwise matching window: the class, the process, the
// folder, access to the process, or its response. Such a window is passed over even though a link
// is waiting, and no hand-over thread is created.
TEST_F(InstanceCheckTest, WindowsThatAreNotTheRunningInstanceAreSkippedUntilTheDeadline)
{
    struct Case {
        const char *name;
        FakeWin32::Window window;
        bool processCannotBeOpened = false;
    };
    const Case cases[] = {
        {"another class", {handle(0x601), L"OtherClass", 200, 20, L"C:\\Apps\\Quillora\\quillora.exe"}},
        {"this process", {handle(0x602), L"QUILLORA_MAIN_WINDOW", 100, 7, L"C:\\Apps\\Quillora\\quillora.exe"}},
        {"same file name in another folder",
         {handle(0x603), L"QUILLORA_MAIN_WINDOW", 300, 30, L"C:\\Users\\x\\Downloads\\quillora.exe"}},
        {"process cannot be opened",
         {handle(0x604), L"QUILLORA_MAIN_WINDOW", 400, 40, L"C:\\Apps\\Quillora\\quillora.exe"}, true},
        {"hung window",
         {handle(0x605), L"QUILLORA_MAIN_WINDOW", 500, 50, L"C:\\Apps\\Quillora\\quillora.exe", true}},
    };
    for (const Case &c : cases) {
        FakeWin32 local;
        local.mutexAlreadyExists = true;
        local.windows = {c.window};
        if (c.processCannotBeOpened)
            local.api.OpenProcess = [](DWORD, BOOL, DWORD) -> HANDLE { return nullptr; };
        const ULONGLONG start = local.tick64;

        EXPECT_EQ(EnsureSingleInstance(true, recordingHandOver), InstanceCheck::Unresponsive) << c.name;
        // The search runs once before each 100 ms wait on the mutex, so 150 rounds make up the
        // 15000 ms deadline. Waiting on the mutex and not just sleeping lets the start notice at
        // once when the other instance ends.
        EXPECT_EQ(local.mutexWaitTimeouts.size(), 150u) << c.name;
        EXPECT_TRUE(std::all_of(local.mutexWaitTimeouts.begin(), local.mutexWaitTimeouts.end(),
                                [](DWORD t) { return t == 100; }))
            << c.name;
        EXPECT_EQ(local.tick64 - start, 15000u) << c.name;
        EXPECT_EQ(std::count(local.events.begin(), local.events.end(), "EnumWindows"), 150) << c.name;
        EXPECT_EQ(std::count(local.events.begin(), local.events.end(), "CreateThread"), 0) << c.name;
        EXPECT_EQ(std::count(local.closedHandles.begin(), local.closedHandles.end(), FakeWin32::kMutex), 1) << c.name;
    }
    EXPECT_EQ(g_handedTo, nullptr);
}

// The whole executable path is compared, file name included. The renamed copy still meets the same
// mutex, so it can neither become primary nor find a window to raise, and waits until the
// deadline.
TEST_F(InstanceCheckTest, ACopyUnderAnotherFileNameDoesNotRecogniseTheRunningInstance)
{
    fake.ownPath = L"C:\\Apps\\Quillora\\quillora-copy.exe";
    fake.windows = {runningWindow()};
    EXPECT_EQ(EnsureSingleInstance(false, recordingHandOver), InstanceCheck::Unresponsive);
    EXPECT_EQ(fake.mutexWaitTimeouts.size(), 150u);
    EXPECT_FALSE(has("BringWindowToTop"));
}

TEST_F(InstanceCheckTest, TheLockFreedWhileWaitingMakesThisThePrimaryInstance)
{
    // WAIT_ABANDONED means that the owner ended without releasing the mutex. The waiter owns it in
    // that case too, so both results make this start the primary one.
    for (DWORD result : {DWORD{WAIT_OBJECT_0}, DWORD{WAIT_ABANDONED}}) {
        FakeWin32 local;
        local.mutexAlreadyExists = true;
        local.lockReleasedAt = local.tick64 + 1000;
        local.releasedWaitResult = result;
        EXPECT_EQ(EnsureSingleInstance(false, recordingHandOver), InstanceCheck::Primary) << result;
        // The lock comes free after 1000 ms, which the tenth wait of 100 ms reaches. The handle
        // then stays open, as it does for a first start.
        EXPECT_EQ(local.mutexWaitTimeouts.size(), 10u) << result;
        EXPECT_TRUE(local.closedHandles.empty()) << result;
    }
}

// With no path of its own to compare, no window can be recognised, so the windows are not even
// listed. The mutex is still waited on, as the other instance may end.
TEST_F(InstanceCheckTest, WithoutItsOwnPathItOnlyWaits)
{
    fake.ownPath.clear();
    fake.windows = {runningWindow()};
    EXPECT_EQ(EnsureSingleInstance(false, recordingHandOver), InstanceCheck::Unresponsive);
    EXPECT_FALSE(has("EnumWindows"));
    EXPECT_EQ(fake.mutexWaitTimeouts.size(), 150u);
}

// The box has no owner because this start has no window of its own; the topmost and foreground
// flags keep it from opening behind other windows.
TEST_F(InstanceCheckTest, TheWarningBoxTellsTheUserWhatToDo)
{
    ShowUnresponsiveWarning();
    EXPECT_EQ(fake.messageBoxOwner, nullptr);
    EXPECT_EQ(fake.messageBoxCaption, L"Quillora");
    EXPECT_EQ(fake.messageBoxText, L"Quillora уже запущен, но его окно не отвечает.\n\n"
                                   L"Закройте его в диспетчере задач и запустите снова.");
    EXPECT_EQ(fake.messageBoxFlags, static_cast<UINT>(MB_OK | MB_ICONWARNING | MB_TOPMOST | MB_SETFOREGROUND));
}

} // namespace
} // namespace quillora::host
