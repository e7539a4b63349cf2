#pragma once
// How a toast tone looks: its icon glyph and the palette colour of that icon.

#include "ui/kit/app_toast_tone.h"
#include "ui/theme/app_color_palette.h"

namespace quillora {

// neutral U+E0F9, success U+E226, caution U+E193, failure U+E077.
int toastToneGlyph(AppToastTone tone);
// neutral textSecondary, success success, caution warning, failure danger.
QColor toastToneColor(AppToastTone tone, const AppColorPalette &palette);

} // namespace quillora
