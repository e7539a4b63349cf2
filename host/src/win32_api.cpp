/*
 * Builds the table of system calls and decides which table the host uses. Win32() returns the
 * replacement while a ScopedWin32Api is alive and the system's table otherwise. The choice is one
 * process-wide pointer without a lock, so it should be switched only while no other thread is
 * calling Win32().
 */
#include "win32_api.h"

#include "dpi.h"

#include <dwmapi.h>
#include <wtsapi32.h>

namespace quillora::host {

namespace {

Win32Api &systemTable()
{
    // Built on the first use and kept until the program ends.
    static Win32Api table = RealWin32Api();
    return table;
}

// Null stands for the system's table; a replacement is pointed to, not owned.
Win32Api *g_current = nullptr;

} // namespace

Win32Api RealWin32Api()
{
    Win32Api api;
    api.CreateMutexW = ::CreateMutexW;
    api.GetLastError = ::GetLastError;
    api.CloseHandle = ::CloseHandle;
    api.WaitForSingleObject = ::WaitForSingleObject;
    api.GetTickCount64 = ::GetTickCount64;
    api.EnumWindows = ::EnumWindows;
    api.GetClassNameW = ::GetClassNameW;
    api.GetWindowThreadProcessId = ::GetWindowThreadProcessId;
    api.GetCurrentProcessId = ::GetCurrentProcessId;
    api.GetCurrentThreadId = ::GetCurrentThreadId;
    api.OpenProcess = ::OpenProcess;
    api.QueryFullProcessImageNameW = ::QueryFullProcessImageNameW;
    api.SendMessageTimeoutW = ::SendMessageTimeoutW;
    api.CreateThread = ::CreateThread;
    api.GetExitCodeThread = ::GetExitCodeThread;
    api.GetWindowPlacement = ::GetWindowPlacement;
    api.ShowWindow = ::ShowWindow;
    api.AttachThreadInput = ::AttachThreadInput;
    api.BringWindowToTop = ::BringWindowToTop;
    api.SetForegroundWindow = ::SetForegroundWindow;
    api.MessageBoxW = ::MessageBoxW;
    api.GetModuleFileNameW = ::GetModuleFileNameW;
    api.RegCreateKeyExW = ::RegCreateKeyExW;
    api.RegSetValueExW = ::RegSetValueExW;
    api.RegCloseKey = ::RegCloseKey;
    api.RegGetValueW = ::RegGetValueW;
    api.GetLastInputInfo = ::GetLastInputInfo;
    api.GetTickCount = ::GetTickCount;
    api.PostMessageW = ::PostMessageW;
    api.PostQuitMessage = ::PostQuitMessage;
    api.RegisterWindowMessageW = ::RegisterWindowMessageW;
    // This entry and EnableNonClientDpiScaling are the host's own functions; the others are the
    // system's.
    api.MonitorDpiAt = QueryMonitorDpiAt;
    api.SetWindowPos = ::SetWindowPos;
    api.EnableNonClientDpiScaling = EnableNonClientDpiScalingIfExported;
    api.DwmSetWindowAttribute = ::DwmSetWindowAttribute;
    api.WTSRegisterSessionNotification = ::WTSRegisterSessionNotification;
    api.WTSUnRegisterSessionNotification = ::WTSUnRegisterSessionNotification;
    api.GetStdHandle = ::GetStdHandle;
    api.WriteFile = ::WriteFile;
    api.OutputDebugStringW = ::OutputDebugStringW;
    return api;
}

Win32Api &Win32()
{
    // Chosen anew on each call, so code that keeps the reference does not notice a later switch.
    return g_current ? *g_current : systemTable();
}

// Only the address is kept, so the replacement must outlive this object.
ScopedWin32Api::ScopedWin32Api(Win32Api &replacement) : m_previous(g_current)
{
    g_current = &replacement;
}

ScopedWin32Api::~ScopedWin32Api()
{
    // Lets scopes nest if they end in reverse order: with A, then B inside it, ending B brings A
    // back, and ending A brings back the null that selects the system's table.
    g_current = m_previous;
}

} // namespace quillora::host
