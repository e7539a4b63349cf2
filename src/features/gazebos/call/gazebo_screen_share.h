#pragma once
// The screen share the call screen shows: the video to draw and who shares it ("Вы" for a
// nameless local sharer, "Участник" for a nameless remote one).

#include "features/gazebos/call/gazebo_video_track.h"

#include <QString>

#include <memory>

namespace quillora {

struct GazeboScreenShare {
    std::shared_ptr<GazeboVideoTrack> track;
    QString participantName;
    bool isLocal = false;

    bool operator==(const GazeboScreenShare &) const = default;
};

} // namespace quillora
