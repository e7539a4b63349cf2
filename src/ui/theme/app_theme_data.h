#pragma once
// The theme of one palette (`AppTheme.forPalette`): the colour-scheme roles the kit reads, the
// palette's extensions and the shared styles of tooltips, dividers, icons, the bottom
// navigation bar and progress indicators.

#include "ui/theme/app_color_palette.h"
#include "ui/theme/app_theme_extensions.h"
#include "ui/theme/paint_values.h"

namespace quillora {

class AppColorScheme {
    Q_GADGET
    Q_PROPERTY(QColor primary MEMBER primary CONSTANT)
    Q_PROPERTY(QColor onPrimary MEMBER onPrimary CONSTANT)
    Q_PROPERTY(QColor surface MEMBER surface CONSTANT)
    Q_PROPERTY(QColor outline MEMBER outline CONSTANT)
public:
    QColor primary;   // accent
    QColor onPrimary; // onAccent
    QColor surface;   // background
    QColor outline;   // border
};

class AppTooltipStyle {
    Q_GADGET
    Q_PROPERTY(double paddingHorizontal MEMBER paddingHorizontal CONSTANT)
    Q_PROPERTY(double paddingVertical MEMBER paddingVertical CONSTANT)
    Q_PROPERTY(double verticalOffset MEMBER verticalOffset CONSTANT)
    Q_PROPERTY(bool preferBelow MEMBER preferBelow CONSTANT)
    Q_PROPERTY(QColor fill MEMBER fill CONSTANT)
    Q_PROPERTY(QColor border MEMBER border CONSTANT)
    Q_PROPERTY(double radius MEMBER radius CONSTANT)
    Q_PROPERTY(BoxShadow shadow MEMBER shadow CONSTANT)
    Q_PROPERTY(TextStyle textStyle MEMBER textStyle CONSTANT)
    Q_PROPERTY(int waitMs MEMBER waitMs CONSTANT)
public:
    double paddingHorizontal = 12;
    double paddingVertical = 8;
    double verticalOffset = 12; // distance from the anchor
    bool preferBelow = false;   // above the anchor when there is room
    QColor fill;                // cardSurface
    QColor border;              // borderStrong, 1 px
    double radius = 8;
    BoxShadow shadow;           // 0x66000000, (0, 4), blur 12
    TextStyle textStyle;        // 10 px, 600, 1.2, textPrimary
    int waitMs = 2000;          // hover time before it shows; it hides at once
};

class AppThemeData {
    Q_GADGET
    Q_PROPERTY(AppColorScheme colorScheme MEMBER colorScheme CONSTANT)
    Q_PROPERTY(QColor pageBackground MEMBER pageBackground CONSTANT)
    Q_PROPERTY(AppTooltipStyle tooltip MEMBER tooltip CONSTANT)
    Q_PROPERTY(QColor dividerColor MEMBER dividerColor CONSTANT)
    Q_PROPERTY(double dividerSpace MEMBER dividerSpace CONSTANT)
    Q_PROPERTY(double dividerThickness MEMBER dividerThickness CONSTANT)
    Q_PROPERTY(double iconSize MEMBER iconSize CONSTANT)
    Q_PROPERTY(QColor iconColor MEMBER iconColor CONSTANT)
    Q_PROPERTY(double navigationBarHeight MEMBER navigationBarHeight CONSTANT)
    Q_PROPERTY(QColor navigationBarBackground MEMBER navigationBarBackground CONSTANT)
    Q_PROPERTY(QColor navigationBarIndicator MEMBER navigationBarIndicator CONSTANT)
    Q_PROPERTY(QColor progressColor MEMBER progressColor CONSTANT)
    Q_PROPERTY(QColor progressTrack MEMBER progressTrack CONSTANT)
public:
    AppColorPalette palette;
    AppListStateColors listState;
    AppScrollbarColors scrollbar;
    AppColorScheme colorScheme;
    QColor pageBackground;
    AppTooltipStyle tooltip;
    QColor dividerColor;
    double dividerSpace = 1;
    double dividerThickness = 1;
    double iconSize = 20;
    QColor iconColor;
    double navigationBarHeight = 64;
    QColor navigationBarBackground;
    QColor navigationBarIndicator;
    QColor progressColor;
    QColor progressTrack;

    static AppThemeData forPalette(const AppColorPalette &palette);
};

} // namespace quillora
