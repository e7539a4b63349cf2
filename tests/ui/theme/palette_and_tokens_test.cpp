// The two palettes and the token families against their published values; colours are
// read by property name, the way QML reads them.

#include "ui/theme/app_color_palette.h"
#include "ui/theme/app_theme_data.h"
#include "ui/theme/app_tokens.h"
#include "ui/theme/app_typography.h"

#include <QMetaProperty>

#include <gtest/gtest.h>

using namespace quillora;

namespace {

// Pins the light and dark palettes and the styles derived from them to literal values, so that a
// changed colour, size or blur shows up as a failed check. A table lists the palette colours in
// order with both values; each row is looked up by property name and by position. The later tests
// build theme data, token families and text styles from the same two palettes. They compare the
// results either with palette members, where a token is a plain copy, or with literals, where an
// opacity has been applied.
constexpr QRgb withAccentAlpha(QRgb accent, double opacity)
{
    // Adding 0.5 before the truncating conversion rounds to the nearest step: 0.12 * 255 = 30.6,
    // plus 0.5 is 31.1, giving alpha 31 or 0x1F. The mask drops the accent's own alpha, which
    // would otherwise be merged into the new one.
    return (QRgb(opacity * 255.0 + 0.5) << 24) | (accent & 0x00FFFFFFu);
}

// One row per palette colour, with both values written as 0xAARRGGBB. The name must equal the
// property name exactly, because the lookup goes through it.
struct PaletteRow {
    const char *name;
    QRgb light;
    QRgb dark;
};

// Field order matters: the root and other code address colours by position.
const PaletteRow kPalette[] = {
    {"background", 0xFFF7F8FA, 0xFF101010},
    {"settingsBackground", 0xFFF7F8FA, 0xFF101010},
    {"searchFill", 0xFFF0F0F0, 0xFF242424},
    {"chatBackground", 0xFFF4F6F8, 0xFF101010},
    {"chatHighlight", 0x00FFFFFF, 0x10FFFFFF},
    {"chatHighlightFaint", 0x00FFFFFF, 0x05FFFFFF},
    {"chatDot", 0x170F1724, 0x12FFFFFF},
    {"chatDepthFaint", 0x030F1724, 0x12000000},
    {"chatDepth", 0x060F1724, 0x26000000},
    {"brandCanvas", 0xFFF7F8FA, 0xFF090C14},
    {"brandGlow", 0x1F606060, 0x14FFFFFF},
    {"brandGlowMid", 0x0A606060, 0x06FFFFFF},
    {"brandDotCore", 0x2E606060, 0x42FFFFFF},
    {"brandDotMid", 0x17606060, 0x24FFFFFF},
    {"brandDotEdge", 0x04606060, 0x06FFFFFF},
    {"brandVignette", 0x14F7F8FA, 0x18090C14},
    {"brandVignetteEdge", 0xB8F7F8FA, 0x88090C14},
    {"insetSurface", 0xFFEFF2F6, 0xFF121212},
    {"menuSurface", 0xFFFFFFFF, 0xFF181818},
    {"hoverSurface", 0xFFECF0F4, 0xFF1C1C1C},
    {"cardSurface", 0xFFFFFFFF, 0xFF202020},
    {"mutedSurface", 0xFFE3E8EE, 0xFF242424},
    {"placeholderSurface", 0xFFDAE2EB, 0xFF2A2A2A},
    {"selectedSurface", 0xFFCDD8E5, 0xFF343434},
    {"scrim", 0x520F1724, 0x8A000000},
    {"accent", 0xFF356FD6, 0xFF5794FF},
    {"accentText", 0xFF285FC0, 0xFF73A7FF},
    {"textPrimary", 0xFF1C2430, 0xFFF2F2F2},
    {"textSecondary", 0xFF536174, 0xFFB0B0B0},
    {"textTertiary", 0xFF7B8798, 0xFF707070},
    {"glassFill", 0xD1FFFFFF, 0xC21C1C1C},
    {"glassBorder", 0xB3FFFFFF, 0x1FFFFFFF},
    {"shadowStrong", 0x0D0F1724, 0x52000000},
    {"shadowSoft", 0x080F1724, 0x33000000},
    {"textSubtle", 0xFF6F7C8F, 0xFF858585},
    {"controlIcon", 0xFF7B8798, 0xFF7A7A7A},
    {"onAccent", 0xFFFFFFFF, 0xFFFFFFFF},
    {"badgeMuted", 0xFFA6AFBB, 0xFF5A5A5A},
    {"badgeMutedFill", 0xFFD7DDE5, 0xFF333333},
    {"onBadge", 0xFFFFFFFF, 0xFFFFFFFF},
    {"border", 0xFFDCE2EA, 0xFF282828},
    {"borderStrong", 0xFFC5CEDA, 0xFF3A3A3A},
    {"danger", 0xFFD84C62, 0xFFEE7180},
    {"success", 0xFF279D68, 0xFF45CF91},
    {"warning", 0xFFC28722, 0xFFE0A63A},
    {"bubbleIncoming", 0xFFFFFFFF, 0xFF242424},
    {"bubbleIncomingShadow", 0x120F1724, 0x00000000},
    {"bubbleIncomingText", 0xFF202936, 0xFFFFFFFF},
    {"bubbleMeta", 0xFF6F7C8F, 0xFF969696},
    {"plateSurface", 0xDDE9EDF2, 0xC7242424},
    {"noticeText", 0xFF667386, 0xFFA3A3A3},
    {"bubbleOutgoing", 0xFF356FD6, 0xFF2D6FD2},
    {"accentSoft", withAccentAlpha(0xFF356FD6, 0.12), withAccentAlpha(0xFF5794FF, 0.14)},
    {"accentBorder", withAccentAlpha(0xFF356FD6, 0.32), withAccentAlpha(0xFF5794FF, 0.38)},
};

// Reads a colour through the meta-object, so the check also fails when a member exists but is not
// exposed as a property under that name.
QRgb colorByName(const AppColorPalette &palette, const char *name)
{
    const QMetaObject &meta = AppColorPalette::staticMetaObject;
    const int index = meta.indexOfProperty(name);
    // An unknown name returns a value that no row of the table contains, so the comparison fails
    // instead of reading an invalid property.
    if (index < 0)
        return 0xDEADBEEF;
    // The palette is a gadget and not a QObject, so its properties are read with readOnGadget and
    // a pointer to the value.
    return meta.property(index).readOnGadget(&palette).value<QColor>().rgba();
}

// Compares in 8 bits per channel. QColor itself stores 16 bits per channel and its equality looks
// at those, so colours that look the same in hex could still differ there.
QRgb rgba(const QColor &color)
{
    return color.rgba();
}

} // namespace

