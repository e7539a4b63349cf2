// Helpers for tests that run the main window in the test process: the fake application's
// controls and a bounded message pump.
#pragma once

#include "quillora/standard_codec.h"

#include <windows.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace quillora::host::testing {

// The fake application library loaded by the window under test.
class FakeApp {
public:
    // Null controls until the window has loaded app.dll.
    static bool loaded();
    // Sends a method call from the application to the host; the answer is logged.
    static void call(const std::string &channel, const codec::MethodCall &call);
    static std::string log();
    static std::vector<std::string> logLines(const std::string &prefix);
    static void clearLog();
};

// Dispatches messages until `done` or the timeout; true when `done` was reached.
bool PumpUntil(const std::function<bool()> &done, DWORD timeoutMs = 5000);
void PumpFor(DWORD milliseconds);

// The exit code of the quit message seen by the pump since the last reset, if any.
std::optional<int> QuitSeen();
void ResetQuitSeen();

} // namespace quillora::host::testing
