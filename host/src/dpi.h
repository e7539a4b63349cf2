// Logical to physical pixels for the monitor a window opens on. The window reaches the system's
// DPI calls through the Win32 call table (win32_api.h); these are the system's own answers.
#pragma once

#include <windows.h>

namespace quillora::host {

inline constexpr UINT kBaseDpi = 96;

// The effective DPI of the monitor nearest to `point` (96 when the system cannot tell).
UINT QueryMonitorDpiAt(POINT point);

// Lets the system scale the non-client area of a window of a per-monitor aware process, when the
// system library exports the switch (looked up at run time, the library loaded and released around
// the call). FALSE when it does not.
BOOL EnableNonClientDpiScalingIfExported(HWND window);

// `logical` scaled for `dpi`, truncated to whole pixels.
int ScaleToPhysical(int logical, UINT dpi);

} // namespace quillora::host
