/*
 * Reaches the fake application through functions app.dll exports, looked up by name at each use,
 * so the helpers do nothing or answer empty while that module is not loaded. The pump runs the
 * calling thread's message queue. The exit code of a WM_QUIT it meets goes into g_quit and stays
 * there, across pumps, until ResetQuitSeen clears it.
 */
#include "window_test_support.h"

#include <sstream>

namespace quillora::host::testing {

namespace {

using CallFn = int (*)(const char *, const std::uint8_t *, std::size_t);
using LogFn = std::size_t (*)(char *, std::size_t);
using ClearFn = void (*)();

std::optional<int> g_quit;

// GetModuleHandleW takes no reference on the module, so the pointer is fetched anew each time and
// not kept past a possible unload.
template <typename Function>
Function control(const char *name)
{
    HMODULE module = ::GetModuleHandleW(L"app.dll");
    return module ? reinterpret_cast<Function>(reinterpret_cast<void *>(::GetProcAddress(module, name))) : nullptr;
}

} // namespace

bool FakeApp::loaded()
{
    return control<LogFn>("fake_app_log") != nullptr;
}

void FakeApp::call(const std::string &channel, const codec::MethodCall &call)
{
    const codec::Bytes message = codec::encodeMethodCall(call);
    if (const auto send = control<CallFn>("fake_app_call"))
        send(channel.c_str(), message.data(), message.size());
}

std::string FakeApp::log()
{
    const auto read = control<LogFn>("fake_app_log");
    if (!read)
        return {};
    // The extra character is room for the terminator, which the resize below cuts off again: a log
    // of 5 characters gets a buffer of 6.
    std::string text(read(nullptr, 0) + 1, '\0');
    read(text.data(), text.size());
    text.resize(text.size() - 1);
    return text;
}

std::vector<std::string> FakeApp::logLines(const std::string &prefix)
{
    std::vector<std::string> lines;
    std::istringstream stream(log());
    std::string line;
    while (std::getline(stream, line)) {
        // With position 0, rfind can match only at the start of the line; an empty prefix keeps
        // every line.
        if (line.rfind(prefix, 0) == 0)
            lines.push_back(line);
    }
    return lines;
}

void FakeApp::clearLog()
{
    if (const auto clear = control<ClearFn>("fake_app_clear_log"))
        clear();
}

bool PumpUntil(const std::function<bool()> &done, DWORD timeoutMs)
{
    const ULONGLONG deadline = ::GetTickCount64() + timeoutMs;
    for (;;) {
        MSG message;
        while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) {
                // PeekMessageW has already removed the quit message, so its code is saved here and
                // pumping goes on; a quit does not end the wait.
                g_quit = static_cast<int>(message.wParam);
                continue;
            }
            ::TranslateMessage(&message);
            ::DispatchMessageW(&message);
        }
        // Tested after the queue is drained and before the clock, so even a timeout of 0 gives one
        // pass. An empty function means running to the timeout.
        if (done && done())
            return true;
        // Waits at most 10 ms at a time, so a condition that changes without a message is still
        // noticed; with 3 ms left it waits 3.
        const ULONGLONG now = ::GetTickCount64();
        if (now >= deadline)
            return false;
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(std::min<ULONGLONG>(deadline - now, 10)),
                                    QS_ALLINPUT);
    }
}

void PumpFor(DWORD milliseconds)
{
    PumpUntil(nullptr, milliseconds);
}

std::optional<int> QuitSeen()
{
    return g_quit;
}

void ResetQuitSeen()
{
    g_quit.reset();
}

} // namespace quillora::host::testing
