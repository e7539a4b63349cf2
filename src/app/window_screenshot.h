#pragma once
// Saves a window's first complete frame to a file and quits the application (exit code 0 when
// saved, 1 otherwise): the launcher's `--screenshot FILE`.

#include <QString>

class QQuickWindow;

namespace quillora {

void saveFirstFrame(QQuickWindow &window, const QString &file);
// Writes "first-frame <ms since the epoch>" to the error stream once the window has drawn.
void reportFirstFrame(QQuickWindow &window);

} // namespace quillora
