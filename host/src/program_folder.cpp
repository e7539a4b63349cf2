#include "program_folder.h"

#include "host_log.h"
#include "win32_api.h"

#include <algorithm>
#include <vector>

namespace quillora::host {

namespace {

// The longest path Windows can name (UNICODE_STRING's limit), terminating zero included.
constexpr DWORD kLongestPath = 32768;

} // namespace

std::optional<std::wstring> ExecutablePath()
{
    // The path may be longer than MAX_PATH: grow the buffer until the answer fits. A filled buffer
    // means the path was cut.
    for (DWORD size = MAX_PATH;; size = std::min(size * 2, kLongestPath)) {
        std::vector<wchar_t> path(size);
        const DWORD length = Win32().GetModuleFileNameW(nullptr, path.data(), size);
        if (length == 0)
            return std::nullopt;
        if (length < size)
            return std::wstring(path.data(), length);
        if (size == kLongestPath)
            return std::nullopt;
    }
}

std::optional<std::wstring> ProjectFolder()
{
    const std::optional<std::wstring> path = ExecutablePath();
    if (!path)
        return std::nullopt;
    const std::size_t slash = path->find_last_of(L"\\/");
    if (slash == std::wstring::npos || slash == 0)
        return std::nullopt;
    return path->substr(0, slash) + L"\\data";
}

void ShowProgramFolderError()
{
    LogHostEvent("cannot read the path of this executable; the application is not loaded");
    Win32().MessageBoxW(nullptr,
                        L"Quillora не может определить папку, в которой установлен.\n\n"
                        L"Переустановите Quillora и запустите снова.",
                        L"Quillora", MB_OK | MB_ICONERROR | MB_TOPMOST | MB_SETFOREGROUND);
}

} // namespace quillora::host
