// quillora.exe as the user starts it: the primary instance, second starts with and without a
// link, a renamed copy, and the URL protocol it registers.
#include "e2e/e2e_support.h"
#include "text_conversion.h"

#include <gtest/gtest.h>

#include <memory>

namespace quillora::host::testing {
namespace {

constexpr wchar_t kMainWindowClass[] = L"QUILLORA_MAIN_WINDOW";

// All tests share one primary instance and its growing log, so their order matters. The test
// without a link expects no link message in the whole log and must run before the one that
// delivers a link; the test that closes the window must stay last, because SetUp fails once the
// primary has ended.
class SingleInstanceE2e : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Has to exist before the primary starts, since appLogPath() reads it.
        installation = std::make_unique<Installation>(Installation::Create(L"single-instance"));
        primary = std::make_unique<Process>(
            Process::Start(installation->executable, L"--flag quillora://start/1",
                           {.environment = {{L"QUILLORA_FAKE_APP_LOG", appLogPath()}},
                            .errorOutputFile = installation->folder + L"\\primary.log"}));
        // A timeout leaves this null, which SetUp reports in each test.
        primaryWindow = WaitForWindow(primary->id(), kMainWindowClass, true, kStartTimeoutMs);
    }
    static void TearDownTestSuite()
    {
        primary.reset(); // ends it if a test left it running
        installation.reset();
    }
    void SetUp() override
    {
        ASSERT_TRUE(primary->Running());
        ASSERT_NE(primaryWindow, nullptr) << "the primary instance did not show its window";
    }

    static std::wstring appLogPath()
    {
        const std::string path = installation->FilePath("app.log");
        return std::wstring(path.begin(), path.end());
    }
    // Reads the file anew on each call, so a polling condition sees lines the primary has added
    // since.
    static std::string appLog() { return ReadFile(installation->FilePath("app.log")); }

    // Reads from the current user's hive; a null `value` means the key's default value. The marker
    // text keeps a missing value apart from one that is present but empty.
    static std::wstring readString(const wchar_t *key, const wchar_t *value)
    {
        wchar_t data[1024] = {};
        DWORD size = sizeof data;
        DWORD type = 0;
        if (::RegGetValueW(HKEY_CURRENT_USER, key, value, RRF_RT_ANY, &type, data, &size) != ERROR_SUCCESS ||
            type != REG_SZ) {
            return L"<missing or not REG_SZ>";
        }
        return std::wstring(data);
    }

    static inline std::unique_ptr<Installation> installation;
    static inline std::unique_ptr<Process> primary;
    static inline HWND primaryWindow = nullptr;
};

TEST_F(SingleInstanceE2e, ThePrimaryInstanceHandsItsArgumentsToTheApplication)
{
    const std::string log = appLog();
    // One search string for both lines checks that the arguments arrive in order with nothing
    // between them.
    EXPECT_NE(log.find("arg --flag\narg quillora://start/1\n"), std::string::npos) << log;
    EXPECT_NE(log.find("\\data\n"), std::string::npos) << log; // the project folder
}

TEST_F(SingleInstanceE2e, ThePrimaryInstanceRegistersTheUrlProtocol)
{
    const wchar_t *scheme = L"Software\\Classes\\quillora";
    EXPECT_EQ(readString(scheme, nullptr), L"URL:Quillora Protocol");
    // Windows recognises a URL scheme by the presence of this value, so an empty string is the
    // expected content, not a failure.
    EXPECT_EQ(readString(scheme, L"URL Protocol"), L"");
    // The shell puts the clicked link in place of %1; the quotes keep both the path and the link
    // single arguments.
    EXPECT_EQ(readString(L"Software\\Classes\\quillora\\shell\\open\\command", nullptr),
              L"\"" + installation->executable + L"\" --link \"%1\"");
}

TEST_F(SingleInstanceE2e, ASecondStartWithoutLinkRestoresTheRunningWindowAndExits0)
{
    ::ShowWindow(primaryWindow, SW_MINIMIZE);
    // Without this wait the later check could find the window not yet minimized and pass though
    // the second start restored nothing.
    ASSERT_TRUE(WaitUntil([] { return ::IsIconic(primaryWindow) != FALSE; }, 5000));

    Process second = Process::Start(installation->executable, L"");
    ASSERT_TRUE(second.started());
    EXPECT_EQ(second.WaitForExit(kStartTimeoutMs), std::optional<DWORD>(0));
    EXPECT_TRUE(WaitUntil([] { return ::IsIconic(primaryWindow) == FALSE; }, 5000));
    EXPECT_TRUE(Lines(appLog(), "received dev.vyt.quillora/links").empty());
    EXPECT_TRUE(primary->Running());
}

TEST_F(SingleInstanceE2e, ASecondStartWithALinkDeliversItToTheRunningApplication)
{
    // The link follows another option and has an upper-case scheme; the expected log line has it
    // unchanged, so neither may hinder or alter delivery.
    Process second = Process::Start(installation->executable, L"--verbose QUILLORA://join?invite=e2e-token");
    ASSERT_TRUE(second.started());
    EXPECT_EQ(second.WaitForExit(kStartTimeoutMs), std::optional<DWORD>(0));
    const std::string expected = "received dev.vyt.quillora/links linkReceived \"QUILLORA://join?invite=e2e-token\"";
    // Polls, because the primary may log the message only after the second process has ended. A
    // size of exactly 1 also rules out a double delivery seen at that moment.
    EXPECT_TRUE(WaitUntil([&] { return Lines(appLog(), expected).size() == 1; }, 5000)) << appLog();
    EXPECT_TRUE(primary->Running());
}

