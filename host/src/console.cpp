#include "console.h"

#include <windows.h>

#include <cstdio>
#include <io.h>
#include <iostream>

namespace quillora::host {

namespace {
bool g_consoleCreated = false;
}

void CreateConsole()
{
    if (!::AllocConsole())
        return;
    FILE *stream = nullptr;
    if (::freopen_s(&stream, "CONOUT$", "w", stdout) != 0)
        ::_dup2(::_fileno(stdout), 1);
    if (::freopen_s(&stream, "CONOUT$", "w", stderr) != 0)
        ::_dup2(::_fileno(stdout), 2);
    std::ios::sync_with_stdio();
    g_consoleCreated = true;
}

bool ConsoleWasCreated()
{
    return g_consoleCreated;
}

} // namespace quillora::host
