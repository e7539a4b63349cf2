/*
 * Implements the table of system calls the host goes through with lambdas that read scripted state
 * from a FakeWin32 and record what was asked. Tests set fields such as windows, modulePath or
 * failingKey, run host code, then inspect the recorded lists and the shared events log, which
 * keeps the order between different calls. Several handlers also refuse arguments the host is not
 * expected to pass, so a wrong flag or size shows up as a failed call. Time is simulated: waiting
 * on the mutex moves tick64 instead of sleeping.
 */
#include "fake_win32.h"

#include "app_links_plugin.h"

#include <algorithm>
#include <cstring>

namespace quillora::host::testing {

namespace {

// Each character is cut to one byte, which is right for the ASCII key, value and message names
// logged here but would garble other text.
std::string narrow(const std::wstring &text)
{
    return std::string(text.begin(), text.end());
}

} // namespace

FakeWin32::FakeWin32()
{
    build();
}

// The pointer leads into the windows vector and is good only until that vector changes. Null
// stands for a handle that no scripted window has.
const FakeWin32::Window *FakeWin32::findWindow(HWND handle) const
{
    for (const Window &window : windows) {
        if (window.handle == handle)
            return &window;
    }
    return nullptr;
}

// A process exists here only through its windows. If several share an id, the first one supplies
// the image path.
const FakeWin32::Window *FakeWin32::findProcess(DWORD processId) const
{
    for (const Window &window : windows) {
        if (window.processId == processId)
            return &window;
    }
    return nullptr;
}

// The lambdas capture this, so the table is usable only while this object lives at the same
// address. Fields are read at call time, which lets a test change them after construction.
void FakeWin32::build()
{
    api.CreateMutexW = [this](LPSECURITY_ATTRIBUTES, BOOL owned, LPCWSTR name) -> HANDLE {
        createdMutexName = name ? name : L"";
        createdMutexOwned = owned;
        return mutexCreationFails ? nullptr : kMutex;
    };
    // Derived from the mutex flag alone, whichever call came before. As in Windows, CreateMutexW
    // can return a valid handle and still report ERROR_ALREADY_EXISTS.
    api.GetLastError = [this]() -> DWORD { return mutexAlreadyExists ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS; };
    api.CloseHandle = [this](HANDLE handle) -> BOOL {
        closedHandles.push_back(handle);
        return TRUE;
    };
    api.WaitForSingleObject = [this](HANDLE handle, DWORD timeout) -> DWORD {
        // A wait on the thread does not move the clock; its outcome follows from the scripted
        // thread behaviour. Any other handle is treated as the mutex.
        if (handle == kThread) {
            threadWaitTimeouts.push_back(timeout);
            return handOverThread == HandOverThread::RunsToEnd ? WAIT_OBJECT_0 : WAIT_TIMEOUT;
        }
        mutexWaitTimeouts.push_back(timeout);
        // The whole timeout passes before the release is checked. With tick64 at 1000, a timeout
        // of 200 and a release at 1100, the clock goes to 1200 and the wait succeeds; with a
        // release at 1300 it times out and a second wait is needed.
        tick64 += timeout;
        if (lockReleasedAt && tick64 >= *lockReleasedAt)
            return releasedWaitResult;
        return WAIT_TIMEOUT;
    };
    api.GetTickCount64 = [this]() { return tick64; };
    api.EnumWindows = [this](WNDENUMPROC procedure, LPARAM parameter) -> BOOL {
        events.push_back("EnumWindows");
        // Iterates over a copy, so a callback that alters windows cannot invalidate the loop.
        for (const Window &window : std::vector<Window>(windows)) {
            if (!procedure(window.handle, parameter))
                break;
        }
        return TRUE;
    };
    api.GetClassNameW = [this](HWND handle, LPWSTR buffer, int count) -> int {
        const Window *window = findWindow(handle);
        if (!window || count <= 0)
            return 0;
        // Leaves room for the zero: with count 4, "Quillora" becomes "Qui" and 3 is returned.
        const std::wstring name = window->className.substr(0, static_cast<std::size_t>(count - 1));
        std::copy(name.begin(), name.end(), buffer);
        buffer[name.size()] = L'\0';
        return static_cast<int>(name.size());
    };
    api.GetWindowThreadProcessId = [this](HWND handle, LPDWORD processId) -> DWORD {
        const Window *window = findWindow(handle);
        if (processId)
            *processId = window ? window->processId : 0;
        return window ? window->threadId : 0;
    };
    api.GetCurrentProcessId = [this]() { return ownProcessId; };
    api.GetCurrentThreadId = [this]() { return ownThreadId; };
    api.OpenProcess = [this](DWORD access, BOOL, DWORD processId) -> HANDLE {
        // Asking for more than the limited query right fails, so host code that requests broader
        // access is noticed.
        if (access != PROCESS_QUERY_LIMITED_INFORMATION || !findProcess(processId))
            return nullptr;
        // The process id is packed into the handle, so 12 becomes 0x800C, and
        // QueryFullProcessImageNameW subtracts 0x8000 to find the process again.
        return reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(0x8000 + processId));
    };
    api.QueryFullProcessImageNameW = [this](HANDLE process, DWORD, LPWSTR buffer, PDWORD size) -> BOOL {
        std::wstring path;
        // The real GetCurrentProcess returns a constant pseudo handle, so it can be compared here
        // without touching any process.
        if (process == ::GetCurrentProcess()) {
            path = ownPath;
        } else {
            const Window *window = findProcess(static_cast<DWORD>(reinterpret_cast<ULONG_PTR>(process) - 0x8000));
            if (!window)
                return FALSE;
            path = window->imagePath;
        }
        // On entry *size is the buffer's capacity including the zero; on success it becomes the
        // length without it. A path of 10 characters therefore needs at least 11 and reports 10.
        if (path.empty() || path.size() + 1 > *size)
            return FALSE;
        std::copy(path.begin(), path.end(), buffer);
        buffer[path.size()] = L'\0';
        *size = static_cast<DWORD>(path.size());
        return TRUE;
    };
    api.SendMessageTimeoutW = [this](HWND handle, UINT message, WPARAM wparam, LPARAM lparam, UINT flags,
                                     UINT timeout, PDWORD_PTR result) -> LRESULT {
        // Recorded before any check, so attempts that fail can be inspected too.
        sent.push_back({handle, message, flags, timeout});
        const Window *window = findWindow(handle);
        // Returning 0 is how the real call reports a timeout or failure. The flags must be exactly
        // these two, which keeps a hung receiver from holding up the sender.
        if (!window || window->hung || flags != (SMTO_ABORTIFHUNG | SMTO_BLOCK) || !result)
            return 0;
        // An empty message answered with success, which lets a sender probe whether the window
        // responds.
        if (message == WM_NULL && wparam == 0 && lparam == 0) {
            *result = 0;
            return 1;
        }
        if (message == WM_COPYDATA && lparam) {
            const auto *data = reinterpret_cast<const COPYDATASTRUCT *>(lparam);
            // The receiving side uses the host's own reader, so sender and receiver are tested
            // against the same rules. The return value says that the message was delivered, and
            // *result says whether the link was taken: a refused link gives 1 with FALSE. The link
            // is copied because the sender's memory is lent only for the call.
            const std::optional<std::string> link = ReadHandedOverLink(*data);
            if (link)
                handedOverLinks.push_back(*link);
            *result = link ? TRUE : FALSE;
            return 1;
        }
        return 0;
    };
    api.CreateThread = [this](LPSECURITY_ATTRIBUTES, SIZE_T, LPTHREAD_START_ROUTINE start, LPVOID parameter, DWORD,
                              LPDWORD) -> HANDLE {
        events.push_back("CreateThread");
        if (handOverThread == HandOverThread::CannotStart)
            return nullptr;
        // The start routine runs on the caller's thread and has finished before CreateThread
        // returns, which keeps tests free of races. In the remaining state a handle is returned
        // but the routine is not run, and waiting on it times out.
        if (handOverThread == HandOverThread::RunsToEnd)
            m_threadExitCode = start(parameter);
        return kThread;
    };
    api.GetExitCodeThread = [this](HANDLE, LPDWORD code) -> BOOL {
        *code = m_threadExitCode;
        return TRUE;
    };
    api.GetWindowPlacement = [this](HWND handle, WINDOWPLACEMENT *placement) -> BOOL {
        const Window *window = findWindow(handle);
        // Windows requires the caller to set length first, so a forgotten one fails here too. Of
        // the placement, showCmd is the one field filled in.
        if (!window || placement->length != sizeof(WINDOWPLACEMENT))
            return FALSE;
        placement->showCmd = window->showCmd;
        return TRUE;
    };
    api.ShowWindow = [this](HWND, int command) -> BOOL {
        events.push_back("ShowWindow " + std::to_string(command));
        return TRUE;
    };
    api.AttachThreadInput = [this](DWORD, DWORD, BOOL attach) -> BOOL {
        // Logged even when attachSucceeds is false, so a test can tell a failed attach from one
        // that was not tried, and can check that a detach follows.
        events.push_back(std::string("AttachThreadInput ") + (attach ? "1" : "0"));
        return attachSucceeds;
    };
    api.BringWindowToTop = [this](HWND) -> BOOL {
        events.push_back("BringWindowToTop");
        return TRUE;
    };
    api.SetForegroundWindow = [this](HWND) -> BOOL {
        events.push_back("SetForegroundWindow");
        return TRUE;
    };
    api.MessageBoxW = [this](HWND owner, LPCWSTR text, LPCWSTR caption, UINT flags) -> int {
        events.push_back("MessageBox");
        messageBoxOwner = owner;
        messageBoxText = text;
        messageBoxCaption = caption;
        messageBoxFlags = flags;
        return IDOK;
    };

