/*
 * Copies the user's app theme setting from the registry onto a window's title bar, once per call.
 */
#include "system_theme.h"

#include "win32_api.h"

namespace quillora::host {

void ApplySystemTheme(HWND window)
{
    Win32Api &api = Win32();
    DWORD lightTheme = 0;
    DWORD size = sizeof lightTheme;
    if (api.RegGetValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
                         L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &lightTheme, &size) != ERROR_SUCCESS) {
        // An unreadable or missing value leaves the title bar as it is.
        return;
    }
    const BOOL dark = lightTheme == 0 ? TRUE : FALSE;
    api.DwmSetWindowAttribute(window, kDwmImmersiveDarkModeAttribute, &dark, sizeof dark);
}

} // namespace quillora::host
