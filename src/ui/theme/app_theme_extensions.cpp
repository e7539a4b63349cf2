/*
 * Supplies the theme's extension values: row states come from the palette, while scrollbar colours
 * and dot motion are fixed sets chosen by brightness. The lerp functions blend field by field and
 * return new values, leaving both inputs untouched.
 */
#include "ui/theme/app_theme_extensions.h"

namespace quillora {

AppListStateColors AppListStateColors::fromPalette(const AppColorPalette &palette)
{
    return {palette.hoverSurface, palette.selectedSurface};
}

AppListStateColors AppListStateColors::lerp(const AppListStateColors &a,
                                            const AppListStateColors &b, double t)
{
    return {lerpColor(a.hover, b.hover, t), lerpColor(a.selected, b.selected, t)};
}

AppScrollbarColors AppScrollbarColors::forBrightness(Brightness brightness)
{
    // fromRgba reads 0xAARRGGBB: 0x38 is alpha 56 of 255, about 22%, and 0x0A is 10, about 4%.
    if (brightness == Brightness::Dark)
        return {QColor::fromRgba(0x38FFFFFF), QColor::fromRgba(0x0AFFFFFF)};
    return {QColor::fromRgba(0x380F1724), QColor::fromRgba(0x0A0F1724)};
}

AppScrollbarColors AppScrollbarColors::lerp(const AppScrollbarColors &a,
                                            const AppScrollbarColors &b, double t)
{
    return {lerpColor(a.thumb, b.thumb, t), lerpColor(a.track, b.track, t)};
}

const AppChatDotMotionTokens &AppChatDotMotionTokens::dark()
{
    // Values follow the field order. falloff scales with radius, so the halo is 145 * 0.44 = 63.8
    // px wide.
    static const AppChatDotMotionTokens tokens{145.0, 1.5, 0.44, 0.09, 32.0, 8.0, 15.0, 0.001};
    return tokens;
}

const AppChatDotMotionTokens &AppChatDotMotionTokens::light()
{
    static const AppChatDotMotionTokens tokens{150.0, 1.8, 0.42, 0.12, 34.0, 10.0, 18.0, 0.001};
    return tokens;
}

} // namespace quillora

#include "moc_app_theme_extensions.cpp"