TEST(AppColorPalette, EveryColourHasItsValueInBothPalettes)
{
    // This has to stop the test on a mismatch, since the loop uses the table index in the
    // palette's own lists. A colour added to the palette without a row here fails at this point.
    ASSERT_EQ(std::size(kPalette), std::size_t(AppColorPalette::kColorCount));
    for (std::size_t i = 0; i < std::size(kPalette); ++i) {
        const PaletteRow &row = kPalette[i];
        SCOPED_TRACE(row.name);
        // Ties the position to the name, so swapping two palette fields is caught even when their
        // values are equal.
        EXPECT_STREQ(AppColorPalette::colorNames()[i], row.name);
        EXPECT_EQ(colorByName(AppColorPalette::light(), row.name), row.light);
        EXPECT_EQ(colorByName(AppColorPalette::dark(), row.name), row.dark);
        // Reads the same colour through the member pointer at this position. The pointers belong
        // to the type and serve both palettes, so one palette is enough to check their order.
        EXPECT_EQ(rgba(AppColorPalette::light().*AppColorPalette::colorMembers()[i]), row.light);
    }
}

TEST(AppColorPalette, BrightnessAndAliases)
{
    const auto &light = AppColorPalette::light();
    const auto &dark = AppColorPalette::dark();
    EXPECT_EQ(light.brightness, Brightness::Light);
    EXPECT_EQ(dark.brightness, Brightness::Dark);
    // Compares addresses: the lookup by brightness must hand out the shared palette object itself,
    // not a copy.
    EXPECT_EQ(&AppColorPalette::of(Brightness::Dark), &dark);
    EXPECT_EQ(light.textMuted(), light.textTertiary);
    EXPECT_EQ(dark.textMuted(), dark.textTertiary);
    // The alias is a property too, although it has no row in the table and does not count as a
    // colour of its own.
    EXPECT_EQ(colorByName(dark, "textMuted"), rgba(dark.textTertiary));
    EXPECT_FALSE(light == dark);
}

