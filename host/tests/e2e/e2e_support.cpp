/*
 * Builds a runnable copy of quillora.exe, starts it as a child process and watches it from outside
 * through its process handle, its windows and the files it writes. A test first creates an
 * Installation, starts a Process on its executable and passes that process's id to the window
 * search. The window search and the tests' own conditions share one polling loop. Set-up failures
 * such as a failed copy throw, while a failed start or a window that does not appear comes back as
 * an empty result for the test to assert on.
 */
#include "e2e/e2e_support.h"

#include "support/test_paths.h"
#include "text_conversion.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace quillora::host::testing {

namespace {

// FALSE lets the copy replace an existing target, so a folder left by an earlier run gets the
// current binaries. CopyFileW creates no folders; the target's folder must exist already.
void copyInto(const std::wstring &source, const std::wstring &target)
{
    if (!::CopyFileW(source.c_str(), target.c_str(), FALSE))
        throw std::runtime_error("cannot copy " + ToUtf8(source));
}

} // namespace

Installation Installation::Create(const std::wstring &name)
{
    return CreateAt(BinaryFolder() + L"\\e2e\\" + name, true);
}

Installation Installation::CreateAt(const std::wstring &folder, bool withApplication)
{
    const std::wstring bin = BinaryFolder();
    Installation installation;
    installation.folder = folder;
    // Creates the folder itself and its parents along with data, so it has to come before the
    // copies.
    std::filesystem::create_directories(std::filesystem::path(folder) / L"data");
    installation.executable = installation.folder + L"\\quillora.exe";
    copyInto(bin + L"\\quillora.exe", installation.executable);
    copyInto(bin + L"\\WinSparkle.dll", installation.folder + L"\\WinSparkle.dll");
    if (withApplication)
        copyInto(bin + L"\\app.dll", installation.folder + L"\\data\\app.dll");
    // Logs of an earlier run.
    WIN32_FIND_DATAW found;
    // Logs are opened for appending, so lines of an earlier run would upset tests that count
    // lines. A new folder has no match and gives INVALID_HANDLE_VALUE.
    HANDLE search = ::FindFirstFileW((installation.folder + L"\\*.log").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            ::DeleteFileW((installation.folder + L"\\" + found.cFileName).c_str());
        } while (::FindNextFileW(search, &found));
        ::FindClose(search);
    }
    return installation;
}

// The copy lands beside the same libraries, so it differs from the original in its file name
// alone.
std::wstring Installation::CopyExecutableAs(const std::wstring &fileName) const
{
    const std::wstring target = folder + L"\\" + fileName;
    copyInto(executable, target);
    return target;
}

std::string Installation::FilePath(const std::string &fileName) const
{
    return ToUtf8(folder) + "\\" + fileName;
}

