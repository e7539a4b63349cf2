// The title bar follows the user's light or dark app theme.
#pragma once

#include <windows.h>

namespace quillora::host {

// Desktop window manager attribute: immersive dark mode.
inline constexpr DWORD kDwmImmersiveDarkModeAttribute = 20;

// Reads "AppsUseLightTheme"; when readable, turns the dark title bar on for 0 and off otherwise.
void ApplySystemTheme(HWND window);

} // namespace quillora::host
