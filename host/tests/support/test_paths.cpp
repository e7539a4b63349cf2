/*
 * Finds the directory of the running executable by cutting the file name off its full path.
 */
#include "test_paths.h"

#include <windows.h>

namespace quillora::host::testing {

std::wstring BinaryFolder()
{
    wchar_t path[MAX_PATH];
    const DWORD length = ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path, length);
    // The last separator is dropped too: C:\t\a.exe gives C:\t.
    return folder.substr(0, folder.find_last_of(L"\\/"));
}

} // namespace quillora::host::testing
