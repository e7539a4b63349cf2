/*
 * Builds the text styles of one palette. The palette supplies only colours, while sizes, weights
 * and heights are fixed here, so light and dark text share the same metrics and a theme change
 * only recolours it.
 */
#include "ui/theme/app_typography.h"

namespace quillora {

AppTypography AppTypography::of(const AppColorPalette &p)
{
    const auto style = [](const QColor &color, double size, int weight, double height) {
        return TextStyle{color, size, weight, height, 0};
    };
    const QColor primary = p.textPrimary;
    AppTypography t;
    t.headlineSmall = style(primary, 24, 700, 1.2);
    t.titleLarge = style(primary, 20, 700, 1.25);
    t.titleSmall = style(primary, 16, 600, 1.35);
    t.bodyLarge = style(primary, 16, 400, 1.45);
    t.bodyMedium = style(primary, 14, 400, 1.45);
    t.bodySmall = style(primary, 13, 400, 1.4);
    t.labelMedium = style(primary, 12, 600, 1.35);
    t.labelSmall = style(primary, 10, 600, 1.2);
    t.secondary = style(p.textSecondary, 12, 400, 1.4);
    t.metaSecondary = style(p.textSecondary, 11, 400, 1.35);
    t.navTitle = style(primary, 17, 600, 1.3);
    // The one style that uses textTertiary; secondary has the same metrics but takes
    // textSecondary.
    t.navSubtitle = style(p.textTertiary, 12, 400, 1.4);
    t.tooltip = style(primary, 10, 600, 1.2);
    t.toastMessage = style(primary, 14, 400, 1.45);
    t.button = style(primary, 14, 600, 1.4);
    t.cardTitle = style(primary, 14, 600, 1.4);
    t.menuItem = style(primary, 13, 400, 1.2);
    // Equal to titleSmall but set separately, so changing one role leaves the other as it is.
    t.modalTitle = style(primary, 16, 600, 1.35);
    return t;
}

} // namespace quillora

#include "moc_app_typography.cpp"
