/*
 * Stateless switches that translate protobuf enum values into the room's own enums and strings.
 * Values without a counterpart fall to a fixed result rather than an error, so a message from a
 * newer server still converts.
 */
#include "features/gazebos/call/media/media_signal_names.h"

namespace quillora {

namespace sig = media::signal;

// Takes a plain int, so a number outside the known enum values can be passed too; it lands in the
// default branch.
QString disconnectReasonName(int reason)
{
    switch (reason) {
    case sig::CLIENT_INITIATED: return QStringLiteral("clientInitiated");
    case sig::DUPLICATE_IDENTITY: return QStringLiteral("duplicateIdentity");
    case sig::SERVER_SHUTDOWN: return QStringLiteral("serverShutdown");
    case sig::PARTICIPANT_REMOVED: return QStringLiteral("participantRemoved");
    case sig::ROOM_DELETED: return QStringLiteral("roomDeleted");
    case sig::STATE_MISMATCH: return QStringLiteral("stateMismatch");
    case sig::JOIN_FAILURE: return QStringLiteral("joinFailure");
    case sig::MIGRATION: return QStringLiteral("migration");
    case sig::SIGNAL_CLOSE: return QStringLiteral("signalClose");
    case sig::ROOM_CLOSED: return QStringLiteral("roomClosed");
    case sig::USER_UNAVAILABLE: return QStringLiteral("userUnavailable");
    case sig::USER_REJECTED: return QStringLiteral("userRejected");
    case sig::SIP_TRUNK_FAILURE: return QStringLiteral("sipTrunkFailure");
    case sig::CONNECTION_TIMEOUT: return QStringLiteral("connectionTimeout");
    case sig::MEDIA_FAILURE: return QStringLiteral("mediaFailure");
    default: return QStringLiteral("unknown");
    }
}

// Inverse of `signalSourceOf` for the four named sources; anything else becomes unknown.
MediaTrackSource trackSourceOf(sig::TrackSource source)
{
    switch (source) {
    case sig::CAMERA: return MediaTrackSource::camera;
    case sig::MICROPHONE: return MediaTrackSource::microphone;
    case sig::SCREEN_SHARE: return MediaTrackSource::screenShareVideo;
    case sig::SCREEN_SHARE_AUDIO: return MediaTrackSource::screenShareAudio;
    default: return MediaTrackSource::unknown;
    }
}

sig::TrackSource signalSourceOf(MediaTrackSource source)
{
    switch (source) {
    case MediaTrackSource::camera: return sig::CAMERA;
    case MediaTrackSource::microphone: return sig::MICROPHONE;
    case MediaTrackSource::screenShareVideo: return sig::SCREEN_SHARE;
    case MediaTrackSource::screenShareAudio: return sig::SCREEN_SHARE_AUDIO;
    // Listed by name instead of by a default, so compiler warnings for switches can point at a
    // source added later.
    case MediaTrackSource::unknown: break;
    }
    return sig::UNKNOWN;
}

MediaTrackKind trackKindOf(sig::TrackType type)
{
    // Only VIDEO gives video; every other type, including ones that are not audio, is treated as
    // audio.
    return type == sig::VIDEO ? MediaTrackKind::video : MediaTrackKind::audio;
}

} // namespace quillora
