#pragma once
// The tone of a toast. Data code (departure texts and the like) chooses it; the toast layer
// draws its icon and colour (toast_tone_style.h).

#include "core/util/enum_names.h"

namespace quillora {

enum class AppToastTone { Neutral, Success, Caution, Failure };
QUILLORA_ENUM_NAMES(AppToastTone, {AppToastTone::Neutral, "neutral"},
                    {AppToastTone::Success, "success"}, {AppToastTone::Caution, "caution"},
                    {AppToastTone::Failure, "failure"});

} // namespace quillora
