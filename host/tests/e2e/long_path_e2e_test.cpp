// quillora.exe installed at a path longer than the classic 260-character limit, started from a
// working folder that holds a planted data\app.dll: the application library is only ever looked
// up beside the executable.
#include "e2e/e2e_support.h"
#include "support/test_paths.h"
#include "text_conversion.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace quillora::host::testing {
namespace {

constexpr std::size_t kExecutablePathLength = 280;

// Wine's process creation takes no executable path of 260 characters or more, but finds a relative
// one in the current folder of the starting process.
Process startFromItsFolder(const Installation &installation, const StartOptions &options)
{
    wchar_t previous[MAX_PATH] = {};
    ::GetCurrentDirectoryW(MAX_PATH, previous);
    if (!::SetCurrentDirectoryW(installation.folder.c_str()))
        throw std::runtime_error("cannot enter the installation folder");
    Process process = Process::Start(L"quillora.exe", L"", options);
    ::SetCurrentDirectoryW(previous);
    return process;
}

class LongPathE2e : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        wchar_t temp[MAX_PATH] = {};
        ::GetTempPathW(MAX_PATH, temp);
        root = std::wstring(temp) + L"quillora-long-path";
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);

        working = root + L"\\working";
        std::filesystem::create_directories(std::filesystem::path(working) / L"data");
        const std::wstring planted = working + L"\\data\\app.dll";
        ASSERT_TRUE(::CopyFileW((BinaryFolder() + L"\\app.dll").c_str(), planted.c_str(), FALSE));
    }
    static void TearDownTestSuite()
    {
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }

    // An installation whose quillora.exe has a full path of exactly 280 characters.
    static Installation longInstallation(const std::wstring &name, bool withApplication)
    {
        const std::wstring base = root + L"\\" + name + L"\\";
        const std::size_t folderLength = kExecutablePathLength - std::wstring(L"\\quillora.exe").size();
        const std::size_t remaining = folderLength - base.size() - 1; // one more backslash between two parts
        const std::wstring folder =
            base + std::wstring(remaining / 2, L'a') + L"\\" + std::wstring(remaining - remaining / 2, L'b');
        Installation installation = Installation::CreateAt(folder, withApplication);
        EXPECT_EQ(installation.executable.size(), kExecutablePathLength);
        return installation;
    }

    static std::string logPath() { return ToUtf8(root) + "\\app.log"; }

    void SetUp() override { ::DeleteFileW(WideAscii(logPath()).c_str()); }

    static inline std::wstring root;
    static inline std::wstring working;
};

TEST_F(LongPathE2e, TheApplicationBesideTheExecutableIsLoaded)
{
    const Installation installation = longInstallation(L"with-application", true);
    Process program = startFromItsFolder(
        installation, {.environment = {{L"QUILLORA_FAKE_APP_LOG", WideAscii(logPath())}}, .workingFolder = working});
    ASSERT_TRUE(program.started());
    HWND window = WaitForWindow(program.id(), L"QUILLORA_MAIN_WINDOW", true, kStartTimeoutMs);
    ASSERT_NE(window, nullptr) << ReadFile(logPath());

    const std::vector<std::string> created = Lines(ReadFile(logPath()), "create ");
    EXPECT_EQ(created, std::vector<std::string>{"create " + ToUtf8(installation.folder) + "\\data"});

    // The URL protocol is not pointed at a path this long.
    wchar_t command[1024] = {};
    DWORD size = sizeof command;
    ::RegGetValueW(HKEY_CURRENT_USER, L"Software\\Classes\\quillora\\shell\\open\\command", nullptr, RRF_RT_REG_SZ,
                   nullptr, command, &size);
    EXPECT_EQ(std::wstring(command).find(installation.folder), std::wstring::npos);

    ::PostMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(program.WaitForExit(10000), std::optional<DWORD>(0));
}

TEST_F(LongPathE2e, APlantedLibraryInTheWorkingFolderIsNeverLoaded)
{
    const Installation installation = longInstallation(L"without-application", false);
    Process program = startFromItsFolder(
        installation, {.environment = {{L"QUILLORA_FAKE_APP_LOG", WideAscii(logPath())}}, .workingFolder = working});
    ASSERT_TRUE(program.started());
    // As without an application library: exit 1, and nothing of the planted one ran.
    EXPECT_EQ(program.WaitForExit(kStartTimeoutMs), std::optional<DWORD>(1));
    EXPECT_EQ(ReadFile(logPath()), "");
}

} // namespace
} // namespace quillora::host::testing
