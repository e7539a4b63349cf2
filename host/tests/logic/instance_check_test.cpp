#include "host_constants.h"
#include "instance_check.h"
#include "support/fake_win32.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace quillora::host {
namespace {

using testing::FakeWin32;
using Events = std::vector<std::string>;

HWND g_handedTo = nullptr;
bool g_handOverResult = true;

bool recordingHandOver(HWND window)
{
    g_handedTo = window;
    return g_handOverResult;
}

HWND handle(int value)
{
    return reinterpret_cast<HWND>(static_cast<ULONG_PTR>(value));
}

constexpr UINT kSendFlags = SMTO_ABORTIFHUNG | SMTO_BLOCK;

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
        fake.mutexAlreadyExists = true;
    }

    FakeWin32::Window runningWindow(UINT showCmd = SW_SHOWNORMAL) const
    {
        // Same executable, path written in another case.
        return {handle(0x501), L"quillora_main_window", 200, 20, L"c:\\apps\\QUILLORA\\Quillora.EXE", false, showCmd};
    }

    bool closedTheLock() const
    {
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

TEST_F(InstanceCheckTest, ALockThatCannotBeCreatedIsUnresponsive)
{
    fake.mutexCreationFails = true;
    EXPECT_EQ(EnsureSingleInstance(false, recordingHandOver), InstanceCheck::Unresponsive);
}

TEST_F(InstanceCheckTest, SecondStartWithoutLinkRestoresAndRaisesTheRunningWindowWithoutAThread)
{
    fake.windows = {runningWindow(SW_SHOWMINIMIZED)};
    EXPECT_EQ(EnsureSingleInstance(false, recordingHandOver), InstanceCheck::HandedOver);
    EXPECT_EQ(fake.events, (Events{"EnumWindows", "ShowWindow 9", "AttachThreadInput 1", "BringWindowToTop",
                                   "SetForegroundWindow", "AttachThreadInput 0"}));
    EXPECT_EQ(g_handedTo, nullptr);
    EXPECT_EQ(describe(fake.sent), std::vector<std::string>{sent(0x501, WM_NULL, 250)});
    EXPECT_TRUE(closedTheLock());
}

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

TEST_F(InstanceCheckTest, AHandOverThatFailsOrDoesNotFinishIsUnresponsive)
{
    struct Case {
        const char *name;
        FakeWin32::HandOverThread thread;
        bool delivered;
    };
    const Case cases[] = {
        {"thread cannot start", FakeWin32::HandOverThread::CannotStart, true},
        {"thread still running after 1500 ms", FakeWin32::HandOverThread::NeverEnds, true},
        {"running instance refused the link", FakeWin32::HandOverThread::RunsToEnd, false},
    };
    for (const Case &c : cases) {
        FakeWin32 local;
        local.mutexAlreadyExists = true;
        local.windows = {runningWindow()};
        local.handOverThread = c.thread;
        g_handOverResult = c.delivered;
        EXPECT_EQ(EnsureSingleInstance(true, recordingHandOver), InstanceCheck::Unresponsive) << c.name;
        EXPECT_EQ(std::count(local.events.begin(), local.events.end(), "BringWindowToTop"), 0) << c.name;
        EXPECT_EQ(std::count(local.closedHandles.begin(), local.closedHandles.end(), FakeWin32::kMutex), 1) << c.name;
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
    for (DWORD result : {DWORD{WAIT_OBJECT_0}, DWORD{WAIT_ABANDONED}}) {
        FakeWin32 local;
        local.mutexAlreadyExists = true;
        local.lockReleasedAt = local.tick64 + 1000;
        local.releasedWaitResult = result;
        EXPECT_EQ(EnsureSingleInstance(false, recordingHandOver), InstanceCheck::Primary) << result;
        EXPECT_EQ(local.mutexWaitTimeouts.size(), 10u) << result;
        EXPECT_TRUE(local.closedHandles.empty()) << result;
    }
}

TEST_F(InstanceCheckTest, WithoutItsOwnPathItOnlyWaits)
{
    fake.ownPath.clear();
    fake.windows = {runningWindow()};
    EXPECT_EQ(EnsureSingleInstance(false, recordingHandOver), InstanceCheck::Unresponsive);
    EXPECT_FALSE(has("EnumWindows"));
    EXPECT_EQ(fake.mutexWaitTimeouts.size(), 150u);
}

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
