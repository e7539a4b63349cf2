// Helpers for end-to-end runs of quillora.exe: an installation folder, child processes with
// bounded waits, their windows, and the files the fakes write.
#pragma once

#include <windows.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quillora::host::testing {

// A fresh folder beside the tests holding quillora.exe, the updater library and data\app.dll
// (the fake application).
struct Installation {
    std::wstring folder;
    std::wstring executable;

    static Installation Create(const std::wstring &name);
    // The same at any folder (created with its parents); without the application, data\ stays empty.
    static Installation CreateAt(const std::wstring &folder, bool withApplication);
    // A copy of quillora.exe under another file name in the same folder.
    std::wstring CopyExecutableAs(const std::wstring &fileName) const;
    // A file path inside the folder, as UTF-8 (for the fakes' logs).
    std::string FilePath(const std::string &fileName) const;
};

struct StartOptions {
    // Added to this process's environment for the child.
    std::vector<std::pair<std::wstring, std::wstring>> environment = {};
    // The child's working folder; empty: this process's.
    std::wstring workingFolder = {};
    // A file that receives the child's standard error (the host's log); empty: none.
    std::wstring errorOutputFile = {};
};

class Process {
public:
    // Starts `executable` with `arguments`.
    static Process Start(const std::wstring &executable, const std::wstring &arguments,
                         const StartOptions &options = {});
    Process(Process &&other) noexcept;
    Process &operator=(Process &&) = delete;
    ~Process(); // ends a process that still runs

    bool started() const { return m_process != nullptr; }
    DWORD id() const { return m_id; }
    // The exit code, or none when the process still runs after `timeoutMs`.
    std::optional<DWORD> WaitForExit(DWORD timeoutMs);
    bool Running() const;

private:
    Process() = default;
    HANDLE m_process = nullptr;
    DWORD m_id = 0;
};

// How long a started quillora.exe may take to show its window or to exit.
constexpr DWORD kStartTimeoutMs = 20000;

// An ASCII text (a path of the test's folders) as a wide string.
inline std::wstring WideAscii(const std::string &text)
{
    return std::wstring(text.begin(), text.end());
}

// A top-level window of `processId` with `className`; waits at most `timeoutMs`.
HWND WaitForWindow(DWORD processId, const wchar_t *className, bool mustBeVisible, DWORD timeoutMs);

// The texts of a window's static controls.
std::vector<std::wstring> StaticTexts(HWND window);
std::wstring WindowText(HWND window);

std::string ReadFile(const std::string &path);
std::vector<std::string> Lines(const std::string &text, const std::string &prefix);

// Polls `condition` every 50 ms for at most `timeoutMs`.
bool WaitUntil(const std::function<bool()> &condition, DWORD timeoutMs);

} // namespace quillora::host::testing
