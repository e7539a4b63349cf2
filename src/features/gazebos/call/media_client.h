#pragma once
// The client of the media server, as far as the call uses it: rooms, the two kinds of local
// tracks, the device service and the speaker preference. One client lives as long as the
// application; LiveKitGazeboMediaRoomFactory makes rooms over it.
//
// Contract:
// - `createRoom` makes an unconnected room with the given options; the caller owns it.
// - `createAudioTrack` starts capturing from `options.deviceId` (none: the hardware's selected
//   input) with the given processing; `createScreenShareTrack` starts capturing
//   `options.sourceId` (none: the client's default source) within the given size, frame rate
//   and bit rate. Either fails when the capture cannot start. The tracks are local and
//   unpublished; the caller stops them.
// - `hardware()` lists and selects devices; it lives as long as the client.
// - The speaker preference (preferred, forced) is process-wide; on a desktop it only records
//   the choice.
// - Everything is called on the UI thread.

#include "features/gazebos/call/media_client_room.h"
#include "features/gazebos/call/media_hardware.h"
#include "features/gazebos/call/media_room_options.h"
#include "features/gazebos/call/media_track.h"

#include <QCoroTask>

#include <memory>

namespace quillora {

struct SpeakerPreference {
    bool preferred = true;
    bool forced = false;
    bool operator==(const SpeakerPreference &) const = default;
};

class MediaClient {
public:
    virtual ~MediaClient() = default;

    virtual std::unique_ptr<MediaClientRoom> createRoom(const MediaRoomOptions &options) = 0;
    virtual QCoro::Task<std::shared_ptr<MediaTrack>>
    createAudioTrack(AudioCaptureOptions options) = 0;
    virtual QCoro::Task<std::shared_ptr<MediaTrack>>
    createScreenShareTrack(ScreenShareCaptureOptions options) = 0;

    virtual MediaHardware &hardware() = 0;

    virtual SpeakerPreference speakerPreference() const = 0;
    virtual QCoro::Task<> setSpeakerPreference(SpeakerPreference preference) = 0;
};

} // namespace quillora
