/*
 * Builds a self-contained theme from one palette: most colours are copied, list-state and
 * scrollbar colours come from their own factories, and sizes keep the header's defaults.
 */
#include "ui/theme/app_theme_data.h"

namespace quillora {

AppThemeData AppThemeData::forPalette(const AppColorPalette &p)
{
    AppThemeData t;
    t.palette = p;
    t.listState = AppListStateColors::fromPalette(p);
    t.scrollbar = AppScrollbarColors::forBrightness(p.brightness);
    t.colorScheme = {p.accent, p.onAccent, p.background, p.border};
    t.pageBackground = p.background;
    t.tooltip.fill = p.cardSurface;
    t.tooltip.border = p.borderStrong;
    t.tooltip.shadow = {QColor::fromRgba(0x66000000), {0, 4}, 12, 0};
    // Repeats the values of AppTypography::tooltip, so a change to one needs the same change in
    // the other.
    t.tooltip.textStyle = TextStyle{p.textPrimary, 10, 600, 1.2, 0};
    t.dividerColor = p.border;
    t.iconColor = p.textSecondary;
    t.navigationBarBackground = p.background;
    t.navigationBarIndicator = p.accentSoft;
    t.progressColor = p.accent;
    t.progressTrack = p.mutedSurface;
    return t;
}

} // namespace quillora

#include "moc_app_theme_data.cpp"