TEST(AppThemeData, ExtensionsAndSharedStyles)
{
    const AppThemeData light = AppThemeData::forPalette(AppColorPalette::light());
    const AppThemeData dark = AppThemeData::forPalette(AppColorPalette::dark());
    // Hover and selection carry the values of hoverSurface and selectedSurface from the table
    // above.
    EXPECT_EQ(rgba(light.listState.hover), 0xFFECF0F4u);
    EXPECT_EQ(rgba(light.listState.selected), 0xFFCDD8E5u);
    // Thumb and track share one base colour per theme, white on dark and 0x0F1724 on light, and
    // differ only in alpha: 0x38 for the thumb and 0x0A for the track.
    EXPECT_EQ(rgba(dark.scrollbar.thumb), 0x38FFFFFFu);
    EXPECT_EQ(rgba(dark.scrollbar.track), 0x0AFFFFFFu);
    EXPECT_EQ(rgba(light.scrollbar.thumb), 0x380F1724u);
    EXPECT_EQ(rgba(light.scrollbar.track), 0x0A0F1724u);
    // The scheme's roles repeat palette values: primary is the accent, the dark surface equals the
    // dark background and the outline equals the border.
    EXPECT_EQ(rgba(light.colorScheme.primary), 0xFF356FD6u);
    EXPECT_EQ(rgba(light.colorScheme.onPrimary), 0xFFFFFFFFu);
    EXPECT_EQ(rgba(dark.colorScheme.surface), 0xFF101010u);
    EXPECT_EQ(rgba(dark.colorScheme.outline), 0xFF282828u);
    EXPECT_EQ(rgba(light.tooltip.fill), 0xFFFFFFFFu);
    EXPECT_EQ(rgba(light.tooltip.border), 0xFFC5CEDAu);
    EXPECT_EQ(light.tooltip.radius, 8);
    EXPECT_EQ(light.tooltip.waitMs, 2000);
    EXPECT_EQ(light.tooltip.verticalOffset, 12);
    EXPECT_FALSE(light.tooltip.preferBelow);
    // Alpha 0x66 is 102 of 255, or 40 percent black.
    EXPECT_EQ(rgba(light.tooltip.shadow.color), 0x66000000u);
    EXPECT_EQ(light.tooltip.shadow.offset, QPointF(0, 4));
    EXPECT_EQ(light.tooltip.shadow.blur, 12);
    // The same values as labelSmall in the typography test below, compared as a whole so that one
    // differing field is enough to fail.
    EXPECT_EQ(light.tooltip.textStyle, (TextStyle{light.palette.textPrimary, 10, 600, 1.2, 0}));
    EXPECT_EQ(rgba(dark.dividerColor), 0xFF282828u);
    EXPECT_EQ(light.iconSize, 20);
    EXPECT_EQ(rgba(light.iconColor), 0xFF536174u);
    EXPECT_EQ(light.navigationBarHeight, 64);
    // Compared with the palette member and not with a literal, since accentSoft already has its
    // value checked in the table.
    EXPECT_EQ(rgba(dark.navigationBarIndicator), rgba(dark.palette.accentSoft));
    EXPECT_EQ(rgba(light.progressTrack), 0xFFE3E8EEu);
}

