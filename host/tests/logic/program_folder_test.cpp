/*
 * Checks how the host finds its data folder: the executable's path is read through the faked
 * module-name call, and its last part is replaced by "data". The cases concentrate on path length,
 * since a fixed buffer of MAX_PATH characters would cut long paths. When no full path can be had
 * the result is nullopt, and the last test pins what the user and the log are then told.
 */
#include "program_folder.h"
#include "support/fake_win32.h"

#include <gtest/gtest.h>

namespace quillora::host {
namespace {

using testing::FakeWin32;

// 17 + 150 + 1 + 150 = 318 characters, well past MAX_PATH, with no single folder name over 255.
const std::wstring kLongFolder = L"C:\\Users\\someone\\" + std::wstring(150, L'a') + L"\\" + std::wstring(150, L'b');

TEST(ProgramFolder, TheApplicationFolderIsBesideTheExecutableHoweverLongItsPathIs)
{
    struct Case {
        const char *name;
        std::wstring executable;
        std::wstring folder;
    };
    // The two "exactly" cases stand on either side of a MAX_PATH buffer: 3 + 243 + 1 + 12 = 259
    // characters still leave room for the zero in 260, while one more fills the buffer completely.
    // The last path has 7 + 32740 + 6 = 32753 characters, just below the 32767 that Windows
    // allows.
    const Case cases[] = {
        {"short", L"C:\\Apps\\Quillora\\quillora.exe", L"C:\\Apps\\Quillora\\data"},
        {"exactly 259 characters", L"C:\\" + std::wstring(243, L'q') + L"\\quillora.exe",
         L"C:\\" + std::wstring(243, L'q') + L"\\data"},
        {"exactly 260 characters", L"C:\\" + std::wstring(244, L'q') + L"\\quillora.exe",
         L"C:\\" + std::wstring(244, L'q') + L"\\data"},
        {"over 300 characters", kLongFolder + L"\\quillora.exe", kLongFolder + L"\\data"},
        {"near the longest path", L"\\\\?\\C:\\" + std::wstring(32740, L'z') + L"\\q.exe",
         L"\\\\?\\C:\\" + std::wstring(32740, L'z') + L"\\data"},
    };
    for (const Case &c : cases) {
        FakeWin32 fake;
        fake.modulePath = c.executable;
        EXPECT_EQ(ExecutablePath(), std::optional<std::wstring>(c.executable)) << c.name;
        EXPECT_EQ(ProjectFolder(), std::optional<std::wstring>(c.folder)) << c.name;
    }
}

TEST(ProgramFolder, AnUnreadablePathGivesNoFolderNeverARelativeOne)
{
    struct Case {
        const char *name;
        std::optional<std::wstring> executable;
    };
    // With nullopt the fake's call returns 0. The second path has 40016 characters, so growing the
    // buffer has to end in failure at some point. A bare file name has no separator to cut at, and
    // using "data" alone would depend on the current directory.
    const Case cases[] = {
        {"cannot be read", std::nullopt},
        {"longer than any path", L"C:\\" + std::wstring(40000, L'z') + L"\\quillora.exe"},
        {"no folder", L"quillora.exe"},
    };
    for (const Case &c : cases) {
        FakeWin32 fake;
        fake.modulePath = c.executable;
        EXPECT_EQ(ProjectFolder(), std::nullopt) << c.name;
    }
}

TEST(ProgramFolder, TheErrorTellsTheUserAndTheLog)
{
    FakeWin32 fake;
    ShowProgramFolderError();
    // No owner window is passed, so the box can be shown before the host has created one.
    EXPECT_EQ(fake.messageBoxOwner, nullptr);
    EXPECT_EQ(fake.messageBoxCaption, L"Quillora");
    EXPECT_EQ(fake.messageBoxText, L"Quillora не может определить папку, в которой установлен.\n\n"
                                   L"Переустановите Quillora и запустите снова.");
    EXPECT_EQ(fake.messageBoxFlags, static_cast<UINT>(MB_OK | MB_ICONERROR | MB_TOPMOST | MB_SETFOREGROUND));
    EXPECT_EQ(fake.log, "quillora: cannot read the path of this executable; the application is not loaded\n");
}

} // namespace
} // namespace quillora::host
