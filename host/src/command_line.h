// The program's command line: the link test, the link itself and the application's arguments.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace quillora::host {

// Whether an argument after the program name starts with "quillora:" (ASCII case ignored).
bool HasLinkArgument();
bool HasLinkArgument(const wchar_t *commandLine);

// The first such argument.
std::optional<std::wstring> FindLinkArgument(const wchar_t *commandLine);

// The arguments after the program name as UTF-8; one that is not valid UTF-16 becomes empty.
std::vector<std::string> CommandLineArguments();
std::vector<std::string> CommandLineArguments(const wchar_t *commandLine);

// The application's entry arguments. A start through the URL protocol (`--link <link>`, as
// RegisterUrlProtocol writes it) hands over "--link" and the link alone, whatever else the
// command line holds; any other start hands over CommandLineArguments.
std::vector<std::string> ApplicationArguments();
std::vector<std::string> ApplicationArguments(const wchar_t *commandLine);

} // namespace quillora::host