TEST(AppTokens, GlassTokensPerBrightness)
{
    const auto light = AppGlassTokens::of(AppColorPalette::light());
    const auto dark = AppGlassTokens::of(AppColorPalette::dark());
    EXPECT_EQ(rgba(light.fill), 0xD1FFFFFFu);
    EXPECT_EQ(rgba(dark.border), 0x1FFFFFFFu);
    // 0.06 * 255 = 15.3 rounds to 15, or 0x0F, over the textPrimary colour of the light palette.
    EXPECT_EQ(rgba(light.interactiveFill), 0x0F1C2430u); // textPrimary at 0.06
    // 0.1 * 255 = 25.5 is the halfway case and has to round up to 26, or 0x1A. Truncating would
    // give 0x19.
    EXPECT_EQ(rgba(dark.onGlassSurface), 0x1AF2F2F2u);   // textPrimary at 0.1
    // The count is asserted because the next lines index into the list.
    ASSERT_EQ(light.shadows.size(), 2);
    // Both themes take their shadow colours from shadowStrong and shadowSoft. The light ones have
    // no offset and a small blur, while the dark ones are shifted down by 10 and 2 with a wider
    // blur.
    EXPECT_EQ(light.shadows[0], (BoxShadow{QColor::fromRgba(0x0D0F1724), {0, 0}, 6, 0}));
    EXPECT_EQ(light.shadows[1], (BoxShadow{QColor::fromRgba(0x080F1724), {0, 0}, 2, 0}));
    ASSERT_EQ(dark.shadows.size(), 2);
    EXPECT_EQ(dark.shadows[0], (BoxShadow{QColor::fromRgba(0x52000000), {0, 10}, 24, 0}));
    EXPECT_EQ(dark.shadows[1], (BoxShadow{QColor::fromRgba(0x33000000), {0, 2}, 6, 0}));
    EXPECT_FALSE(light.borderGradient.has_value());
    // Only the dark theme has a gradient border. The assertion guards the dereferences of the
    // optional that follow.
    ASSERT_TRUE(dark.borderGradient.has_value());
    EXPECT_EQ(dark.borderGradient->begin, QPointF(-1, -1));
    EXPECT_EQ(dark.borderGradient->end, QPointF(1, 1));
    // Four stops for four colours: the two lists have to stay the same length, with the stops
    // rising from 0 to 1.
    EXPECT_EQ(dark.borderGradient->stops, (QList<double>{0, 0.28, 0.68, 1.0}));
    ASSERT_EQ(dark.borderGradient->colors.size(), 4);
    // The alphas follow from the opacities: 0.14 * 255 = 35.7 gives 0x24, 0.08 * 255 = 20.4 gives
    // 0x14 and 0.04 * 255 = 10.2 gives 0x0A. The second colour is tinted with the accent, the
    // others with textPrimary.
    EXPECT_EQ(rgba(dark.borderGradient->colors[0]), 0x24F2F2F2u); // 0.14
    EXPECT_EQ(rgba(dark.borderGradient->colors[1]), 0x145794FFu); // accent 0.08
    EXPECT_EQ(rgba(dark.borderGradient->colors[2]), 0x0AF2F2F2u); // 0.04
    EXPECT_EQ(rgba(dark.borderGradient->colors[3]), 0x1AF2F2F2u); // 0.1
}

