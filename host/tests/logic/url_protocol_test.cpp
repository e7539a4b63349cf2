/*
 * Pins the per-user registry entries that make Windows open quillora: links with this program.
 * RegisterUrlProtocol writes three values in a fixed order, and the fake records each attempt
 * before deciding whether it fails. Besides the exact bytes, the tests check that the first
 * failure ends the work, that no key stays open, and that an unusable executable path is turned
 * down before the registry is touched.
 */
#include "support/fake_win32.h"
#include "url_protocol.h"

#include <gtest/gtest.h>

#include <cstring>

namespace quillora::host {
namespace {

using testing::FakeWin32;

// REG_SZ data is counted in bytes and includes the terminating zero, hence size + 1 characters;
// c_str() guarantees that the extra one can be read. "URL:Quillora Protocol" has 21 characters, so
// (21 + 1) * 2 = 44 bytes.
std::vector<BYTE> utf16WithTerminator(const std::wstring &text)
{
    std::vector<BYTE> bytes((text.size() + 1) * sizeof(wchar_t));
    std::memcpy(bytes.data(), text.c_str(), bytes.size());
    return bytes;
}

TEST(UrlProtocol, WritesTheExactValues)
{
    FakeWin32 fake;
    EXPECT_TRUE(RegisterUrlProtocol());
    ASSERT_EQ(fake.registryWrites.size(), 3u);

    const std::wstring schemeKey = L"Software\\Classes\\quillora";
    const auto &name = fake.registryWrites[0];
    EXPECT_EQ(name.key, schemeKey);
    EXPECT_EQ(name.name, L"");
    EXPECT_EQ(name.type, static_cast<DWORD>(REG_SZ));
    EXPECT_EQ(name.data, utf16WithTerminator(L"URL:Quillora Protocol"));
    EXPECT_EQ(name.data.size(), 44u);

    const auto &marker = fake.registryWrites[1];
    EXPECT_EQ(marker.key, schemeKey);
    EXPECT_EQ(marker.name, L"URL Protocol");
    EXPECT_EQ(marker.type, static_cast<DWORD>(REG_SZ));
    EXPECT_EQ(marker.data, utf16WithTerminator(L""));

    const auto &command = fake.registryWrites[2];
    EXPECT_EQ(command.key, schemeKey + L"\\shell\\open\\command");
    EXPECT_EQ(command.name, L"");
    EXPECT_EQ(command.type, static_cast<DWORD>(REG_SZ));
    // The quotes keep a path with spaces together as one argument, and the shell puts the clicked
    // link in place of %1.
    EXPECT_EQ(command.data, utf16WithTerminator(L"\"C:\\Apps\\Quillora\\quillora.exe\" --link \"%1\""));

    EXPECT_EQ(fake.openKeys, 0);
}

TEST(UrlProtocol, StopsAtTheFirstFailure)
{
    struct Case {
        const char *name;
        std::optional<std::wstring> failingKey;
        std::optional<std::wstring> failingValue;
        std::size_t writes;
        std::size_t keysCreated;
    };
    // Attempts are counted, including the failing one. Each value opens its key anew, even when
    // the path is the same: failing at the marker means two creations and two writes, and failing
    // at the command key means a third creation but still two writes.
    const Case cases[] = {
        {"scheme key", L"Software\\Classes\\quillora", std::nullopt, 0, 1},
        {"name value", std::nullopt, L"", 1, 1},
        {"marker value", std::nullopt, L"URL Protocol", 2, 2},
        {"command key", L"Software\\Classes\\quillora\\shell\\open\\command", std::nullopt, 2, 3},
    };
    for (const Case &c : cases) {
        FakeWin32 fake;
        fake.failingKey = c.failingKey;
        fake.failingValueName = c.failingValue;
        EXPECT_FALSE(RegisterUrlProtocol()) << c.name;
        EXPECT_EQ(fake.registryWrites.size(), c.writes) << c.name;
        EXPECT_EQ(fake.createdKeys.size(), c.keysCreated) << c.name;
        EXPECT_EQ(fake.openKeys, 0) << c.name;
    }
}

TEST(UrlProtocol, WritesNothingWithoutAPathOfLessThan260Characters)
{
    // MAX_PATH is 260, so the second path is the shortest one that is too long. The check on
    // created keys shows that the refusal comes before any registry work.
    for (const std::wstring &path : {std::wstring(), std::wstring(MAX_PATH, L'a'), std::wstring(280, L'a')}) {
        FakeWin32 fake;
        fake.modulePath = path;
        EXPECT_FALSE(RegisterUrlProtocol()) << path.size();
        EXPECT_TRUE(fake.createdKeys.empty()) << path.size();
    }
}

} // namespace
} // namespace quillora::host
