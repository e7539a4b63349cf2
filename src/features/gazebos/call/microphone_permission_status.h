#pragma once
// The microphone permission as the call knows it: `unknown` until asked.

#include "core/util/enum_names.h"

namespace quillora {

enum class MicrophonePermissionStatus {
    granted,
    denied,
    unknown,
};
QUILLORA_ENUM_NAMES(MicrophonePermissionStatus,
                    {MicrophonePermissionStatus::granted, "granted"},
                    {MicrophonePermissionStatus::denied, "denied"},
                    {MicrophonePermissionStatus::unknown, "unknown"});

} // namespace quillora
