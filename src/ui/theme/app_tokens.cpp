/*
 * Derives each token family from a palette in one pass, with no state kept between calls. Most
 * values are copies or faded copies of palette colours; isDark() decides where the two themes
 * differ in structure, as in glass shadows and borders.
 */
#include "ui/theme/app_tokens.h"

namespace quillora {

AppGlassTokens AppGlassTokens::of(const AppColorPalette &p)
{
    AppGlassTokens t;
    t.fill = p.glassFill;
    t.border = p.glassBorder;
    // The opacity becomes an 8-bit alpha: 0.06 * 255 = 15.3, stored as 15.
    t.interactiveFill = withOpacity(p.textPrimary, 0.06);
    t.onGlassSurface = withOpacity(p.textPrimary, 0.1);
    if (p.isDark()) {
        t.shadows = {{p.shadowStrong, {0, 10}, 24, 0}, {p.shadowSoft, {0, 2}, 6, 0}};
        // Colours and stops pair up by index, running from the top left corner to the bottom
        // right. Light palettes leave the optional unset, so hasBorderGradient() is false and QML
        // reads an empty gradient.
        t.borderGradient = LinearGradientStyle{
            {-1, -1},
            {1, 1},
            {withOpacity(p.textPrimary, 0.14), withOpacity(p.accent, 0.08),
             withOpacity(p.textPrimary, 0.04), withOpacity(p.textPrimary, 0.1)},
            {0.0, 0.28, 0.68, 1.0}};
    } else {
        t.shadows = {{p.shadowStrong, {0, 0}, 6, 0}, {p.shadowSoft, {0, 0}, 2, 0}};
    }
    return t;
}

AppControlTokens AppControlTokens::of(const AppColorPalette &p)
{
    return {p.textPrimary,
            p.background,
            withOpacity(p.textPrimary, 0.92),
            withOpacity(p.textPrimary, 0.82),
            p.selectedSurface,
            p.borderStrong,
            p.border,
            p.mutedSurface};
}

AppToastTokens AppToastTokens::of(const AppColorPalette &p)
{
    AppToastTokens t;
    t.surface = p.cardSurface;
    t.border = withOpacity(p.borderStrong, 0.72);
    t.shadows = {{p.shadowStrong, {0, 6}, p.isDark() ? 18.0 : 12.0, -2},
                 {p.shadowSoft, {0, 1}, 4, 0}};
    t.focusFill = p.accentSoft;
    t.action = p.accent;
    t.disabledAction = p.textTertiary;
    t.close = p.textSecondary;
    return t;
}

LinearGradientStyle AppNavigationTokens::topMask(const QColor &color)
{
    QColor faded = color;
    // Halves the colour's own alpha instead of setting a fixed one, so a translucent colour stays
    // proportional: 255 gives 128, 100 gives 50.
    faded.setAlpha(qRound(color.alpha() * 0.5));
    return {{0, 1}, {0, -1}, {faded, color}, {0.0, 1.0}};
}

AppChatBackgroundTokens AppChatBackgroundTokens::of(const AppColorPalette &p)
{
    // Both lists fade to or from this value, the highlight at its end and the depth at its start.
    const QColor transparent = QColor::fromRgba(0x00000000);
    return {p.chatBackground,
            {p.chatHighlight, p.chatHighlightFaint, transparent},
            {transparent, p.chatDepthFaint, p.chatDepth},
            p.chatDot,
            p.isDark() ? AppChatDotMotionTokens::dark() : AppChatDotMotionTokens::light()};
}

AppMessageTokens AppMessageTokens::of(const AppColorPalette &p)
{
    AppMessageTokens t;
    // Skipping a fully transparent shadow keeps the list empty, so no invisible shadow is passed
    // on for painting.
    if (p.bubbleIncomingShadow.alpha() != 0)
        t.incomingShadows = {{p.bubbleIncomingShadow, {0, 2}, 8, 0}};
    return t;
}

AppProfileHeaderTokens AppProfileHeaderTokens::of(const AppColorPalette &p)
{
    return {p.hoverSurface};
}

} // namespace quillora

#include "moc_app_tokens.cpp"
