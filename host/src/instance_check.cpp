#include "instance_check.h"

#include "host_constants.h"
#include "host_log.h"
#include "win32_api.h"

namespace quillora::host {

namespace {

bool equalsIgnoringCase(const wchar_t *a, const std::wstring &b)
{
    return ::CompareStringOrdinal(a, -1, b.c_str(), static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

// This executable's full path as the system reports process images; empty when unreadable.
std::wstring ownExecutablePath()
{
    wchar_t path[MAX_PATH];
    DWORD size = MAX_PATH;
    if (!Win32().QueryFullProcessImageNameW(::GetCurrentProcess(), 0, path, &size) || size == 0 ||
        size >= MAX_PATH) {
        return {};
    }
    return std::wstring(path, size);
}

struct HandOverContext {
    LinkHandOverFunction handOver;
    HWND window;
};

DWORD WINAPI handOverThread(LPVOID parameter)
{
    auto *context = static_cast<HandOverContext *>(parameter);
    return context->handOver(context->window) ? 1 : 0;
}

enum class HandOver {
    Delivered, // the running instance took the link
    Refused,   // the hand-over ended without the running instance taking the link
    Failed,    // no thread, or the thread did not end in time
};

// Runs the hand-over on a short-lived thread and waits a bounded time for it.
HandOver handOverLink(HWND window, LinkHandOverFunction handOver)
{
    Win32Api &api = Win32();
    auto *context = new HandOverContext{handOver, window};
    HANDLE thread = api.CreateThread(nullptr, 0, handOverThread, context, 0, nullptr);
    if (!thread) {
        delete context;
        return HandOver::Failed;
    }
    if (api.WaitForSingleObject(thread, kHandOverTimeoutMs) != WAIT_OBJECT_0) {
        // The thread keeps running until the process ends, and keeps using its context.
        api.CloseHandle(thread);
        return HandOver::Failed;
    }
    DWORD exitCode = 0;
    const bool delivered = api.GetExitCodeThread(thread, &exitCode) && exitCode == 1;
    api.CloseHandle(thread);
    delete context;
    return delivered ? HandOver::Delivered : HandOver::Refused;
}

void bringForward(HWND window)
{
    Win32Api &api = Win32();
    WINDOWPLACEMENT placement{};
    placement.length = sizeof placement;
    if (api.GetWindowPlacement(window, &placement) &&
        (placement.showCmd == SW_SHOWMINIMIZED || placement.showCmd == SW_MINIMIZE ||
         placement.showCmd == SW_SHOWMINNOACTIVE)) {
        api.ShowWindow(window, SW_RESTORE);
    }
    const DWORD windowThread = api.GetWindowThreadProcessId(window, nullptr);
    const DWORD ownThread = api.GetCurrentThreadId();
    if (windowThread != ownThread && api.AttachThreadInput(ownThread, windowThread, TRUE)) {
        api.BringWindowToTop(window);
        api.SetForegroundWindow(window);
        api.AttachThreadInput(ownThread, windowThread, FALSE);
    } else {
        api.BringWindowToTop(window);
        api.SetForegroundWindow(window);
    }
}

} // namespace

BOOL CALLBACK FindRunningWindowProc(HWND window, LPARAM parameter)
{
    auto *search = reinterpret_cast<RunningWindowSearch *>(parameter);
    Win32Api &api = Win32();

    wchar_t className[64] = {};
    if (api.GetClassNameW(window, className, 64) <= 0 ||
        !equalsIgnoringCase(className, kMainWindowClassName)) {
        return TRUE;
    }
    DWORD processId = 0;
    api.GetWindowThreadProcessId(window, &processId);
    if (processId == api.GetCurrentProcessId())
        return TRUE;

    HANDLE process = api.OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId);
    if (!process)
        return TRUE;
    wchar_t path[MAX_PATH] = {};
    DWORD size = MAX_PATH;
    const BOOL read = api.QueryFullProcessImageNameW(process, 0, path, &size);
    api.CloseHandle(process);
    if (!read || !equalsIgnoringCase(path, search->executablePath))
        return TRUE;

    DWORD_PTR result = 0;
    if (!api.SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG | SMTO_BLOCK,
                                 kRunningWindowPingMs, &result)) {
        return TRUE;
    }
    search->found = window;
    return FALSE;
}

InstanceCheck EnsureSingleInstance(bool hasLink, LinkHandOverFunction handOver)
{
    Win32Api &api = Win32();
    HANDLE mutex = api.CreateMutexW(nullptr, TRUE, kInstanceMutexName);
    if (!mutex)
        return InstanceCheck::Unresponsive;
    if (api.GetLastError() != ERROR_ALREADY_EXISTS)
        return InstanceCheck::Primary; // owned for the rest of the process's life

    RunningWindowSearch search;
    search.executablePath = ownExecutablePath();
    const ULONGLONG deadline = api.GetTickCount64() + kInstanceWaitMs;
    for (;;) {
        search.found = nullptr;
        if (!search.executablePath.empty())
            api.EnumWindows(FindRunningWindowProc, reinterpret_cast<LPARAM>(&search));
        if (search.found) {
            if (hasLink) {
                // The link itself is never logged: it may carry an invite token.
                const HandOver result = handOverLink(search.found, handOver);
                if (result == HandOver::Failed) {
                    LogHostEvent("the link hand-over thread could not start or did not end in time");
                    api.CloseHandle(mutex);
                    return InstanceCheck::Unresponsive;
                }
                // An instance that refused a malformed link is healthy and still the one the user
                // wants to see: it is brought forward, without the warning.
                if (result == HandOver::Refused)
                    LogHostEvent("the running instance refused the link; bringing its window forward");
            }
            bringForward(search.found);
            api.CloseHandle(mutex);
            return InstanceCheck::HandedOver;
        }
        const DWORD wait = api.WaitForSingleObject(mutex, kInstanceWaitStepMs);
        if (wait == WAIT_OBJECT_0 || wait == WAIT_ABANDONED)
            return InstanceCheck::Primary; // the running instance ended; the lock is ours now
        if (api.GetTickCount64() >= deadline) {
            api.CloseHandle(mutex);
            return InstanceCheck::Unresponsive;
        }
    }
}

void ShowUnresponsiveWarning()
{
    Win32().MessageBoxW(nullptr,
                        L"Quillora уже запущен, но его окно не отвечает.\n\n"
                        L"Закройте его в диспетчере задач и запустите снова.",
                        L"Quillora", MB_OK | MB_ICONWARNING | MB_TOPMOST | MB_SETFOREGROUND);
}

} // namespace quillora::host
