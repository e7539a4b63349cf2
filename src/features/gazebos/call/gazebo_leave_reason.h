#pragma once
// Why a call is left: `explicit` (the person, or a switch to another gazebo), `disconnected`
// (the media room ended, reconnection timed out, or a microphone change hung), `deleted`,
// `accessRevoked` (the gazebo left the person's list, or the workspace was left) and `disposed`
// (the session or the application ends).

#include "core/util/enum_names.h"

namespace quillora {

enum class GazeboLeaveReason {
    explicit_,
    disconnected,
    deleted,
    accessRevoked,
    disposed,
};
QUILLORA_ENUM_NAMES(GazeboLeaveReason,
                    {GazeboLeaveReason::explicit_, "explicit"},
                    {GazeboLeaveReason::disconnected, "disconnected"},
                    {GazeboLeaveReason::deleted, "deleted"},
                    {GazeboLeaveReason::accessRevoked, "accessRevoked"},
                    {GazeboLeaveReason::disposed, "disposed"});

} // namespace quillora
