#pragma once
// A function of a loaded module by name, as the pointer type the caller names; null when the
// module lacks it (an older Windows, another build of the application library).

#include <windows.h>

namespace quillora::host {

template <typename Function>
Function ResolveProcAddress(HMODULE module, const char *name)
{
    return reinterpret_cast<Function>(reinterpret_cast<void *>(::GetProcAddress(module, name)));
}

} // namespace quillora::host
