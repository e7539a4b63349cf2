// Logical to physical pixels for the monitor a window opens on.
#pragma once

#include <windows.h>

namespace quillora::host {

inline constexpr UINT kBaseDpi = 96;

// The effective DPI of the monitor nearest to `point` (96 when the system cannot tell).
UINT MonitorDpiAt(POINT point);

// `logical` scaled for `dpi`, truncated to whole pixels.
int ScaleToPhysical(int logical, UINT dpi);

// Lets the system scale the non-client area of a window of a per-monitor aware process.
void EnableFullDpiSupportIfAvailable(HWND window);

} // namespace quillora::host
