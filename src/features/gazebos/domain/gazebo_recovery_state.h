#pragma once
// Where the gazebo store stands in loading and keeping its list complete.

#include "core/util/enum_names.h"

namespace quillora {

enum class GazeboRecoveryState {
    idle,            // nothing loaded, or cleared
    loadingSnapshot, // a full load fetches the list
    syncing,         // a catch-up runs: presence snapshot, then the change feed
    live,            // every change up to the last sequence is applied; events apply as they come
    waitingToRetry,  // a retry is scheduled
    degraded,        // changes may be missing; a recovery is due or failed
    disposed,
};
QUILLORA_ENUM_NAMES(GazeboRecoveryState,
                    {GazeboRecoveryState::idle, "idle"},
                    {GazeboRecoveryState::loadingSnapshot, "loadingSnapshot"},
                    {GazeboRecoveryState::syncing, "syncing"},
                    {GazeboRecoveryState::live, "live"},
                    {GazeboRecoveryState::waitingToRetry, "waitingToRetry"},
                    {GazeboRecoveryState::degraded, "degraded"},
                    {GazeboRecoveryState::disposed, "disposed"});

} // namespace quillora
