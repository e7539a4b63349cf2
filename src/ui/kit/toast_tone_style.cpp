/*
 * Picks the icon glyph and the icon colour of a toast tone through two parallel switches, so a new
 * tone needs a case in both.
 */
#include "ui/kit/toast_tone_style.h"

#include "ui/kit/lucide_glyphs.h"

namespace quillora {

int toastToneGlyph(AppToastTone tone)
{
    switch (tone) {
    case AppToastTone::Success:
        return glyph::kCircleCheck;
    case AppToastTone::Caution:
        return glyph::kTriangleAlert;
    case AppToastTone::Failure:
        return glyph::kCircleAlert;
    case AppToastTone::Neutral:
        // Neutral shares the fallback after the switch, so an int cast to a tone outside the
        // enumerators gets the info glyph too.
        break;
    }
    return glyph::kInfo;
}

QColor toastToneColor(AppToastTone tone, const AppColorPalette &palette)
{
    switch (tone) {
    case AppToastTone::Success:
        return palette.success;
    case AppToastTone::Caution:
        return palette.warning;
    case AppToastTone::Failure:
        return palette.danger;
    case AppToastTone::Neutral:
        break;
    }
    return palette.textSecondary;
}

} // namespace quillora
