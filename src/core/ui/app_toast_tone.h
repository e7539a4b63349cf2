#pragma once
// The tone of a toast: its icon glyph and the palette colour of that icon.

#include "core/util/enum_names.h"
#include "theme/app_color_palette.h"

namespace quillora {

enum class AppToastTone { Neutral, Success, Caution, Failure };
QUILLORA_ENUM_NAMES(AppToastTone, {AppToastTone::Neutral, "neutral"},
                    {AppToastTone::Success, "success"}, {AppToastTone::Caution, "caution"},
                    {AppToastTone::Failure, "failure"});

// neutral U+E0F9, success U+E226, caution U+E193, failure U+E077.
int toastToneGlyph(AppToastTone tone);
// neutral textSecondary, success success, caution warning, failure danger.
QColor toastToneColor(AppToastTone tone, const AppColorPalette &palette);

} // namespace quillora