    // As Windows does: a path that does not fit is cut to the buffer's size, without a terminating zero.
    api.GetModuleFileNameW = [this](HMODULE module, LPWSTR buffer, DWORD size) -> DWORD {
        // A module handle other than null is not supported, and an unset modulePath plays the part
        // of an unreadable path.
        if (module || !modulePath)
            return 0;
        // A full buffer is the sign of truncation: a path of 300 characters with size 260 returns
        // 260, equal to size, while one of 259 returns 259 and is terminated.
        const std::size_t count = std::min<std::size_t>(modulePath->size(), size);
        std::copy(modulePath->begin(), modulePath->begin() + static_cast<std::ptrdiff_t>(count), buffer);
        if (count < size)
            buffer[count] = L'\0';
        return static_cast<DWORD>(count);
    };
    api.RegCreateKeyExW = [this](HKEY root, LPCWSTR subKey, DWORD, LPWSTR, DWORD options, REGSAM access,
                                 LPSECURITY_ATTRIBUTES, PHKEY key, LPDWORD) -> LSTATUS {
        const std::wstring path = subKey;
        // The attempt is listed before it can be refused, so createdKeys includes keys that
        // failed; openKeys counts just the successful ones.
        createdKeys.push_back(path);
        if (root != HKEY_CURRENT_USER || options != REG_OPTION_NON_VOLATILE || access != KEY_WRITE)
            return ERROR_INVALID_PARAMETER;
        if (failingKey && *failingKey == path)
            return ERROR_ACCESS_DENIED;
        *key = reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x9000 + m_keys.size()));
        // Entries stay after the key is closed, so each handle number (0x9000, 0x9001 and so on)
        // is used once and still leads to its path.
        m_keys.emplace_back(*key, path);
        ++openKeys;
        return ERROR_SUCCESS;
    };
    api.RegSetValueExW = [this](HKEY key, LPCWSTR name, DWORD, DWORD type, const BYTE *data, DWORD size) -> LSTATUS {
        std::wstring path;
        for (const auto &[handle, keyPath] : m_keys) {
            if (handle == key)
                path = keyPath;
        }
        const std::wstring valueName = name ? name : L"";
        // Stored before the scripted failure is applied, with the bytes copied because the
        // caller's buffer may not outlast the call. A null name means the key's default value and
        // is kept as an empty string.
        registryWrites.push_back({path, valueName, type, std::vector<BYTE>(data, data + size)});
        return failingValueName && *failingValueName == valueName ? ERROR_ACCESS_DENIED : ERROR_SUCCESS;
    };
    api.RegCloseKey = [this](HKEY) -> LSTATUS {
        // Balances the count from RegCreateKeyExW; zero at the end means as many closes as
        // successful creations.
        --openKeys;
        return ERROR_SUCCESS;
    };
    api.RegGetValueW = [this](HKEY root, LPCWSTR subKey, LPCWSTR value, DWORD flags, LPDWORD, PVOID data,
                              LPDWORD size) -> LSTATUS {
        events.push_back("RegGetValue " + narrow(subKey) + " " + narrow(value) + " " + std::to_string(flags));
        // An unset appsUseLightTheme stands for a missing value. The event above is logged either
        // way.
        if (root != HKEY_CURRENT_USER || !appsUseLightTheme || *size < sizeof(DWORD))
            return ERROR_FILE_NOT_FOUND;
        std::memcpy(data, &*appsUseLightTheme, sizeof(DWORD));
        *size = sizeof(DWORD);
        return ERROR_SUCCESS;
    };

    api.GetLastInputInfo = [this](PLASTINPUTINFO info) -> BOOL {
        // cbSize must be filled in by the caller, as Windows demands.
        if (lastInputFails || info->cbSize != sizeof(LASTINPUTINFO))
            return FALSE;
        info->dwTime = lastInputTick;
        return TRUE;
    };
    // A separate counter from tick64, so waiting on the mutex does not age the last input.
    api.GetTickCount = [this]() { return tick32; };
    api.PostMessageW = [this](HWND window, UINT message, WPARAM wparam, LPARAM lparam) -> BOOL {
        // Kept in the list and not delivered: no window procedure runs as a result.
        posted.push_back({window, message, wparam, lparam});
        return TRUE;
    };
    api.PostQuitMessage = [this](int code) { quitCodes.push_back(code); };
    // Passed on to the system: a registration has no effect worth faking, and a real number
    // lets tests tell one name's message from another's.
    api.RegisterWindowMessageW = [this](LPCWSTR name) -> UINT {
        events.push_back("RegisterWindowMessage " + narrow(name));
        return ::RegisterWindowMessageW(name);
    };
    api.MonitorDpiAt = [this](POINT point) -> UINT {
        // One dpi serves all points; the queried point is kept so a test can check which monitor
        // was meant.
        dpiQueries.push_back(point);
        return monitorDpi;
    };
    api.SetWindowPos = [this](HWND window, HWND insertAfter, int x, int y, int width, int height, UINT flags) -> BOOL {
        // Stored as edges, not sizes: x 10 with width 100 gives right 110. Flags are recorded
        // without being applied, so the rectangle holds the raw arguments even if they tell
        // Windows to ignore position or size.
        windowPositions.push_back({window, insertAfter, RECT{x, y, x + width, y + height}, flags});
        return TRUE;
    };
    api.EnableNonClientDpiScaling = [this](HWND window) -> BOOL {
        nonClientDpiScaling.push_back(window);
        return TRUE;
    };
    api.DwmSetWindowAttribute = [this](HWND window, DWORD attribute, LPCVOID value, DWORD size) -> HRESULT {
        // The size is checked before the value is read as a BOOL; the attribute number is recorded
        // without a check.
        if (size != sizeof(BOOL))
            return E_INVALIDARG;
        dwmCalls.push_back({window, attribute, *static_cast<const BOOL *>(value)});
        return S_OK;
    };
    api.WTSRegisterSessionNotification = [this](HWND, DWORD) -> BOOL {
        events.push_back("WTSRegisterSessionNotification");
        return TRUE;
    };
    api.WTSUnRegisterSessionNotification = [this](HWND) -> BOOL {
        events.push_back("WTSUnRegisterSessionNotification");
        return TRUE;
    };

    api.GetStdHandle = [](DWORD which) -> HANDLE { return which == STD_ERROR_HANDLE ? kErrorOutput : nullptr; };
    api.WriteFile = [this](HANDLE file, LPCVOID data, DWORD size, LPDWORD written, LPOVERLAPPED) -> BOOL {
        if (file != kErrorOutput)
            return FALSE;
        // The data carries no terminating zero, so exactly size bytes are appended. Successive
        // writes join into one log, which is why expected log texts contain their own line ends.
        log.append(static_cast<const char *>(data), size);
        if (written)
            *written = size;
        return TRUE;
    };
    api.OutputDebugStringW = [this](LPCWSTR text) { debugOutput += text; };
}

} // namespace quillora::host::testing
