#pragma once
// The call media module: the engine of calls on GStreamer and WebRTC's audio processing, in a
// library of its own (libquillora_call_media.so beside the application's library). The program
// loads it when its first call needs local media (app/call_media_library.h), so a run that never
// calls maps neither those libraries nor their relocations, and starts sooner.
//
// The module has one entry, `kCallMediaEntry`, of type CallMediaMakeEngine: a new engine of the
// given kind over `hardware` (which must outlive it), owned by the caller; null when it cannot be
// made. Both sides are built from this tree with one compiler, so the engine crosses as a C++
// object.

namespace quillora {

class MediaEngine;
class MediaHardware;

enum class CallMediaEngineKind : int {
    // The machine's microphone and speakers, X11 screens.
    desktop = 1,
    // The demo's generated voice as every microphone, the machine's speakers.
    demoVoice = 2,
};

inline constexpr char kCallMediaEntry[] = "quillora_call_media_make_engine";

using CallMediaMakeEngine = MediaEngine *(*)(MediaHardware *hardware, int kind);

} // namespace quillora
