#pragma once
// Saves a window's first complete frame to a file and quits the application (exit code 0 when
// saved, 1 otherwise): the launcher's `--screenshot FILE`.

#include <QString>

#include <functional>

class QQuickWindow;

namespace quillora {

void saveFirstFrame(QQuickWindow &window, const QString &file);
// Runs `drawn` once, after the window has drawn a frame in which no visible loader or image is
// still loading: what the window shows then is the whole of the current state.
void whenDrawn(QQuickWindow &window, std::function<void()> drawn);
// Saves what the window shows now and quits (exit code 0 when saved, 1 otherwise).
void saveFrameAndQuit(QQuickWindow &window, const QString &file);
// For the start-up measurement, on the error stream: "first-frame <ms since the epoch>" when
// the window's first frame is swapped, "page-frame <ms> <page>" when the first frame showing
// each new page of the route is, and "rows-frame <ms>" when the first frame showing a chat row
// is.
void reportFrames(QQuickWindow &window);
// Runs `work` on the window's thread once, in the event loop's turn after the first frame was
// drawn: for what the first screen does not need.
void afterFirstFrame(QQuickWindow &window, std::function<void()> work);

} // namespace quillora
