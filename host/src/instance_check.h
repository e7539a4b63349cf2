// The single-instance decision made before any window exists.
#pragma once

#include <windows.h>

#include <string>

namespace quillora::host {

enum class InstanceCheck {
    Primary,      // this process runs the application and owns the lock
    HandedOver,   // a running instance was found and brought forward
    Unresponsive, // another instance holds the lock but cannot be reached, or the lock failed
};

// Delivers this process's link to the running instance's window; runs on a thread of its own.
// True when the running instance took the link. A refused link still counts as handed over: the
// running window is brought forward and no warning is shown; only a hand-over thread that cannot
// start or does not end within kHandOverTimeoutMs makes the instance unresponsive.
using LinkHandOverFunction = bool (*)(HWND window);

inline constexpr DWORD kHandOverTimeoutMs = 1500;
inline constexpr ULONGLONG kInstanceWaitMs = 15000;
inline constexpr DWORD kInstanceWaitStepMs = 100;
inline constexpr UINT kRunningWindowPingMs = 250;

// The search record of the window enumeration. A running instance must run the same executable
// file (full path), so a program that merely borrows our name and window class never gets a link.
struct RunningWindowSearch {
    std::wstring executablePath;
    HWND found = nullptr;
};

InstanceCheck EnsureSingleInstance(bool hasLink, LinkHandOverFunction handOver);

// EnumWindows callback; `search` is a RunningWindowSearch*. Returns whether to continue.
BOOL CALLBACK FindRunningWindowProc(HWND window, LPARAM search);

// The warning shown for InstanceCheck::Unresponsive.
void ShowUnresponsiveWarning();

} // namespace quillora::host
