// The entry of the call media module (app/call_media/call_media_module.h).

#include "app/call_media/call_media_module.h"

#include "features/gazebos/call/media/generated_voice_source.h"
#include "features/gazebos/call/media/gst/desktop_media_engine.h"
#include "features/gazebos/call/media/gst/gst_media_engine.h"
#include "features/gazebos/call/media/qt_audio_playback_sink.h"

#include <QtGlobal>

#include <exception>

namespace quillora {
namespace {

// Between the demo's headless participant (220 Hz) and the tests' voices.
constexpr double kDemoVoicePitch = 330.0;

std::unique_ptr<MediaEngine> makeEngine(MediaHardware &hardware, CallMediaEngineKind kind)
{
    switch (kind) {
    case CallMediaEngineKind::desktop:
        return makeDesktopMediaEngine(hardware);
    case CallMediaEngineKind::demoVoice:
        return std::make_unique<GstMediaEngine>(
            [](const std::optional<QString> &) -> std::unique_ptr<AudioCaptureSource> {
                return std::make_unique<GeneratedVoiceSource>(kDemoVoicePitch);
            },
            std::make_shared<QtAudioPlaybackSink>(hardware));
    }
    return nullptr;
}

} // namespace
} // namespace quillora

// Nothing may unwind into the loader's caller through a C entry: a failure is an engine of none.
extern "C" Q_DECL_EXPORT quillora::MediaEngine *quillora_call_media_make_engine(
    quillora::MediaHardware *hardware, int kind)
{
    if (!hardware)
        return nullptr;
    try {
        return quillora::makeEngine(*hardware, static_cast<quillora::CallMediaEngineKind>(kind))
            .release();
    } catch (const std::exception &error) {
        qWarning("Calls: the media engine could not start: %s", error.what());
        return nullptr;
    }
}
