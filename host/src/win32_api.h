// The Win32 calls behind the host's decisions, gathered in one table so that tests can replace
// them: the single-instance check and the link hand-over, the program's own path, the URL
// protocol, the idle time, the window's DPI and title-bar theme, the updater's messages, the
// session notifications and the host's log go through Win32() instead of calling the system
// directly. Window creation and the message loop call the system directly.
#pragma once

#include <windows.h>

#include <functional>

namespace quillora::host {

struct Win32Api {
    // Single instance.
    std::function<HANDLE(LPSECURITY_ATTRIBUTES, BOOL, LPCWSTR)> CreateMutexW;
    std::function<DWORD()> GetLastError;
    std::function<BOOL(HANDLE)> CloseHandle;
    std::function<DWORD(HANDLE, DWORD)> WaitForSingleObject;
    std::function<ULONGLONG()> GetTickCount64;
    std::function<BOOL(WNDENUMPROC, LPARAM)> EnumWindows;
    std::function<int(HWND, LPWSTR, int)> GetClassNameW;
    std::function<DWORD(HWND, LPDWORD)> GetWindowThreadProcessId;
    std::function<DWORD()> GetCurrentProcessId;
    std::function<DWORD()> GetCurrentThreadId;
    std::function<HANDLE(DWORD, BOOL, DWORD)> OpenProcess;
    // The process handle may be GetCurrentProcess()'s pseudo handle.
    std::function<BOOL(HANDLE, DWORD, LPWSTR, PDWORD)> QueryFullProcessImageNameW;
    std::function<LRESULT(HWND, UINT, WPARAM, LPARAM, UINT, UINT, PDWORD_PTR)> SendMessageTimeoutW;
    std::function<HANDLE(LPSECURITY_ATTRIBUTES, SIZE_T, LPTHREAD_START_ROUTINE, LPVOID, DWORD, LPDWORD)>
        CreateThread;
    std::function<BOOL(HANDLE, LPDWORD)> GetExitCodeThread;
    std::function<BOOL(HWND, WINDOWPLACEMENT *)> GetWindowPlacement;
    std::function<BOOL(HWND, int)> ShowWindow;
    std::function<BOOL(DWORD, DWORD, BOOL)> AttachThreadInput;
    std::function<BOOL(HWND)> BringWindowToTop;
    std::function<BOOL(HWND)> SetForegroundWindow;
    std::function<int(HWND, LPCWSTR, LPCWSTR, UINT)> MessageBoxW;

    // The program's own path.
    std::function<DWORD(HMODULE, LPWSTR, DWORD)> GetModuleFileNameW;

    // Registry.
    std::function<LSTATUS(HKEY, LPCWSTR, DWORD, LPWSTR, DWORD, REGSAM, LPSECURITY_ATTRIBUTES, PHKEY,
                          LPDWORD)>
        RegCreateKeyExW;
    std::function<LSTATUS(HKEY, LPCWSTR, DWORD, DWORD, const BYTE *, DWORD)> RegSetValueExW;
    std::function<LSTATUS(HKEY)> RegCloseKey;
    std::function<LSTATUS(HKEY, LPCWSTR, LPCWSTR, DWORD, LPDWORD, PVOID, LPDWORD)> RegGetValueW;

    // Idle time and messages.
    std::function<BOOL(PLASTINPUTINFO)> GetLastInputInfo;
    std::function<DWORD()> GetTickCount;
    std::function<BOOL(HWND, UINT, WPARAM, LPARAM)> PostMessageW;
    std::function<void(int)> PostQuitMessage;
    std::function<UINT(LPCWSTR)> RegisterWindowMessageW;

    // DPI of the main window.
    // The effective DPI of the monitor nearest to a point, 96 when the system cannot tell.
    std::function<UINT(POINT)> MonitorDpiAt;
    std::function<BOOL(HWND, HWND, int, int, int, int, UINT)> SetWindowPos;
    // FALSE, without effect, on systems whose user32 does not export it.
    std::function<BOOL(HWND)> EnableNonClientDpiScaling;

    // Window appearance and session notifications.
    std::function<HRESULT(HWND, DWORD, LPCVOID, DWORD)> DwmSetWindowAttribute;
    std::function<BOOL(HWND, DWORD)> WTSRegisterSessionNotification;
    std::function<BOOL(HWND)> WTSUnRegisterSessionNotification;

    // The host's log.
    std::function<HANDLE(DWORD)> GetStdHandle;
    std::function<BOOL(HANDLE, LPCVOID, DWORD, LPDWORD, LPOVERLAPPED)> WriteFile;
    std::function<void(LPCWSTR)> OutputDebugStringW;
};

// The table in use (the system's own functions unless a test replaced them).
Win32Api &Win32();

// The system's own functions.
Win32Api RealWin32Api();

// Replaces the table for its lifetime (tests).
class ScopedWin32Api {
public:
    explicit ScopedWin32Api(Win32Api &replacement);
    ~ScopedWin32Api();
    ScopedWin32Api(const ScopedWin32Api &) = delete;
    ScopedWin32Api &operator=(const ScopedWin32Api &) = delete;

private:
    Win32Api *m_previous;
};

} // namespace quillora::host
