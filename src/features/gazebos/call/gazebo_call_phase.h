#pragma once
// Where the application's one call stands.

#include "core/util/enum_names.h"

namespace quillora {

enum class GazeboCallPhase {
    idle,
    joining,
    connected,
    reconnecting,
    leaving,
    failed,
};
QUILLORA_ENUM_NAMES(GazeboCallPhase,
                    {GazeboCallPhase::idle, "idle"},
                    {GazeboCallPhase::joining, "joining"},
                    {GazeboCallPhase::connected, "connected"},
                    {GazeboCallPhase::reconnecting, "reconnecting"},
                    {GazeboCallPhase::leaving, "leaving"},
                    {GazeboCallPhase::failed, "failed"});

// A call runs: any phase but idle and failed.
constexpr bool isRunning(GazeboCallPhase phase)
{
    return phase != GazeboCallPhase::idle && phase != GazeboCallPhase::failed;
}

} // namespace quillora
