#pragma once
// Text styles: the theme's text scale (all coloured textPrimary, letter spacing 0) and the
// named styles of the kit's controls. QML: `AppText { textStyle: Theme.typography.bodyMedium }`.

#include "ui/theme/app_color_palette.h"
#include "ui/theme/paint_values.h"

namespace quillora {

class AppTypography {
    Q_GADGET
    Q_PROPERTY(TextStyle headlineSmall MEMBER headlineSmall CONSTANT)
    Q_PROPERTY(TextStyle titleLarge MEMBER titleLarge CONSTANT)
    Q_PROPERTY(TextStyle titleSmall MEMBER titleSmall CONSTANT)
    Q_PROPERTY(TextStyle bodyLarge MEMBER bodyLarge CONSTANT)
    Q_PROPERTY(TextStyle bodyMedium MEMBER bodyMedium CONSTANT)
    Q_PROPERTY(TextStyle bodySmall MEMBER bodySmall CONSTANT)
    Q_PROPERTY(TextStyle labelMedium MEMBER labelMedium CONSTANT)
    Q_PROPERTY(TextStyle labelSmall MEMBER labelSmall CONSTANT)
    Q_PROPERTY(TextStyle secondary MEMBER secondary CONSTANT)
    Q_PROPERTY(TextStyle metaSecondary MEMBER metaSecondary CONSTANT)
    Q_PROPERTY(TextStyle navTitle MEMBER navTitle CONSTANT)
    Q_PROPERTY(TextStyle navSubtitle MEMBER navSubtitle CONSTANT)
    Q_PROPERTY(TextStyle tooltip MEMBER tooltip CONSTANT)
    Q_PROPERTY(TextStyle toastMessage MEMBER toastMessage CONSTANT)
    Q_PROPERTY(TextStyle button MEMBER button CONSTANT)
    Q_PROPERTY(TextStyle cardTitle MEMBER cardTitle CONSTANT)
    Q_PROPERTY(TextStyle menuItem MEMBER menuItem CONSTANT)
    Q_PROPERTY(TextStyle modalTitle MEMBER modalTitle CONSTANT)
public:
    // The theme's text scale.
    TextStyle headlineSmall; // 24, 700, 1.2
    TextStyle titleLarge;    // 20, 700, 1.25
    TextStyle titleSmall;    // 16, 600, 1.35
    TextStyle bodyLarge;     // 16, 400, 1.45
    TextStyle bodyMedium;    // 14, 400, 1.45
    TextStyle bodySmall;     // 13, 400, 1.4
    TextStyle labelMedium;   // 12, 600, 1.35
    TextStyle labelSmall;    // 10, 600, 1.2
    // AppTypography.secondary and .metaSecondary.
    TextStyle secondary;     // textSecondary, 12, 1.4
    TextStyle metaSecondary; // textSecondary, 11, 1.35
    // Controls of the kit.
    TextStyle navTitle;      // navigation bar title: textPrimary, 17, 600, 1.3
    TextStyle navSubtitle;   // navigation bar subtitle: textTertiary, 12, 1.4
    TextStyle tooltip;       // textPrimary, 10, 600, 1.2
    TextStyle toastMessage;  // textPrimary, 14, 1.45
    TextStyle button;        // 14, 600, 1.4 (toast action, flat button, card title)
    TextStyle cardTitle;     // textPrimary, 14, 600, 1.4
    TextStyle menuItem;      // textPrimary, 13
    TextStyle modalTitle;    // textPrimary, 16, 600, 1.35

    static AppTypography of(const AppColorPalette &palette);
};

} // namespace quillora
