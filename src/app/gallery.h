#pragma once
// The kit gallery: every control of the UI kit in the light theme and the dark theme side by
// side, in one window. Each half has a QML engine of its own (the `Theme` singleton is per
// engine), and the dark half's page is placed into the window of the light one.

#include <QString>

namespace quillora {

class Clock;

// Runs the gallery until its window closes; with `screenshotFile`, saves the first complete
// frame there and quits.
int runGallery(const QString &screenshotFile, Clock &clock);

} // namespace quillora
