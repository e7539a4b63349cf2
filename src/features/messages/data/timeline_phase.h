/*
 * Gives the stages of loading a timeline lower-case names, which toString puts after a fixed
 * prefix.
 */
#pragma once
// The loading phase of a chat's timeline.

#include "core/util/enum_names.h"

#include <QString>

namespace quillora {

enum class TimelinePhase {
    Idle,
    // A load of the newest page that starts while messages are held skips this phase.
    Loading,
    Ready,
    Failed,
};
QUILLORA_ENUM_NAMES(TimelinePhase,
                    {TimelinePhase::Idle, "idle"},
                    {TimelinePhase::Loading, "loading"},
                    {TimelinePhase::Ready, "ready"},
                    {TimelinePhase::Failed, "failed"});

// "TimelinePhase.<name>".
inline QString toString(TimelinePhase phase)
{
    return QStringLiteral("TimelinePhase.") + toName(phase);
}

} // namespace quillora
