#pragma once
// Where the call's sound goes: `automatic` prefers the speaker output without forcing it,
// `phone` does not prefer it, `speaker` prefers and forces it. The call keeps the chosen route
// and restores it at the next connection.

#include "core/util/enum_names.h"

namespace quillora {

enum class GazeboAudioRoute {
    automatic,
    phone,
    speaker,
};
QUILLORA_ENUM_NAMES(GazeboAudioRoute,
                    {GazeboAudioRoute::automatic, "automatic"},
                    {GazeboAudioRoute::phone, "phone"},
                    {GazeboAudioRoute::speaker, "speaker"});

} // namespace quillora
