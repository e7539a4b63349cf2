#pragma once

#include "core/async/completer.h"

#include <QCoroTask>
#include <QtGlobal>

#include <functional>

class QQuickWindow;

namespace quillora {

class BinaryMessenger;
struct LaunchOptions;

// Starts the application in a window of its own and runs its event loop.
// Options: `--screenshot FILE` saves what the window shows once it has drawn, then quits;
// `--gallery` shows every control of the UI kit in both themes instead of the application.
Q_DECL_EXPORT int runApplication(int argc, char **argv);

// What runs the application around it: the launcher's own window and event loop, or a host
// program through the engine interface (src/app/engine).
struct ApplicationHost {
    // The host program's channels (updater, idle time and power events, links, capture
    // sources); none for the launcher.
    BinaryMessenger *messenger = nullptr;
    // Takes the application's window, made hidden, to show once the host has adopted it; none:
    // the window shows itself.
    std::function<void(QQuickWindow &window)> adoptView;
    // Completes with the exit code when the run is to end.
    Completer<int>::Future ended;
};

// The run of the application on the QGuiApplication that exists: everything is made before the
// task first waits (the window included), the run waits for `host.ended`, and then shuts the
// application down in order. Completes with the exit code; at once, with a non-zero code, when
// the run cannot start.
QCoro::Task<int> runSession(LaunchOptions options, ApplicationHost host);

} // namespace quillora
