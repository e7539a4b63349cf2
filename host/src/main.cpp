// The Windows entry point: single instance, URL protocol, main window and message loop.
#include "app_links_plugin.h"
#include "command_line.h"
#include "console.h"
#include "engine_window.h"
#include "instance_check.h"
#include "url_protocol.h"

#include <objbase.h>
#include <windows.h>

namespace {

using namespace quillora::host;

// The folder of this executable; the application lives in its "data" sub-folder.
std::wstring executableFolder()
{
    wchar_t path[MAX_PATH];
    const DWORD length = ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return L".";
    std::wstring folder(path, length);
    const std::size_t slash = folder.find_last_of(L"\\/");
    return slash == std::wstring::npos ? L"." : folder.substr(0, slash);
}

} // namespace

int APIENTRY wWinMain(HINSTANCE, HINSTANCE, wchar_t *, int)
{
    if (!::AttachConsole(ATTACH_PARENT_PROCESS) && ::IsDebuggerPresent())
        CreateConsole();

    ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);

    switch (EnsureSingleInstance(HasLinkArgument(), SendAppLinkToInstance)) {
    case InstanceCheck::HandedOver:
        ::CoUninitialize();
        return 0;
    case InstanceCheck::Unresponsive:
        ShowUnresponsiveWarning();
        ::CoUninitialize();
        return 2;
    case InstanceCheck::Primary:
        break;
    }

    RegisterUrlProtocol();

    const Project project{executableFolder() + L"\\data", CommandLineArguments()};
    EngineWindow window(project);
    if (!window.Create(L"quillora", Win32Window::Point{10, 10}, Win32Window::Size{1280, 720}))
        return 1;
    window.SetQuitOnClose(true);

    MSG message;
    while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }

    ::CoUninitialize();
    return 0;
}
