/*
 * Assembles the call's media client and forwards the room, track and speaker calls to it. Unless
 * the caller gives its own devices, they are wrapped in a deferred object, and so is the engine,
 * so construction stores only the functions that make them. The client is built last, over the
 * network manager, the devices and the engine.
 */
#include "app/product_media_client.h"

#include "app/deferred_media.h"

#include "features/gazebos/call/media/gst/desktop_media_engine.h"
#include "features/gazebos/call/media/media_engine.h"
#include "features/gazebos/call/qt_media_hardware.h"

namespace quillora {

ProductMediaClient::MakeEngine ProductMediaClient::desktopEngine()
{
    return [](MediaHardware &hardware) -> std::unique_ptr<MediaEngine> {
        return makeDesktopMediaEngine(hardware);
    };
}

// An empty `makeEngine` gives a null engine, which is passed on to the client as such.
ProductMediaClient::ProductMediaClient(Clock &clock, MakeEngine makeEngine,
                                       std::unique_ptr<MediaHardware> hardware)
    : m_hardware(hardware ? std::move(hardware)
                          : std::make_unique<DeferredMediaHardware>(
                                [] { return std::make_unique<QtMediaHardware>(); })),
      // The engine starts GStreamer and the audio output: made when the first call needs it.
      m_engine(makeEngine ? std::make_unique<DeferredMediaEngine>(
                                [make = std::move(makeEngine), devices = m_hardware.get()] {
                                    // Uses the member's pointer, since the `hardware` parameter
                                    // may already have been moved from.
                                    return make(*devices);
                                })
                          : nullptr),
      m_client(m_network, clock, *m_hardware, m_engine.get())
{
}

// Members go in reverse order of declaration: the client first, then the engine, then the devices
// it was made over.
ProductMediaClient::~ProductMediaClient() = default;

std::unique_ptr<MediaClientRoom> ProductMediaClient::createRoom(const MediaRoomOptions &options)
{
    return m_client.createRoom(options);
}

QCoro::Task<std::shared_ptr<MediaTrack>>
ProductMediaClient::createAudioTrack(AudioCaptureOptions options)
{
    return m_client.createAudioTrack(std::move(options));
}

QCoro::Task<std::shared_ptr<MediaTrack>>
ProductMediaClient::createScreenShareTrack(ScreenShareCaptureOptions options)
{
    return m_client.createScreenShareTrack(std::move(options));
}

QCoro::Task<> ProductMediaClient::setSpeakerPreference(SpeakerPreference preference)
{
    return m_client.setSpeakerPreference(preference);
}

} // namespace quillora
