// A scripted stand-in for the Win32 call table: windows of other processes, the instance lock
// on a fake clock, the link hand-over, the program's path, the registry, the idle counters, the
// posted messages, the DPI calls and the host's log.
#pragma once

#include "win32_api.h"

#include <optional>
#include <string>
#include <vector>

namespace quillora::host::testing {

class FakeWin32 {
public:
    struct Window {
        HWND handle;
        std::wstring className;
        DWORD processId;
        DWORD threadId;
        std::wstring imagePath;
        bool hung = false;
        UINT showCmd = SW_SHOWNORMAL;
    };
    enum class HandOverThread { RunsToEnd, NeverEnds, CannotStart };
    struct RegistryWrite {
        std::wstring key;
        std::wstring name; // empty: the default value
        DWORD type;
        std::vector<BYTE> data;
    };
    struct Posted {
        HWND window;
        UINT message;
        WPARAM wparam;
        LPARAM lparam;
    };
    struct DwmCall {
        HWND window;
        DWORD attribute;
        BOOL value;
    };
    struct Sent {
        HWND window;
        UINT message;
        UINT flags;
        UINT timeout;
    };
    struct WindowPos {
        HWND window;
        HWND insertAfter;
        RECT rect; // left, top, right, bottom
        UINT flags;
    };

    static inline const HANDLE kMutex = reinterpret_cast<HANDLE>(0x7200);
    static inline const HANDLE kThread = reinterpret_cast<HANDLE>(0x7100);
    static inline const HANDLE kErrorOutput = reinterpret_cast<HANDLE>(0x7300);

    FakeWin32(); // installs itself as the table in use
    FakeWin32(const FakeWin32 &) = delete;
    FakeWin32 &operator=(const FakeWin32 &) = delete;

    // Instance lock and the running windows.
    bool mutexCreationFails = false;
    bool mutexAlreadyExists = false;
    std::optional<ULONGLONG> lockReleasedAt; // the lock is acquired by the first wait ending at or after it
    DWORD releasedWaitResult = WAIT_OBJECT_0;
    ULONGLONG tick64 = 5'000'000;
    std::vector<Window> windows;
    std::wstring ownPath = L"C:\\Apps\\Quillora\\quillora.exe";
    DWORD ownProcessId = 100;
    DWORD ownThreadId = 7;
    HandOverThread handOverThread = HandOverThread::RunsToEnd;
    bool attachSucceeds = true;

    // The program's own path (GetModuleFileNameW); none: it cannot be read.
    std::optional<std::wstring> modulePath = L"C:\\Apps\\Quillora\\quillora.exe";

    // Registry.
    std::optional<std::wstring> failingKey;       // creating this key fails
    std::optional<std::wstring> failingValueName; // writing this value fails ("" = default)
    std::optional<DWORD> appsUseLightTheme;

    // DPI.
    UINT monitorDpi = 96;

    // Idle time.
    bool lastInputFails = false;
    DWORD lastInputTick = 0;
    DWORD tick32 = 0;

    // What happened.
    std::vector<std::string> events; // "CreateThread", "ShowWindow 9", "AttachThreadInput 1", ...
    std::vector<HANDLE> closedHandles;
    std::vector<DWORD> mutexWaitTimeouts;
    std::vector<DWORD> threadWaitTimeouts;
    // SendMessageTimeoutW: a window answers only WM_NULL (wparam and lparam 0) and the link
    // hand-over (WM_COPYDATA, taken as the running instance's own check takes it), and only sent with
    // SMTO_ABORTIFHUNG | SMTO_BLOCK and a place for the result; anything else is not answered.
    std::vector<Sent> sent;
    std::vector<std::string> handedOverLinks; // links the running instance took
    std::wstring createdMutexName;
    BOOL createdMutexOwned = FALSE;
    std::vector<std::wstring> createdKeys;
    std::vector<RegistryWrite> registryWrites;
    int openKeys = 0;
    std::vector<DwmCall> dwmCalls;
    std::vector<POINT> dpiQueries;
    std::vector<WindowPos> windowPositions;
    std::vector<HWND> nonClientDpiScaling;
    std::string log;         // written to standard error
    std::wstring debugOutput; // written to the debugger
    std::vector<Posted> posted;
    std::vector<int> quitCodes;
    std::wstring messageBoxText;
    std::wstring messageBoxCaption;
    UINT messageBoxFlags = 0;
    HWND messageBoxOwner = reinterpret_cast<HWND>(-1);

    Win32Api api;

private:
    const Window *findWindow(HWND handle) const;
    const Window *findProcess(DWORD processId) const;
    void build();

    DWORD m_threadExitCode = 0;
    std::vector<std::pair<HKEY, std::wstring>> m_keys;
    ScopedWin32Api m_scope{api};
};

} // namespace quillora::host::testing
