/*
 * Writes one prefixed line per event to standard error and to the debugger.
 */
#include "host_log.h"

#include "text_conversion.h"
#include "win32_api.h"

#include <string>

namespace quillora::host {

void LogHostEvent(std::string_view event)
{
    Win32Api &api = Win32();
    const std::string line = "quillora: " + std::string(event) + "\n";
    HANDLE errorOutput = api.GetStdHandle(STD_ERROR_HANDLE);
    // A windowed program may have no standard error; the line then goes to the debugger alone.
    if (errorOutput && errorOutput != INVALID_HANDLE_VALUE) {
        DWORD written = 0;
        api.WriteFile(errorOutput, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
    }
    api.OutputDebugStringW(ToWide(line).c_str());
}

} // namespace quillora::host
