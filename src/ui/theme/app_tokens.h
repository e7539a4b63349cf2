#pragma once
// The token families: composite values (state colours, shadows, gradients) derived from a
// palette. Each family is a gadget built by `of(palette)`, so C++ and QML read the same values
// (QML: `Theme.glass.fill`, `Theme.toast.shadows`, ...).

#include "ui/theme/app_color_palette.h"
#include "ui/theme/app_theme_extensions.h"
#include "ui/theme/paint_values.h"

#include <optional>

namespace quillora {

class AppGlassTokens {
    Q_GADGET
    Q_PROPERTY(QColor fill MEMBER fill CONSTANT)
    Q_PROPERTY(QColor border MEMBER border CONSTANT)
    Q_PROPERTY(QColor interactiveFill MEMBER interactiveFill CONSTANT)
    Q_PROPERTY(QColor onGlassSurface MEMBER onGlassSurface CONSTANT)
    Q_PROPERTY(QVariantList shadows READ shadowList CONSTANT)
    Q_PROPERTY(bool hasBorderGradient READ hasBorderGradient CONSTANT)
    Q_PROPERTY(LinearGradientStyle borderGradient READ borderGradientOrEmpty CONSTANT)
public:
    QColor fill;            // glassFill
    QColor border;          // glassBorder
    QColor interactiveFill; // textPrimary at 0.06
    QColor onGlassSurface;  // textPrimary at 0.1
    QList<BoxShadow> shadows;
    std::optional<LinearGradientStyle> borderGradient; // dark palettes only

    static AppGlassTokens of(const AppColorPalette &palette);

    QVariantList shadowList() const { return BoxShadow::toVariantList(shadows); }
    bool hasBorderGradient() const { return borderGradient.has_value(); }
    LinearGradientStyle borderGradientOrEmpty() const { return borderGradient.value_or(LinearGradientStyle{}); }
};

class AppControlTokens {
    Q_GADGET
    Q_PROPERTY(QColor primary MEMBER primary CONSTANT)
    Q_PROPERTY(QColor onPrimary MEMBER onPrimary CONSTANT)
    Q_PROPERTY(QColor actionHovered MEMBER actionHovered CONSTANT)
    Q_PROPERTY(QColor actionPressed MEMBER actionPressed CONSTANT)
    Q_PROPERTY(QColor selectedSurface MEMBER selectedSurface CONSTANT)
    Q_PROPERTY(QColor selectedBorder MEMBER selectedBorder CONSTANT)
    Q_PROPERTY(QColor fieldBorder MEMBER fieldBorder CONSTANT)
    Q_PROPERTY(QColor disabled MEMBER disabled CONSTANT)
public:
    QColor primary;         // textPrimary
    QColor onPrimary;       // background
    QColor actionHovered;   // textPrimary at 0.92
    QColor actionPressed;   // textPrimary at 0.82
    QColor selectedSurface; // selectedSurface
    QColor selectedBorder;  // borderStrong
    QColor fieldBorder;     // border
    QColor disabled;        // mutedSurface

    static AppControlTokens of(const AppColorPalette &palette);
};

class AppToastTokens {
    Q_GADGET
    Q_PROPERTY(QColor surface MEMBER surface CONSTANT)
    Q_PROPERTY(QColor border MEMBER border CONSTANT)
    Q_PROPERTY(QVariantList shadows READ shadowList CONSTANT)
    Q_PROPERTY(QColor focusFill MEMBER focusFill CONSTANT)
    Q_PROPERTY(QColor action MEMBER action CONSTANT)
    Q_PROPERTY(QColor disabledAction MEMBER disabledAction CONSTANT)
    Q_PROPERTY(QColor close MEMBER close CONSTANT)
public:
    QColor surface;        // cardSurface
    QColor border;         // borderStrong at 0.72
    QList<BoxShadow> shadows;
    QColor focusFill;      // accentSoft
    QColor action;         // accent
    QColor disabledAction; // textTertiary
    QColor close;          // textSecondary

    static AppToastTokens of(const AppColorPalette &palette);
    QVariantList shadowList() const { return BoxShadow::toVariantList(shadows); }
};

class AppNavigationTokens {
public:
    // Vertical gradient from the bottom centre (the colour at half its own opacity) to the top
    // centre (the colour itself).
    static LinearGradientStyle topMask(const QColor &color);
};

class AppChatBackgroundTokens {
    Q_GADGET
    Q_PROPERTY(QColor base MEMBER base CONSTANT)
    Q_PROPERTY(QList<QColor> highlightColors MEMBER highlightColors CONSTANT)
    Q_PROPERTY(QList<QColor> depthColors MEMBER depthColors CONSTANT)
    Q_PROPERTY(QColor dotColor MEMBER dotColor CONSTANT)
    Q_PROPERTY(AppChatDotMotionTokens dotMotion MEMBER dotMotion CONSTANT)
public:
    QColor base;                  // chatBackground
    QList<QColor> highlightColors; // chatHighlight, chatHighlightFaint, transparent
    QList<QColor> depthColors;     // transparent, chatDepthFaint, chatDepth
    QColor dotColor;              // chatDot
    AppChatDotMotionTokens dotMotion;

    static AppChatBackgroundTokens of(const AppColorPalette &palette);
};

class AppMessageTokens {
    Q_GADGET
    Q_PROPERTY(QVariantList incomingShadows READ shadowList CONSTANT)
public:
    QList<BoxShadow> incomingShadows; // none when bubbleIncomingShadow is fully transparent

    static AppMessageTokens of(const AppColorPalette &palette);
    QVariantList shadowList() const { return BoxShadow::toVariantList(incomingShadows); }
};

class AppProfileHeaderTokens {
    Q_GADGET
    Q_PROPERTY(QColor base MEMBER base CONSTANT)
public:
    QColor base; // hoverSurface

    static AppProfileHeaderTokens of(const AppColorPalette &palette);
};

} // namespace quillora