TEST(AppTokens, ControlToastAndOtherFamilies)
{
    const auto &lp = AppColorPalette::light();
    const auto &dp = AppColorPalette::dark();
    const auto control = AppControlTokens::of(lp);
    // The primary control inverts the page: it is filled with the text colour and labelled in the
    // background colour.
    EXPECT_EQ(control.primary, lp.textPrimary);
    EXPECT_EQ(control.onPrimary, lp.background);
    // Hover and press keep the textPrimary colour and only lower its opacity: 0.92 * 255 = 234.6
    // gives 235, or 0xEB, and 0.82 * 255 = 209.1 gives 209, or 0xD1.
    EXPECT_EQ(rgba(control.actionHovered), 0xEB1C2430u); // 0.92
    EXPECT_EQ(rgba(control.actionPressed), 0xD11C2430u); // 0.82
    EXPECT_EQ(control.selectedSurface, lp.selectedSurface);
    EXPECT_EQ(control.selectedBorder, lp.borderStrong);
    EXPECT_EQ(control.fieldBorder, lp.border);
    EXPECT_EQ(control.disabled, lp.mutedSurface);

    const auto toastLight = AppToastTokens::of(lp);
    const auto toastDark = AppToastTokens::of(dp);
    EXPECT_EQ(toastLight.surface, lp.cardSurface);
    // 0.72 * 255 = 183.6 rounds to 184, or 0xB8.
    EXPECT_EQ(rgba(toastLight.border), 0xB8C5CEDAu); // borderStrong at 0.72
    EXPECT_EQ(toastLight.focusFill, lp.accentSoft);
    EXPECT_EQ(toastLight.action, lp.accent);
    EXPECT_EQ(toastLight.disabledAction, lp.textTertiary);
    EXPECT_EQ(toastLight.close, lp.textSecondary);
    ASSERT_EQ(toastLight.shadows.size(), 2);
    // The strong shadow differs between the themes in its colour and its blur, 12 on light and 18
    // on dark; the offset and the last value are shared.
    EXPECT_EQ(toastLight.shadows[0], (BoxShadow{lp.shadowStrong, {0, 6}, 12, -2}));
    EXPECT_EQ(toastDark.shadows[0], (BoxShadow{dp.shadowStrong, {0, 6}, 18, -2}));
    EXPECT_EQ(toastDark.shadows[1], (BoxShadow{dp.shadowSoft, {0, 1}, 4, 0}));

    const LinearGradientStyle mask = AppNavigationTokens::topMask(QColor::fromRgba(0xFF101010));
    EXPECT_EQ(mask.begin, QPointF(0, 1));
    EXPECT_EQ(mask.end, QPointF(0, -1));
    // The mask is built from the one colour passed in: about half opaque (0x80) at the begin point
    // and fully opaque at the end point, with the red, green and blue parts unchanged.
    EXPECT_EQ(rgba(mask.colors[0]), 0x80101010u);
    EXPECT_EQ(rgba(mask.colors[1]), 0xFF101010u);

    const auto chatLight = AppChatBackgroundTokens::of(lp);
    const auto chatDark = AppChatBackgroundTokens::of(dp);
    EXPECT_EQ(chatLight.base, lp.chatBackground);
    // The highlight fades out, so its transparent colour comes last. The depth list below runs the
    // other way, from transparent to its strongest colour, so the order of the entries matters in
    // both.
    EXPECT_EQ(chatDark.highlightColors,
              (QList<QColor>{dp.chatHighlight, dp.chatHighlightFaint, QColor::fromRgba(0)}));
    EXPECT_EQ(chatDark.depthColors,
              (QList<QColor>{QColor::fromRgba(0), dp.chatDepthFaint, dp.chatDepth}));
    EXPECT_EQ(chatDark.dotColor, dp.chatDot);
    EXPECT_EQ(chatDark.dotMotion, AppChatDotMotionTokens::dark());
    EXPECT_EQ(chatLight.dotMotion, AppChatDotMotionTokens::light());
    // Pins the motion numbers themselves. The two checks above only show that each brightness
    // picks its own set.
    EXPECT_EQ(AppChatDotMotionTokens::dark(),
              (AppChatDotMotionTokens{145.0, 1.5, 0.44, 0.09, 32.0, 8.0, 15.0, 0.001}));
    EXPECT_EQ(AppChatDotMotionTokens::light(),
              (AppChatDotMotionTokens{150.0, 1.8, 0.42, 0.12, 34.0, 10.0, 18.0, 0.001}));

    // Dark incoming bubbles have a fully transparent shadow colour: no shadow at all.
    EXPECT_TRUE(AppMessageTokens::of(dp).incomingShadows.isEmpty());
    // The light shadow colour has alpha 0x12, so exactly one shadow is expected, in contrast to
    // the empty list for the dark palette.
    EXPECT_EQ(AppMessageTokens::of(lp).incomingShadows,
              (QList<BoxShadow>{{QColor::fromRgba(0x120F1724), {0, 2}, 8, 0}}));
    EXPECT_EQ(AppProfileHeaderTokens::of(dp).base, dp.hoverSurface);
}

TEST(AppTypography, TextScaleAndNamedStyles)
{
    const auto &p = AppColorPalette::light();
    const auto t = AppTypography::of(p);
    struct Row {
        const char *name;
        TextStyle actual;
        TextStyle expected;
    };
    const QColor primary = p.textPrimary;
    // Most styles use textPrimary; secondary and metaSecondary use textSecondary, and navSubtitle
    // uses textTertiary. Each row is compared as a whole, so a change of colour, size, weight or
    // line height in one style fails under its name.
    const Row rows[] = {
        {"headlineSmall", t.headlineSmall, {primary, 24, 700, 1.2, 0}},
        {"titleLarge", t.titleLarge, {primary, 20, 700, 1.25, 0}},
        {"titleSmall", t.titleSmall, {primary, 16, 600, 1.35, 0}},
        {"bodyLarge", t.bodyLarge, {primary, 16, 400, 1.45, 0}},
        {"bodyMedium", t.bodyMedium, {primary, 14, 400, 1.45, 0}},
        {"bodySmall", t.bodySmall, {primary, 13, 400, 1.4, 0}},
        {"labelMedium", t.labelMedium, {primary, 12, 600, 1.35, 0}},
        {"labelSmall", t.labelSmall, {primary, 10, 600, 1.2, 0}},
        {"secondary", t.secondary, {p.textSecondary, 12, 400, 1.4, 0}},
        {"metaSecondary", t.metaSecondary, {p.textSecondary, 11, 400, 1.35, 0}},
        {"navTitle", t.navTitle, {primary, 17, 600, 1.3, 0}},
        {"navSubtitle", t.navSubtitle, {p.textTertiary, 12, 400, 1.4, 0}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.actual, row.expected);
    }
}
