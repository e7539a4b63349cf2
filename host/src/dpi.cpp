/*
 * Answers DPI questions through system functions looked up at run time and converts logical
 * lengths to pixels. When a library or function is absent, the monitor query falls back to
 * kBaseDpi and the scaling switch reports FALSE.
 */
#include "dpi.h"

#include "proc_address.h"

namespace quillora::host {

UINT QueryMonitorDpiAt(POINT point)
{
    HMONITOR monitor = ::MonitorFromPoint(point, MONITOR_DEFAULTTONEAREST);
    // Windows 8.1 and later; looked up at run time so that the program still starts without it.
    using GetDpiForMonitorFn = HRESULT(WINAPI *)(HMONITOR, int, UINT *, UINT *);
    UINT dpiX = kBaseDpi;
    UINT dpiY = kBaseDpi;
    if (HMODULE shcore = ::LoadLibraryW(L"shcore.dll")) {
        if (const auto getDpi = ResolveProcAddress<GetDpiForMonitorFn>(shcore, "GetDpiForMonitor")) {
            constexpr int kEffectiveDpi = 0;
            // A failed call may leave the outputs in doubt, so the base value is set again; 0
            // would scale every length to nothing.
            if (FAILED(getDpi(monitor, kEffectiveDpi, &dpiX, &dpiY)) || dpiX == 0)
                dpiX = kBaseDpi;
        }
        ::FreeLibrary(shcore);
    }
    return dpiX;
}

int ScaleToPhysical(int logical, UINT dpi)
{
    // Divided as floating point, since 120 / 96 in whole numbers would be 1. At 120 DPI a length
    // of 15 becomes 18.75 and is cut to 18.
    const double scale = static_cast<double>(dpi) / kBaseDpi;
    return static_cast<int>(logical * scale);
}

BOOL EnableNonClientDpiScalingIfExported(HWND window)
{
    HMODULE user32 = ::LoadLibraryW(L"User32.dll");
    if (!user32)
        return FALSE;
    using EnableFn = BOOL(WINAPI *)(HWND);
    BOOL enabled = FALSE;
    if (const auto enable = ResolveProcAddress<EnableFn>(user32, "EnableNonClientDpiScaling"))
        enabled = enable(window);
    ::FreeLibrary(user32);
    return enabled;
}

} // namespace quillora::host
