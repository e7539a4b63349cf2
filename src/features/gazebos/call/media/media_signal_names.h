#pragma once
// Conversions between the signalling messages' enums and the room's values.

#include "features/gazebos/call/media/media_signal.pb.h"
#include "features/gazebos/call/media_track.h"

#include <QString>

namespace quillora {

// The lower-camel-case name of a disconnect reason ("roomDeleted", "signalClose", ...);
// "unknown" for the unknown reason and for any value this client does not know.
QString disconnectReasonName(int reason);

MediaTrackSource trackSourceOf(media::signal::TrackSource source);
media::signal::TrackSource signalSourceOf(MediaTrackSource source);
MediaTrackKind trackKindOf(media::signal::TrackType type);

} // namespace quillora
