/*
 * Holds the light and dark palettes and the colour arithmetic used with them. One ordered list of
 * member pointers is the backbone: building a palette and comparing two both walk it, while the
 * name table and the two tables of values run parallel to it by index. The compiler does not check
 * that pairing, so a colour that is added, removed or moved must change at the same position in
 * all four lists, and the count must follow. Each palette is built on first use and shared by
 * reference from then on.
 */
#include "ui/theme/app_color_palette.h"

#include <algorithm>
#include <cmath>

namespace quillora {

QColor withOpacity(const QColor &color, double opacity)
{
    QColor result = color;
    // This replaces the alpha instead of scaling it: a colour at alpha 46 given 0.5 comes out at
    // 128, not 23. A caller that wants scaling passes alphaF() times its factor, as the brand dot
    // shading does. The clamp keeps the value within the 0 to 255 that setAlpha accepts, and
    // rounding turns 0.12 into 31 (30.6).
    result.setAlpha(static_cast<int>(std::lround(std::clamp(opacity, 0.0, 1.0) * 255.0)));
    return result;
}

// Blends the 8-bit channels unpremultiplied, alpha included, so the RGB of a fully transparent
// colour still affects the result. That is why a colour meant to fade in should carry its real RGB
// at alpha 0.
QColor lerpColor(const QColor &a, const QColor &b, double t)
{
    const auto mix = [t](int x, int y) {
        // Only the result is clamped, not t: a t outside 0 to 1 continues along the same line
        // until a channel reaches 0 or 255. Between 16 and 247, t = 0.5 gives 131.5, which rounds
        // to 132.
        return static_cast<int>(std::lround(std::clamp(x + (y - x) * t, 0.0, 255.0)));
    };
    return QColor(mix(a.red(), b.red()), mix(a.green(), b.green()), mix(a.blue(), b.blue()),
                  mix(a.alpha(), b.alpha()));
}

namespace {

using Colors = std::array<QColor, AppColorPalette::kColorCount>;

// Pairs values with members purely by position. A table with too many entries does not compile,
// but one with too few does, and its last colours are then default-constructed, invalid QColors;
// two swapped entries compile as well.
AppColorPalette make(Brightness brightness, const Colors &colors)
{
    AppColorPalette palette;
    // The brightness is not in the member list, so it is set here and compared separately in
    // operator==.
    palette.brightness = brightness;
    const auto &members = AppColorPalette::colorMembers();
    for (std::size_t i = 0; i < members.size(); ++i)
        palette.*members[i] = colors[i];
    return palette;
}

} // namespace

const std::array<QColor AppColorPalette::*, AppColorPalette::kColorCount> &
AppColorPalette::colorMembers()
{
    // This order decides which member each table value lands in. The array's size is fixed, so a
    // pointer left out would leave a null member pointer at the end, and using it in make() or
    // operator== is undefined behaviour. As a function-local static the list is built on the first
    // call, so it is ready even when another static's initialisation asks for a palette.
    static const std::array<QColor AppColorPalette::*, kColorCount> members = {
    &AppColorPalette::background,
    &AppColorPalette::settingsBackground,
    &AppColorPalette::searchFill,
    &AppColorPalette::chatBackground,
    &AppColorPalette::chatHighlight,
    &AppColorPalette::chatHighlightFaint,
    &AppColorPalette::chatDot,
    &AppColorPalette::chatDepthFaint,
    &AppColorPalette::chatDepth,
    &AppColorPalette::brandCanvas,
    &AppColorPalette::brandGlow,
    &AppColorPalette::brandGlowMid,
    &AppColorPalette::brandDotCore,
    &AppColorPalette::brandDotMid,
    &AppColorPalette::brandDotEdge,
    &AppColorPalette::brandVignette,
    &AppColorPalette::brandVignetteEdge,
    &AppColorPalette::insetSurface,
    &AppColorPalette::menuSurface,
    &AppColorPalette::hoverSurface,
    &AppColorPalette::cardSurface,
    &AppColorPalette::mutedSurface,
    &AppColorPalette::placeholderSurface,
    &AppColorPalette::selectedSurface,
    &AppColorPalette::scrim,
    &AppColorPalette::accent,
    &AppColorPalette::accentText,
    &AppColorPalette::textPrimary,
    &AppColorPalette::textSecondary,
    &AppColorPalette::textTertiary,
    &AppColorPalette::glassFill,
    &AppColorPalette::glassBorder,
    &AppColorPalette::shadowStrong,
    &AppColorPalette::shadowSoft,
    &AppColorPalette::textSubtle,
    &AppColorPalette::controlIcon,
    &AppColorPalette::onAccent,
    &AppColorPalette::badgeMuted,
    &AppColorPalette::badgeMutedFill,
    &AppColorPalette::onBadge,
    &AppColorPalette::border,
    &AppColorPalette::borderStrong,
    &AppColorPalette::danger,
    &AppColorPalette::success,
    &AppColorPalette::warning,
    &AppColorPalette::bubbleIncoming,
    &AppColorPalette::bubbleIncomingShadow,
    &AppColorPalette::bubbleIncomingText,
    &AppColorPalette::bubbleMeta,
    &AppColorPalette::plateSurface,
    &AppColorPalette::noticeText,
    &AppColorPalette::bubbleOutgoing,
    &AppColorPalette::accentSoft,
    &AppColorPalette::accentBorder
    };
    return members;
}

const std::array<const char *, AppColorPalette::kColorCount> &AppColorPalette::colorNames()
{
    // Entry i names the member at index i of colorMembers(), spelled like the member, so one index
    // serves both lists. A name left out would shift the later ones and leave a null pointer at
    // the end.
    static const std::array<const char *, kColorCount> names = {
    "background",
    "settingsBackground",
    "searchFill",
    "chatBackground",
    "chatHighlight",
    "chatHighlightFaint",
    "chatDot",
    "chatDepthFaint",
    "chatDepth",
    "brandCanvas",
    "brandGlow",
    "brandGlowMid",
    "brandDotCore",
    "brandDotMid",
    "brandDotEdge",
    "brandVignette",
    "brandVignetteEdge",
    "insetSurface",
    "menuSurface",
    "hoverSurface",
    "cardSurface",
    "mutedSurface",
    "placeholderSurface",
    "selectedSurface",
    "scrim",
    "accent",
    "accentText",
    "textPrimary",
    "textSecondary",
    "textTertiary",
    "glassFill",
    "glassBorder",
    "shadowStrong",
    "shadowSoft",
    "textSubtle",
    "controlIcon",
    "onAccent",
    "badgeMuted",
    "badgeMutedFill",
    "onBadge",
    "border",
    "borderStrong",
    "danger",
    "success",
    "warning",
    "bubbleIncoming",
    "bubbleIncomingShadow",
    "bubbleIncomingText",
    "bubbleMeta",
    "plateSurface",
    "noticeText",
    "bubbleOutgoing",
    "accentSoft",
    "accentBorder"
    };
    return names;
}

const AppColorPalette &AppColorPalette::light()
{
    // Values are 0xAARRGGBB, and fromRgba keeps the alpha byte that QColor's QRgb constructor
    // ignores: 0x170F1724 is the RGB 0F1724 at alpha 23, about 9 %. The names beside the values
    // are labels only; position decides. accentSoft and accentBorder repeat the accent's RGB with
    // alphas 31 and 82, and bubbleOutgoing repeats it opaque, so a new accent has to be entered in
    // each of them. The chat highlights have alpha 0, which leaves that layer invisible in this
    // palette.
    static const AppColorPalette palette = make(Brightness::Light, Colors{
        /* background */ QColor::fromRgba(0xFFF7F8FA),
        /* settingsBackground */ QColor::fromRgba(0xFFF7F8FA),
        /* searchFill */ QColor::fromRgba(0xFFF0F0F0),
        /* chatBackground */ QColor::fromRgba(0xFFF4F6F8),
        /* chatHighlight */ QColor::fromRgba(0x00FFFFFF),
        /* chatHighlightFaint */ QColor::fromRgba(0x00FFFFFF),
        /* chatDot */ QColor::fromRgba(0x170F1724),
        /* chatDepthFaint */ QColor::fromRgba(0x030F1724),
        /* chatDepth */ QColor::fromRgba(0x060F1724),
        /* brandCanvas */ QColor::fromRgba(0xFFF7F8FA),
        /* brandGlow */ QColor::fromRgba(0x1F606060),
        /* brandGlowMid */ QColor::fromRgba(0x0A606060),
        /* brandDotCore */ QColor::fromRgba(0x2E606060),
        /* brandDotMid */ QColor::fromRgba(0x17606060),
        /* brandDotEdge */ QColor::fromRgba(0x04606060),
        /* brandVignette */ QColor::fromRgba(0x14F7F8FA),
        /* brandVignetteEdge */ QColor::fromRgba(0xB8F7F8FA),
        /* insetSurface */ QColor::fromRgba(0xFFEFF2F6),
        /* menuSurface */ QColor::fromRgba(0xFFFFFFFF),
        /* hoverSurface */ QColor::fromRgba(0xFFECF0F4),
        /* cardSurface */ QColor::fromRgba(0xFFFFFFFF),
        /* mutedSurface */ QColor::fromRgba(0xFFE3E8EE),
        /* placeholderSurface */ QColor::fromRgba(0xFFDAE2EB),
        /* selectedSurface */ QColor::fromRgba(0xFFCDD8E5),
        /* scrim */ QColor::fromRgba(0x520F1724),
        /* accent */ QColor::fromRgba(0xFF356FD6),
        /* accentText */ QColor::fromRgba(0xFF285FC0),
        /* textPrimary */ QColor::fromRgba(0xFF1C2430),
        /* textSecondary */ QColor::fromRgba(0xFF536174),
        /* textTertiary */ QColor::fromRgba(0xFF7B8798),
        /* glassFill */ QColor::fromRgba(0xD1FFFFFF),
        /* glassBorder */ QColor::fromRgba(0xB3FFFFFF),
        /* shadowStrong */ QColor::fromRgba(0x0D0F1724),
        /* shadowSoft */ QColor::fromRgba(0x080F1724),
        /* textSubtle */ QColor::fromRgba(0xFF6F7C8F),
        /* controlIcon */ QColor::fromRgba(0xFF7B8798),
        /* onAccent */ QColor::fromRgba(0xFFFFFFFF),
        /* badgeMuted */ QColor::fromRgba(0xFFA6AFBB),
        /* badgeMutedFill */ QColor::fromRgba(0xFFD7DDE5),
        /* onBadge */ QColor::fromRgba(0xFFFFFFFF),
        /* border */ QColor::fromRgba(0xFFDCE2EA),
        /* borderStrong */ QColor::fromRgba(0xFFC5CEDA),
        /* danger */ QColor::fromRgba(0xFFD84C62),
        /* success */ QColor::fromRgba(0xFF279D68),
        /* warning */ QColor::fromRgba(0xFFC28722),
        /* bubbleIncoming */ QColor::fromRgba(0xFFFFFFFF),
        /* bubbleIncomingShadow */ QColor::fromRgba(0x120F1724),
        /* bubbleIncomingText */ QColor::fromRgba(0xFF202936),
        /* bubbleMeta */ QColor::fromRgba(0xFF6F7C8F),
        /* plateSurface */ QColor::fromRgba(0xDDE9EDF2),
        /* noticeText */ QColor::fromRgba(0xFF667386),
        /* bubbleOutgoing */ QColor::fromRgba(0xFF356FD6),
        /* accentSoft */ withOpacity(QColor::fromRgba(0xFF356FD6), 0.12),
        /* accentBorder */ withOpacity(QColor::fromRgba(0xFF356FD6), 0.32)
    });
    return palette;
}

const AppColorPalette &AppColorPalette::dark()
{
    // The order must match the light table entry for entry. accentSoft and accentBorder again
    // repeat the accent's RGB, here with alphas 36 and 97, but bubbleOutgoing has a colour of its
    // own and does not follow the accent. From insetSurface to selectedSurface the greys rise
    // steadily, 0x12 to 0x34, so changing one can upset its order with its neighbours.
    // bubbleIncomingShadow is fully transparent, so incoming bubbles get no visible shadow from
    // it.
    static const AppColorPalette palette = make(Brightness::Dark, Colors{
        /* background */ QColor::fromRgba(0xFF101010),
        /* settingsBackground */ QColor::fromRgba(0xFF101010),
        /* searchFill */ QColor::fromRgba(0xFF242424),
        /* chatBackground */ QColor::fromRgba(0xFF101010),
        /* chatHighlight */ QColor::fromRgba(0x10FFFFFF),
        /* chatHighlightFaint */ QColor::fromRgba(0x05FFFFFF),
        /* chatDot */ QColor::fromRgba(0x12FFFFFF),
        /* chatDepthFaint */ QColor::fromRgba(0x12000000),
        /* chatDepth */ QColor::fromRgba(0x26000000),
        /* brandCanvas */ QColor::fromRgba(0xFF090C14),
        /* brandGlow */ QColor::fromRgba(0x14FFFFFF),
        /* brandGlowMid */ QColor::fromRgba(0x06FFFFFF),
        /* brandDotCore */ QColor::fromRgba(0x42FFFFFF),
        /* brandDotMid */ QColor::fromRgba(0x24FFFFFF),
        /* brandDotEdge */ QColor::fromRgba(0x06FFFFFF),
        /* brandVignette */ QColor::fromRgba(0x18090C14),
        /* brandVignetteEdge */ QColor::fromRgba(0x88090C14),
        /* insetSurface */ QColor::fromRgba(0xFF121212),
        /* menuSurface */ QColor::fromRgba(0xFF181818),
        /* hoverSurface */ QColor::fromRgba(0xFF1C1C1C),
        /* cardSurface */ QColor::fromRgba(0xFF202020),
        /* mutedSurface */ QColor::fromRgba(0xFF242424),
        /* placeholderSurface */ QColor::fromRgba(0xFF2A2A2A),
        /* selectedSurface */ QColor::fromRgba(0xFF343434),
        /* scrim */ QColor::fromRgba(0x8A000000),
        /* accent */ QColor::fromRgba(0xFF5794FF),
        /* accentText */ QColor::fromRgba(0xFF73A7FF),
        /* textPrimary */ QColor::fromRgba(0xFFF2F2F2),
        /* textSecondary */ QColor::fromRgba(0xFFB0B0B0),
        /* textTertiary */ QColor::fromRgba(0xFF707070),
        /* glassFill */ QColor::fromRgba(0xC21C1C1C),
        /* glassBorder */ QColor::fromRgba(0x1FFFFFFF),
        /* shadowStrong */ QColor::fromRgba(0x52000000),
        /* shadowSoft */ QColor::fromRgba(0x33000000),
        /* textSubtle */ QColor::fromRgba(0xFF858585),
        /* controlIcon */ QColor::fromRgba(0xFF7A7A7A),
        /* onAccent */ QColor::fromRgba(0xFFFFFFFF),
        /* badgeMuted */ QColor::fromRgba(0xFF5A5A5A),
        /* badgeMutedFill */ QColor::fromRgba(0xFF333333),
        /* onBadge */ QColor::fromRgba(0xFFFFFFFF),
        /* border */ QColor::fromRgba(0xFF282828),
        /* borderStrong */ QColor::fromRgba(0xFF3A3A3A),
        /* danger */ QColor::fromRgba(0xFFEE7180),
        /* success */ QColor::fromRgba(0xFF45CF91),
        /* warning */ QColor::fromRgba(0xFFE0A63A),
        /* bubbleIncoming */ QColor::fromRgba(0xFF242424),
        /* bubbleIncomingShadow */ QColor::fromRgba(0x00000000),
        /* bubbleIncomingText */ QColor::fromRgba(0xFFFFFFFF),
        /* bubbleMeta */ QColor::fromRgba(0xFF969696),
        /* plateSurface */ QColor::fromRgba(0xC7242424),
        /* noticeText */ QColor::fromRgba(0xFFA3A3A3),
        /* bubbleOutgoing */ QColor::fromRgba(0xFF2D6FD2),
        /* accentSoft */ withOpacity(QColor::fromRgba(0xFF5794FF), 0.14),
        /* accentBorder */ withOpacity(QColor::fromRgba(0xFF5794FF), 0.38)
    });
    return palette;
}

const AppColorPalette &AppColorPalette::of(Brightness brightness)
{
    // Any value other than Dark gets the light palette. The result refers to a shared static, so
    // callers can hold the reference without copying, and equal arguments give the same object.
    return brightness == Brightness::Dark ? dark() : light();
}

bool AppColorPalette::operator==(const AppColorPalette &other) const
{
    // Brightness is compared first because it settles light against dark without walking the
    // colours.
    if (brightness != other.brightness)
        return false;
    // Going through the member list brings a new colour into the comparison as soon as it is
    // listed there; if it were left out, palettes differing only in that colour would compare
    // equal.
    for (const auto member : colorMembers()) {
        // QColor equality is exact and includes alpha and the colour model, so the same shade
        // stored as HSV counts as different from its RGB form.
        if (this->*member != other.*member)
            return false;
    }
    return true;
}

} // namespace quillora

#include "moc_app_color_palette.cpp"