Process Process::Start(const std::wstring &executable, const std::wstring &arguments, const StartOptions &options)
{
    // The child inherits this process's environment, so the variables are set here just for the
    // start and deleted again afterwards.
    for (const auto &[name, value] : options.environment)
        ::SetEnvironmentVariableW(name.c_str(), value.c_str());
    // Quotes keep a path with spaces in one piece; `arguments` goes in unchanged, so the caller
    // quotes where needed. CreateProcessW may write to this buffer, hence a mutable string.
    std::wstring commandLine = L"\"" + executable + L"\"" + (arguments.empty() ? L"" : L" " + arguments);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    HANDLE errorOutput = nullptr;
    if (!options.errorOutputFile.empty()) {
        SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
        // Append access puts each write at the end of the file, and the share flags let a test
        // read the log while the child still writes it.
        errorOutput = ::CreateFileW(options.errorOutputFile.c_str(), FILE_APPEND_DATA,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable, OPEN_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
        if (errorOutput == INVALID_HANDLE_VALUE)
            throw std::runtime_error("cannot open " + ToUtf8(options.errorOutputFile));
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdError = errorOutput;
    }
    PROCESS_INFORMATION info{};
    Process process;
    // Handles are inherited only when there is an error file. If the start fails, m_process stays
    // null and started() returns false.
    if (::CreateProcessW(executable.c_str(), commandLine.data(), nullptr, nullptr, errorOutput != nullptr, 0, nullptr,
                         options.workingFolder.empty() ? nullptr : options.workingFolder.c_str(), &startup, &info)) {
        ::CloseHandle(info.hThread);
        process.m_process = info.hProcess;
        process.m_id = info.dwProcessId;
    }
    if (errorOutput)
        ::CloseHandle(errorOutput);
    for (const auto &[name, value] : options.environment)
        ::SetEnvironmentVariableW(name.c_str(), nullptr);
    return process;
}

// Emptying the source leaves one owner, so the moved-from destructor neither ends the process nor
// closes its handle.
Process::Process(Process &&other) noexcept : m_process(other.m_process), m_id(other.m_id)
{
    other.m_process = nullptr;
}

Process::~Process()
{
    if (!m_process)
        return;
    // TerminateProcess returns before the process is gone; the wait gives it up to 5 s to release
    // its files.
    if (Running()) {
        ::TerminateProcess(m_process, 99);
        ::WaitForSingleObject(m_process, 5000);
    }
    ::CloseHandle(m_process);
}

// A process that never started gives no value, just like a timeout.
std::optional<DWORD> Process::WaitForExit(DWORD timeoutMs)
{
    if (!m_process || ::WaitForSingleObject(m_process, timeoutMs) != WAIT_OBJECT_0)
        return std::nullopt;
    DWORD code = 0;
    ::GetExitCodeProcess(m_process, &code);
    return code;
}

bool Process::Running() const
{
    // Asks the handle, since an exit code of 259 would look the same as STILL_ACTIVE.
    return m_process && ::WaitForSingleObject(m_process, 0) == WAIT_TIMEOUT;
}

HWND WaitForWindow(DWORD processId, const wchar_t *className, bool mustBeVisible, DWORD timeoutMs)
{
    struct Search {
        DWORD processId;
        const wchar_t *className;
        bool mustBeVisible;
        HWND found;
    } search{processId, className, mustBeVisible, nullptr};
    WaitUntil(
        [&search] {
            ::EnumWindows(
                [](HWND window, LPARAM parameter) -> BOOL {
                    auto *s = reinterpret_cast<Search *>(parameter);
                    DWORD owner = 0;
                    ::GetWindowThreadProcessId(window, &owner);
                    wchar_t name[64] = {};
                    ::GetClassNameW(window, name, 64);
                    // The owner check matters because other processes may have windows of the same
                    // class, as with the dialog class #32770.
                    if (owner == s->processId && std::wstring(name) == s->className &&
                        (!s->mustBeVisible || ::IsWindowVisible(window))) {
                        s->found = window;
                        return FALSE;
                    }
                    return TRUE;
                },
                reinterpret_cast<LPARAM>(&search));
            return search.found != nullptr;
        },
        timeoutMs);
    return search.found;
}

std::wstring WindowText(HWND window)
{
    wchar_t text[512] = {};
    ::GetWindowTextW(window, text, 512);
    return text;
}

std::vector<std::wstring> StaticTexts(HWND window)
{
    std::vector<std::wstring> texts;
    ::EnumChildWindows(
        window,
        [](HWND child, LPARAM parameter) -> BOOL {
            wchar_t name[64] = {};
            ::GetClassNameW(child, name, 64);
            const std::wstring text = WindowText(child);
            if (_wcsicmp(name, L"Static") == 0 && !text.empty())
                reinterpret_cast<std::vector<std::wstring> *>(parameter)->push_back(text);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&texts));
    return texts;
}

std::string ReadFile(const std::string &path)
{
    // A missing file reads as an empty string, and binary mode keeps line ends as written.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> Lines(const std::string &text, const std::string &prefix)
{
    std::vector<std::string> lines;
    std::istringstream stream(text);
    std::string line;
    while (std::getline(stream, line)) {
        // Searching from position 0 matches only at the start of the line.
        if (line.rfind(prefix, 0) == 0)
            lines.push_back(line);
    }
    return lines;
}

bool WaitUntil(const std::function<bool()> &condition, DWORD timeoutMs)
{
    const ULONGLONG deadline = ::GetTickCount64() + timeoutMs;
    for (;;) {
        // The condition is tested before the deadline, so it runs at least once even with a
        // timeout of 0. With 120 ms the tests fall at about 0, 50, 100 and 150 ms.
        if (condition())
            return true;
        if (::GetTickCount64() >= deadline)
            return false;
        ::Sleep(50);
    }
}

} // namespace quillora::host::testing
