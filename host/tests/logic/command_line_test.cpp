/*
 * Checks how the host reads its raw command line: finding a quillora: link among the arguments,
 * converting arguments to UTF-8, and choosing which of them the application receives. The
 * functions take the command line as a parameter, so each case is a plain string and no process is
 * started.
 */
#include "command_line.h"

#include <gtest/gtest.h>

namespace quillora::host {
namespace {

TEST(CommandLine, FindsALinkArgumentAfterTheProgramName)
{
    struct Case {
        const wchar_t *commandLine;
        bool hasLink;
    };
    const Case cases[] = {
        {L"quillora.exe", false},
        {L"quillora.exe quillora://join/abc", true},
        {L"quillora.exe --verbose QUILLORA://join/abc", true},
        {L"\"C:\\Program Files\\Quillora\\quillora.exe\" a b QuilLora:x", true},
        {L"quillora.exe quillora:", true},
        {L"quillora.exe quillora", false},
        {L"quillora.exe https://quillora:x", false},
        {L"quillora:self", false},
        {L"", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(HasLinkArgument(c.commandLine), c.hasLink) << std::string(c.commandLine, c.commandLine + wcslen(c.commandLine));
    EXPECT_FALSE(HasLinkArgument(nullptr));
}

TEST(CommandLine, TheHandedOverLinkIsTheFirstOne)
{
    EXPECT_EQ(FindLinkArgument(L"q.exe --x \"quillora://a b\" quillora://c"), std::wstring(L"quillora://a b"));
    EXPECT_FALSE(FindLinkArgument(L"q.exe --x").has_value());
}

TEST(CommandLine, ArgumentsReachTheApplicationAsUtf8)
{
    EXPECT_EQ(CommandLineArguments(L"quillora.exe --flag \"Привет мир\" quillora://join"),
              (std::vector<std::string>{"--flag", "Привет мир", "quillora://join"}));
    EXPECT_TRUE(CommandLineArguments(L"quillora.exe").empty());
    // An unpaired surrogate is not UTF-16: that argument becomes empty, the others stay.
    const wchar_t broken[] = {L'q', L' ', L'a', 0xD800, L'b', L' ', L'c', 0};
    EXPECT_EQ(CommandLineArguments(broken), (std::vector<std::string>{"", "c"}));
}

// With --link followed by a link, the result is exactly those two arguments, whatever stands
// before or after them. A --link with nothing behind it yields an empty list. The switch is
// matched by exact case, so "--Link" counts as an ordinary start.
TEST(CommandLine, AProtocolStartHandsTheApplicationTheLinkAlone)
{
    struct Case {
        const wchar_t *commandLine;
        std::vector<std::string> arguments;
    };
    const Case cases[] = {
        {L"q.exe --link quillora://invite/abc", {"--link", "quillora://invite/abc"}},
        // What a crafted link smuggles past the quotes of the registered command stays out.
        {L"\"C:\\Q\\q.exe\" --link \"quillora://invite/abc\" --server=https://elsewhere \"\"",
         {"--link", "quillora://invite/abc"}},
        {L"q.exe --profile x --link quillora://a", {"--link", "quillora://a"}},
        {L"q.exe --link", {}},
        // Any other start hands over what it was given.
        {L"q.exe --flag quillora://start/1", {"--flag", "quillora://start/1"}},
        {L"q.exe --Link quillora://a", {"--Link", "quillora://a"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ApplicationArguments(c.commandLine), c.arguments)
            << std::string(c.commandLine, c.commandLine + wcslen(c.commandLine));
}

} // namespace
} // namespace quillora::host