TEST_F(SingleInstanceE2e, ARefusedLinkStillBringsTheRunningWindowForwardAndExits0WithoutAWarning)
{
    struct Case {
        const char *name;
        std::wstring argument;
    };
    // The x after \x7F and \xD800 is no hex digit, so it ends the escape. The last link has 30
    // characters before the filler, 30 + 8192 = 8222 in all, and so exceeds the limit its name
    // gives.
    const Case cases[] = {
        {"newline", L"\"quillora://join?invite=refused\nx\""},
        {"DEL", L"quillora://join?invite=refused\x7Fx"},
        {"lone surrogate", L"quillora://join?invite=refused\xD800x"},
        {"longer than 8192 bytes", L"quillora://join?invite=refused" + std::wstring(8192, L'x')},
    };
    // Start appends to this file, so it is deleted before each case and `written` holds the output
    // of one start only.
    const std::wstring log = installation->folder + L"\\second-start.log";
    for (const Case &c : cases) {
        ::ShowWindow(primaryWindow, SW_MINIMIZE);
        ASSERT_TRUE(WaitUntil([] { return ::IsIconic(primaryWindow) != FALSE; }, 5000)) << c.name;
        ::DeleteFileW(log.c_str());

        Process second = Process::Start(installation->executable, c.argument, {.errorOutputFile = log});
        ASSERT_TRUE(second.started()) << c.name;
        // A warning box would hold the process until someone answers it.
        EXPECT_EQ(second.WaitForExit(8000), std::optional<DWORD>(0)) << c.name;
        EXPECT_TRUE(WaitUntil([] { return ::IsIconic(primaryWindow) == FALSE; }, 5000)) << c.name;
        const std::string written = ReadFile(ToUtf8(log));
        EXPECT_NE(written.find("the running instance refused the link"), std::string::npos)
            << c.name << ": " << written;
        EXPECT_EQ(written.find("invite=refused"), std::string::npos) << c.name; // links may carry secrets
        EXPECT_TRUE(primary->Running()) << c.name;
    }
    // The application's log must not hold any of these links, so the refusal happens before the
    // application is told.
    EXPECT_EQ(appLog().find("invite=refused"), std::string::npos);
    // The links that reached the running instance (the others were not sendable) were refused there.
    const std::string primaryLog = ReadFile(installation->FilePath("primary.log"));
    // primary.log covers the whole suite, so 2 is the total over all four cases; another test that
    // hands over a refused link would change it.
    EXPECT_EQ(Lines(primaryLog, "quillora: refused a handed-over link").size(), 2u) << primaryLog;
}

TEST_F(SingleInstanceE2e, ACopyUnderAnotherFileNameWaitsThenWarnsAndExits2)
{
    const std::wstring copy = installation->CopyExecutableAs(L"quillora-copy.exe");
    const ULONGLONG started = ::GetTickCount64();
    Process second = Process::Start(copy, L"quillora://join?invite=not-for-you");
    ASSERT_TRUE(second.started());

    // #32770 is the window class of system dialogs, message boxes included. The timeout must
    // exceed the time the copy waits before it warns.
    HWND box = WaitForWindow(second.id(), L"#32770", true, 30000);
    ASSERT_NE(box, nullptr) << "no warning box";
    const ULONGLONG waited = ::GetTickCount64() - started;
    // Only a lower bound is checked: `waited` also includes the process start and the polling
    // delay, which can only make it longer.
    EXPECT_GE(waited, 14900u);
    EXPECT_EQ(WindowText(box), L"Quillora");
    const std::vector<std::wstring> texts = StaticTexts(box);
    const std::wstring expected = L"Quillora уже запущен, но его окно не отвечает.\n\n"
                                  L"Закройте его в диспетчере задач и запустите снова.";
    EXPECT_NE(std::find(texts.begin(), texts.end(), expected), texts.end());

    ::PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    // The posted OK click closes the box; until then the process cannot end.
    EXPECT_EQ(second.WaitForExit(10000), std::optional<DWORD>(2));
    // The prefix leaves out the closing quote, so it would also catch a link that arrived with
    // something appended.
    EXPECT_TRUE(Lines(appLog(), "received dev.vyt.quillora/links linkReceived \"quillora://join?invite=not-for-you")
                    .empty());
}

TEST_F(SingleInstanceE2e, ClosingTheWindowEndsThePrimaryInstanceWith0)
{
    ::PostMessageW(primaryWindow, WM_CLOSE, 0, 0);
    // Waiting for the exit first makes the log complete before the "destroy" lines are counted.
    EXPECT_EQ(primary->WaitForExit(10000), std::optional<DWORD>(0));
    EXPECT_EQ(Lines(appLog(), "destroy").size(), 1u);
}

} // namespace
} // namespace quillora::host::testing
