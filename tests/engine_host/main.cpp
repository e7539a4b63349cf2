// quillora_engine_host: a host program of our own for Linux, so that tests run the real
// application library through the engine interface alone, as the Windows host does.
//
//   quillora_engine_host --library PATH [--width W] [--height H] [--update-limit SECONDS]
//                        [-- ENTRY ARGUMENTS...]
//
// It loads the library with dlopen, checks its interface version, creates the engine with the
// entry arguments, adopts the engine's view into a main window of its own (shown once the
// engine has drawn a frame), serves the system-idle and updater channels and posts links,
// commands and answers as host_script.h says, and runs a GLib main loop, on which the toolkit's
// event dispatcher lives on Linux; it never calls the toolkit itself. Closing the window, or
// "confirmShutdown" from the application, ends the loop and destroys the engine.
//
// Exit codes: 0 after an orderly end; 1 when the library or the engine cannot be made; 2 for a
// bad command line; 3 when "confirmShutdown" did not follow "prepareForUpdate" in time.

#include "engine_loader.h"
#include "host_script.h"
#include "host_window.h"
#include "hosted_engine.h"

#include <glib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using namespace quillora::engine_host;

namespace {

struct CommandLine {
    std::string library;
    int width = 1280;
    int height = 720;
    unsigned updateLimitSeconds = 20;
    std::vector<std::string> entryArguments;
};

bool parse(int argc, char **argv, CommandLine &line)
{
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--") {
            line.entryArguments.assign(argv + i + 1, argv + argc);
            break;
        }
        if (i + 1 >= argc)
            return false;
        const std::string value = argv[++i];
        if (argument == "--library")
            line.library = value;
        else if (argument == "--width")
            line.width = std::atoi(value.c_str());
        else if (argument == "--height")
            line.height = std::atoi(value.c_str());
        else if (argument == "--update-limit")
            line.updateLimitSeconds = static_cast<unsigned>(std::atoi(value.c_str()));
        else
            return false;
    }
    return !line.library.empty() && line.width > 0 && line.height > 0 && line.updateLimitSeconds > 0;
}

} // namespace

int main(int argc, char **argv)
{
    CommandLine line;
    if (!parse(argc, argv, line)) {
        std::fprintf(stderr, "usage: quillora_engine_host --library PATH [--width W] [--height H] "
                             "[--update-limit SECONDS] [-- ENTRY ARGUMENTS...]\n");
        return 2;
    }
    std::string error;
    const quillora::host::EngineFunctions *library = loadEngineLibrary(line.library, error);
    if (!library) {
        std::fprintf(stderr, "[host] %s\n", error.c_str());
        return 1;
    }
    std::unique_ptr<HostWindow> window(HostWindow::open(line.width, line.height));
    if (!window) {
        std::fprintf(stderr, "[host] no display\n");
        return 1;
    }
    GMainLoop *loop = g_main_loop_new(nullptr, FALSE);
    int exitCode = 0;
    {
        std::unique_ptr<quillora::host::HostedEngine> engine =
            quillora::host::HostedEngine::Create(*library, "", line.entryArguments, line.width, line.height);
        if (!engine) {
            std::fprintf(stderr, "[host] the engine could not be created\n");
            g_main_loop_unref(loop);
            return 1;
        }
        say("engine created");
        HostScript script(*engine, line.updateLimitSeconds);
        const auto quit = [loop, &exitCode](int code) {
            exitCode = code;
            g_main_loop_quit(loop);
        };
        script.onQuit = quit;
        script.onClose = [&window] { window->close(); };
        window->onClose = [quit] { quit(0); };

        window->adopt(static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(engine->ViewWindow())));
        engine->SetNextFrameCallback([&window] {
            say("frame");
            window->show();
        });
        // A frame must follow even when the first one was drawn before the callback was set.
        engine->ForceRedraw();
        script.listen();
        g_main_loop_run(loop);
        say("quitting");
    }
    g_main_loop_unref(loop);
    say("quit " + std::to_string(exitCode));
    return exitCode;
}
