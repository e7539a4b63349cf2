// The host's own log: one line per event, on standard error (the console the program was started
// from, or wherever that was redirected) and on the debugger's output.
#pragma once

#include <string_view>

namespace quillora::host {

// Writes "quillora: <event>". Never pass a link or other user data: links carry invite tokens.
void LogHostEvent(std::string_view event);

} // namespace quillora::host
