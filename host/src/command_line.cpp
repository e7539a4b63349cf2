/*
 * Finds a link on a command line and prepares the arguments the application starts with. Every
 * lookup goes through splitCommandLine and starts at index 1, past the program name. The overloads
 * without a parameter use the command line of the current process. A null line or one that cannot
 * be split behaves like one without arguments.
 */
#include "command_line.h"

#include "host_constants.h"
#include "text_conversion.h"

#include <windows.h>
#include <shellapi.h>

namespace quillora::host {

namespace {

// The arguments as Windows splits them, program name first; empty when splitting fails.
std::vector<std::wstring> splitCommandLine(const wchar_t *commandLine)
{
    std::vector<std::wstring> arguments;
    if (!commandLine)
        return arguments;
    int count = 0;
    LPWSTR *argv = ::CommandLineToArgvW(commandLine, &count);
    if (!argv)
        return arguments;
    for (int i = 0; i < count; ++i)
        arguments.emplace_back(argv[i]);
    ::LocalFree(argv);
    return arguments;
}

constexpr std::wstring_view kWideLinkPrefix = L"quillora:";
constexpr std::wstring_view kLinkOption = L"--link";
// Compares lengths only, so the letters of both prefixes must be kept equal by hand; sizeof also
// counts the terminating null, hence the minus one.
static_assert(kWideLinkPrefix.size() == sizeof(kLinkPrefix) - 1);

} // namespace

std::optional<std::wstring> FindLinkArgument(const wchar_t *commandLine)
{
    const std::vector<std::wstring> arguments = splitCommandLine(commandLine);
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        if (StartsWithIgnoringAsciiCase(std::wstring_view(arguments[i]), kWideLinkPrefix))
            return arguments[i];
    }
    return std::nullopt;
}

bool HasLinkArgument(const wchar_t *commandLine)
{
    return FindLinkArgument(commandLine).has_value();
}

bool HasLinkArgument()
{
    return HasLinkArgument(::GetCommandLineW());
}

std::vector<std::string> CommandLineArguments(const wchar_t *commandLine)
{
    const std::vector<std::wstring> arguments = splitCommandLine(commandLine);
    std::vector<std::string> result;
    for (std::size_t i = 1; i < arguments.size(); ++i)
        result.push_back(ToUtf8(arguments[i]));
    return result;
}

std::vector<std::string> CommandLineArguments()
{
    return CommandLineArguments(::GetCommandLineW());
}

std::vector<std::string> ApplicationArguments(const wchar_t *commandLine)
{
    const std::vector<std::wstring> arguments = splitCommandLine(commandLine);
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        if (arguments[i] != kLinkOption)
            continue;
        // With "--link" as the last argument there is no link to hand over, so the application
        // gets no arguments at all, not even those before it.
        if (i + 1 >= arguments.size())
            return {};
        // For `app --a --link quillora:x --b` the result is "--link" and "quillora:x"; the value
        // after the option is passed on without testing its prefix.
        return {ToUtf8(kLinkOption), ToUtf8(arguments[i + 1])};
    }
    return CommandLineArguments(commandLine);
}

std::vector<std::string> ApplicationArguments()
{
    return ApplicationArguments(::GetCommandLineW());
}

} // namespace quillora::host
