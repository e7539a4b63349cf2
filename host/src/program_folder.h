// Where this program lives: its own full path, however long, and the application folder beside it.
#pragma once

#include <optional>
#include <string>

namespace quillora::host {

// The full path of this executable; none when the system cannot tell it.
std::optional<std::wstring> ExecutablePath();

// "<folder of this executable>\data", where the application library is loaded from; none when the
// executable's path cannot be read. Never a relative folder: that would load whatever library the
// working folder holds.
std::optional<std::wstring> ProjectFolder();

// Tells the user that the program cannot start because its folder is unknown.
void ShowProgramFolderError();

} // namespace quillora::host
