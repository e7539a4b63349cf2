// UTF-16 <-> UTF-8 at the boundary between Win32 and the engine embedding.
#pragma once

#include <string>
#include <string_view>

namespace quillora::host {

// Empty when `text` is not valid UTF-16.
std::string ToUtf8(std::wstring_view text);
// Empty when `text` is not valid UTF-8.
std::wstring ToWide(std::string_view text);

// ASCII-only case folding: scheme and class-name tests must not depend on the user's locale.
bool StartsWithIgnoringAsciiCase(std::wstring_view text, std::wstring_view prefix);
bool StartsWithIgnoringAsciiCase(std::string_view text, std::string_view prefix);

} // namespace quillora::host
