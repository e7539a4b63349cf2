// Incoming links: a second start of the program hands its link to the running instance, whose
// main window passes it on to the application.
//
// The hand-over is a WM_COPYDATA message to the running instance's main window carrying the link
// as UTF-8. The window is only ever one whose process runs this same executable (see
// FindRunningWindowProc); the receiver still checks every message, as any program of the session
// can send one.
#pragma once

#include "plugin_registrar.h"

#include <windows.h>

#include <optional>
#include <string>

namespace quillora::host {

inline constexpr char kAppLinksPluginName[] = "AppLinksPlugin";
inline constexpr ULONG_PTR kLinkHandOverTag = 0x514C4E4B; // "QLNK"
inline constexpr DWORD kMaxHandedOverLinkBytes = 8192;
inline constexpr UINT kLinkHandOverTimeoutMs = 1000;

void RegisterAppLinksPlugin(PluginRegistrar &registrar);

// The hand-over function: sends this process's link to `window`. True when the running instance
// accepted it.
bool SendAppLinkToInstance(HWND window);
// The same for the link of `commandLine`. False, without sending, for a link that is not valid
// UTF-16 or is longer than the running instance takes.
bool SendAppLink(HWND window, const wchar_t *commandLine);

// The link carried by a hand-over message, or none when the message is not a well-formed one.
std::optional<std::string> ReadHandedOverLink(const COPYDATASTRUCT &data);

} // namespace quillora::host
