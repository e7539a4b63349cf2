#pragma once
// The tone of a toast: its icon and icon colour. Data code (departure texts and the like)
// chooses it; the toast layer draws it.

#include "core/util/enum_names.h"

namespace quillora {

enum class AppToastTone {
    neutral,
    success,
    caution,
    failure,
};
QUILLORA_ENUM_NAMES(AppToastTone,
                    {AppToastTone::neutral, "neutral"},
                    {AppToastTone::success, "success"},
                    {AppToastTone::caution, "caution"},
                    {AppToastTone::failure, "failure"});

} // namespace quillora
