#pragma once
// The media engine of the desktop application: the microphone through Qt Multimedia's
// QAudioSource on the track's input (else the selected one, else the system's default), and the
// received audio mixed and played through a QAudioSink on the selected output, which follows a
// change of the selection. Screens are captured from the environment's X11 display.
//
// Made and used on the UI thread; `hardware` must outlive the engine.

#include "features/gazebos/call/media/gst/gst_media_engine.h"

#include <memory>

namespace quillora {

class MediaHardware;

std::unique_ptr<GstMediaEngine> makeDesktopMediaEngine(MediaHardware &hardware);

} // namespace quillora
