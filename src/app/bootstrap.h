#pragma once

#include <QtGlobal>

namespace quillora {

// Starts the application in a window of its own and runs its event loop.
// Options: `--screenshot FILE` saves what the window shows once it has drawn, then quits;
// `--gallery` shows every control of the UI kit in both themes instead of the application.
Q_DECL_EXPORT int runApplication(int argc, char **argv);

} // namespace quillora
