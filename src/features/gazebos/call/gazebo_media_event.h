#pragma once
// What a media room reports while it lives. Each kind sets only its own field; the others
// stay none.
//
//   reconnecting          the media connection was lost and is being resumed
//   reconnected           it was resumed
//   changed               the participant set or a participant's state changed; `participants`
//                         may be none, and the receiver then reads the room's `participants()`
//   disconnected          the room ended for good; `message` is the media client's reason name
//   audioLevel            a new level of the local microphone, `audioLevel` in 0.0..1.0
//   audioPlaybackChanged  the platform allowed or blocked playback; `audioPlaying`

#include "core/util/enum_names.h"
#include "features/gazebos/call/gazebo_call_participant.h"

#include <QList>
#include <QString>

#include <optional>

namespace quillora {

enum class GazeboMediaEventKind {
    reconnecting,
    reconnected,
    changed,
    disconnected,
    audioLevel,
    audioPlaybackChanged,
};
QUILLORA_ENUM_NAMES(GazeboMediaEventKind,
                    {GazeboMediaEventKind::reconnecting, "reconnecting"},
                    {GazeboMediaEventKind::reconnected, "reconnected"},
                    {GazeboMediaEventKind::changed, "changed"},
                    {GazeboMediaEventKind::disconnected, "disconnected"},
                    {GazeboMediaEventKind::audioLevel, "audioLevel"},
                    {GazeboMediaEventKind::audioPlaybackChanged, "audioPlaybackChanged"});

struct GazeboMediaEvent {
    std::optional<double> audioLevel;
    GazeboMediaEventKind kind = GazeboMediaEventKind::changed;
    std::optional<QList<GazeboCallParticipant>> participants;
    std::optional<QString> message;
    std::optional<bool> audioPlaying;

    static GazeboMediaEvent reconnectingEvent() { return of(GazeboMediaEventKind::reconnecting); }
    static GazeboMediaEvent reconnectedEvent() { return of(GazeboMediaEventKind::reconnected); }
    static GazeboMediaEvent changedEvent(std::optional<QList<GazeboCallParticipant>> rows)
    {
        GazeboMediaEvent event = of(GazeboMediaEventKind::changed);
        event.participants = std::move(rows);
        return event;
    }
    static GazeboMediaEvent disconnectedEvent(std::optional<QString> reason)
    {
        GazeboMediaEvent event = of(GazeboMediaEventKind::disconnected);
        event.message = std::move(reason);
        return event;
    }
    // `level` is clamped to 0.0..1.0.
    static GazeboMediaEvent audioLevelEvent(double level)
    {
        GazeboMediaEvent event = of(GazeboMediaEventKind::audioLevel);
        event.audioLevel = level < 0.0 ? 0.0 : (level > 1.0 ? 1.0 : level);
        return event;
    }
    static GazeboMediaEvent audioPlaybackChangedEvent(bool playing)
    {
        GazeboMediaEvent event = of(GazeboMediaEventKind::audioPlaybackChanged);
        event.audioPlaying = playing;
        return event;
    }

    bool operator==(const GazeboMediaEvent &) const = default;

private:
    static GazeboMediaEvent of(GazeboMediaEventKind kind)
    {
        GazeboMediaEvent event;
        event.kind = kind;
        return event;
    }
};

} // namespace quillora
