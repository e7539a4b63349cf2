/*
 * Wires a GstMediaEngine to Qt's audio devices by giving it one shared playback sink and a
 * function that makes a capture for a given input.
 */
#include "features/gazebos/call/media/gst/desktop_media_engine.h"

#include "features/gazebos/call/media/qt_audio_capture_source.h"
#include "features/gazebos/call/media/qt_audio_playback_sink.h"
#include "features/gazebos/call/media_hardware.h"
#include "features/gazebos/call/qt_media_hardware.h"

#include <QMediaDevices>

namespace quillora {

std::unique_ptr<GstMediaEngine> makeDesktopMediaEngine(MediaHardware &hardware)
{
    auto playback = std::make_shared<QtAudioPlaybackSink>(hardware);
    MediaHardware *devices = &hardware;
    AudioCaptureFactory captures =
        [devices](const std::optional<QString> &deviceId) -> std::unique_ptr<AudioCaptureSource> {
        // The selection is read at each call, so a capture made later without an id uses the input
        // selected by then.
        const std::optional<QString> id =
            deviceId ? deviceId : devices->selectedAudioInputId();
        QAudioDevice device = id ? QtMediaHardware::audioInputById(*id) : QAudioDevice();
        // Reached with no id at all, or when the lookup gives a null device.
        if (device.isNull())
            device = QMediaDevices::defaultAudioInput();
        return std::make_unique<QtAudioCaptureSource>(device);
    };
    return std::make_unique<GstMediaEngine>(std::move(captures), std::move(playback));
}

} // namespace quillora
