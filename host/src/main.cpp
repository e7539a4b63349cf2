// The Windows entry point: single instance, URL protocol, main window and message loop.
#include "app_links_plugin.h"
#include "command_line.h"
#include "console.h"
#include "engine_window.h"
#include "instance_check.h"
#include "program_folder.h"
#include "url_protocol.h"

#include <objbase.h>
#include <windows.h>

using namespace quillora::host;

int APIENTRY wWinMain(HINSTANCE, HINSTANCE, wchar_t *, int)
{
    // A console is created only under a debugger, when there is no parent console to attach to.
    if (!::AttachConsole(ATTACH_PARENT_PROCESS) && ::IsDebuggerPresent())
        CreateConsole();

    ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);

    // Runs before the protocol registration and the window, so a second instance leaves without
    // doing either.
    switch (EnsureSingleInstance(HasLinkArgument(), SendAppLinkToInstance)) {
    case InstanceCheck::HandedOver:
        ::CoUninitialize();
        return 0;
    case InstanceCheck::Unresponsive:
        ShowUnresponsiveWarning();
        ::CoUninitialize();
        // The exit codes differ: 0 for a hand-over or a normal end, 1 for no folder or window, 2
        // for an unresponsive instance.
        return 2;
    case InstanceCheck::Primary:
        break;
    }

    RegisterUrlProtocol();

    // Without its own folder the program stops as without its application library.
    const std::optional<std::wstring> projectFolder = ProjectFolder();
    if (!projectFolder) {
        ShowProgramFolderError();
        return 1;
    }
    const Project project{*projectFolder, ApplicationArguments()};
    EngineWindow window(project);
    if (!window.Create(L"quillora", Win32Window::Point{10, 10}, Win32Window::Size{1280, 720}))
        return 1;
    window.SetQuitOnClose(true);

    MSG message;
    // GetMessageW gives 0 for the quit message and -1 on failure; testing for more than 0 ends the
    // loop on both.
    while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }

    ::CoUninitialize();
    return 0;
}
