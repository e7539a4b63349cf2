#pragma once
// What the theme shows at one instant: the palette in force and the two blended extensions.
// Between two themes the palette switches at the halfway point while the list-state and
// scrollbar colours blend linearly.

#include "ui/theme/app_theme_data.h"

namespace quillora {

struct ThemeFrame {
    AppColorPalette palette;
    AppListStateColors listState;
    AppScrollbarColors scrollbar;

    static ThemeFrame of(const AppThemeData &theme)
    {
        return {theme.palette, theme.listState, theme.scrollbar};
    }
    static ThemeFrame lerp(const ThemeFrame &from, const ThemeFrame &to, double t)
    {
        return {t < 0.5 ? from.palette : to.palette,
                AppListStateColors::lerp(from.listState, to.listState, t),
                AppScrollbarColors::lerp(from.scrollbar, to.scrollbar, t)};
    }
    bool operator==(const ThemeFrame &) const = default;
};

} // namespace quillora
