/*
 * Defines the palette as a plain value type that feeds the rest of the theme:
 * AppThemeData::forPalette and the `of` factories of the token families copy or fade its colours
 * into values of their own. Those results are snapshots, so editing a palette afterwards does not
 * reach a theme or token already built from it. The brightness field steers the choices a colour
 * cannot express, such as which scrollbar colours or dot-motion numbers apply.
 */
#pragma once
// The two fixed colour palettes of the application, light and dark: a brightness and 54 named
// colours. Every colour on screen comes from one of them, directly or through the token families
// (app_tokens.h). QML reads them as `Theme.colors.<name>`.

#include "core/platform/platform_brightness.h"

#include <QColor>
#include <QObject>

#include <array>

namespace quillora {

// `color` with its alpha replaced by `opacity` (0 to 1), rounded to 8 bits.
QColor withOpacity(const QColor &color, double opacity);
// Linear blend of two colours, channel by channel (t = 0 gives `a`, 1 gives `b`).
QColor lerpColor(const QColor &a, const QColor &b, double t);

class AppColorPalette {
    // A MEMBER property marked CONSTANT is read-only for QML and has no change signal, so new
    // colours reach bindings only when the gadget as a whole is replaced. C++ can still assign the
    // public fields.
    Q_GADGET
    Q_PROPERTY(bool dark READ isDark CONSTANT)
    Q_PROPERTY(QColor background MEMBER background CONSTANT)
    Q_PROPERTY(QColor settingsBackground MEMBER settingsBackground CONSTANT)
    Q_PROPERTY(QColor searchFill MEMBER searchFill CONSTANT)
    Q_PROPERTY(QColor chatBackground MEMBER chatBackground CONSTANT)
    Q_PROPERTY(QColor chatHighlight MEMBER chatHighlight CONSTANT)
    Q_PROPERTY(QColor chatHighlightFaint MEMBER chatHighlightFaint CONSTANT)
    Q_PROPERTY(QColor chatDot MEMBER chatDot CONSTANT)
    Q_PROPERTY(QColor chatDepthFaint MEMBER chatDepthFaint CONSTANT)
    Q_PROPERTY(QColor chatDepth MEMBER chatDepth CONSTANT)
    Q_PROPERTY(QColor brandCanvas MEMBER brandCanvas CONSTANT)
    Q_PROPERTY(QColor brandGlow MEMBER brandGlow CONSTANT)
    Q_PROPERTY(QColor brandGlowMid MEMBER brandGlowMid CONSTANT)
    Q_PROPERTY(QColor brandDotCore MEMBER brandDotCore CONSTANT)
    Q_PROPERTY(QColor brandDotMid MEMBER brandDotMid CONSTANT)
    Q_PROPERTY(QColor brandDotEdge MEMBER brandDotEdge CONSTANT)
    Q_PROPERTY(QColor brandVignette MEMBER brandVignette CONSTANT)
    Q_PROPERTY(QColor brandVignetteEdge MEMBER brandVignetteEdge CONSTANT)
    Q_PROPERTY(QColor insetSurface MEMBER insetSurface CONSTANT)
    Q_PROPERTY(QColor menuSurface MEMBER menuSurface CONSTANT)
    Q_PROPERTY(QColor hoverSurface MEMBER hoverSurface CONSTANT)
    Q_PROPERTY(QColor cardSurface MEMBER cardSurface CONSTANT)
    Q_PROPERTY(QColor mutedSurface MEMBER mutedSurface CONSTANT)
    Q_PROPERTY(QColor placeholderSurface MEMBER placeholderSurface CONSTANT)
    Q_PROPERTY(QColor selectedSurface MEMBER selectedSurface CONSTANT)
    Q_PROPERTY(QColor scrim MEMBER scrim CONSTANT)
    Q_PROPERTY(QColor accent MEMBER accent CONSTANT)
    Q_PROPERTY(QColor accentText MEMBER accentText CONSTANT)
    Q_PROPERTY(QColor textPrimary MEMBER textPrimary CONSTANT)
    Q_PROPERTY(QColor textSecondary MEMBER textSecondary CONSTANT)
    Q_PROPERTY(QColor textTertiary MEMBER textTertiary CONSTANT)
    Q_PROPERTY(QColor glassFill MEMBER glassFill CONSTANT)
    Q_PROPERTY(QColor glassBorder MEMBER glassBorder CONSTANT)
    Q_PROPERTY(QColor shadowStrong MEMBER shadowStrong CONSTANT)
    Q_PROPERTY(QColor shadowSoft MEMBER shadowSoft CONSTANT)
    Q_PROPERTY(QColor textSubtle MEMBER textSubtle CONSTANT)
    Q_PROPERTY(QColor controlIcon MEMBER controlIcon CONSTANT)
    Q_PROPERTY(QColor onAccent MEMBER onAccent CONSTANT)
    Q_PROPERTY(QColor badgeMuted MEMBER badgeMuted CONSTANT)
    Q_PROPERTY(QColor badgeMutedFill MEMBER badgeMutedFill CONSTANT)
    Q_PROPERTY(QColor onBadge MEMBER onBadge CONSTANT)
    Q_PROPERTY(QColor border MEMBER border CONSTANT)
    Q_PROPERTY(QColor borderStrong MEMBER borderStrong CONSTANT)
    Q_PROPERTY(QColor danger MEMBER danger CONSTANT)
    Q_PROPERTY(QColor success MEMBER success CONSTANT)
    Q_PROPERTY(QColor warning MEMBER warning CONSTANT)
    Q_PROPERTY(QColor bubbleIncoming MEMBER bubbleIncoming CONSTANT)
    Q_PROPERTY(QColor bubbleIncomingShadow MEMBER bubbleIncomingShadow CONSTANT)
    Q_PROPERTY(QColor bubbleIncomingText MEMBER bubbleIncomingText CONSTANT)
    Q_PROPERTY(QColor bubbleMeta MEMBER bubbleMeta CONSTANT)
    Q_PROPERTY(QColor plateSurface MEMBER plateSurface CONSTANT)
    Q_PROPERTY(QColor noticeText MEMBER noticeText CONSTANT)
    Q_PROPERTY(QColor bubbleOutgoing MEMBER bubbleOutgoing CONSTANT)
    Q_PROPERTY(QColor accentSoft MEMBER accentSoft CONSTANT)
    Q_PROPERTY(QColor accentBorder MEMBER accentBorder CONSTANT)
    Q_PROPERTY(QColor textMuted READ textMuted CONSTANT)
    Q_PROPERTY(QColor surfaceBackground READ surfaceBackground CONSTANT)
    Q_PROPERTY(QColor inputBackground READ inputBackground CONSTANT)

public:
    // Length of both tables below. It counts the QColor fields from background to accentBorder,
    // not brightness or the three aliases. A new colour needs a field, a property, a higher count
    // and an entry in each table; the compiler does not compare this number with the fields.
    static constexpr int kColorCount = 54;

    // A default-constructed palette reports dark while its colours are still invalid QColors, so
    // fill in the fields before deriving anything from it.
    Brightness brightness = Brightness::Dark;
    // Declaration order matters from here to accentBorder: colorMembers() follows it, and so would
    // a positional initialiser. Since the fields share one type, swapping two still compiles but
    // can assign colours to the wrong names.
    QColor background;
    QColor settingsBackground;
    QColor searchFill;
    QColor chatBackground;
    QColor chatHighlight;
    QColor chatHighlightFaint;
    QColor chatDot;
    QColor chatDepthFaint;
    QColor chatDepth;
    QColor brandCanvas;
    QColor brandGlow;
    QColor brandGlowMid;
    QColor brandDotCore;
    QColor brandDotMid;
    QColor brandDotEdge;
    QColor brandVignette;
    QColor brandVignetteEdge;
    QColor insetSurface;
    QColor menuSurface;
    QColor hoverSurface;
    QColor cardSurface;
    QColor mutedSurface;
    QColor placeholderSurface;
    QColor selectedSurface;
    QColor scrim;
    QColor accent;
    QColor accentText;
    // Also the base for control fills, hover and press states and the glass overlays. These go
    // through withOpacity, which replaces the alpha, so any transparency set here is lost in them.
    QColor textPrimary;
    QColor textSecondary;
    QColor textTertiary;
    QColor glassFill;
    QColor glassBorder;
    QColor shadowStrong;
    QColor shadowSoft;
    QColor textSubtle;
    QColor controlIcon;
    QColor onAccent;
    QColor badgeMuted;
    QColor badgeMutedFill;
    QColor onBadge;
    QColor border;
    QColor borderStrong;
    QColor danger;
    QColor success;
    QColor warning;
    QColor bubbleIncoming;
    // An alpha of 0 switches the shadow off: AppMessageTokens::of then leaves its shadow list
    // empty.
    QColor bubbleIncomingShadow;
    QColor bubbleIncomingText;
    QColor bubbleMeta;
    QColor plateSurface;
    QColor noticeText;
    QColor bubbleOutgoing;
    QColor accentSoft;
    QColor accentBorder;

    // The only two palettes there are.
    static const AppColorPalette &light();
    static const AppColorPalette &dark();
    static const AppColorPalette &of(Brightness brightness);

    bool isDark() const { return brightness == Brightness::Dark; }

    // Aliases.
    QColor textMuted() const { return textTertiary; }
    QColor surfaceBackground() const { return cardSurface; }
    // mutedSurface is also the progress track and the disabled control colour, so changing it for
    // input fields recolours those too.
    QColor inputBackground() const { return mutedSurface; }

    // The colours in field order, and their names, for tables and tests.
    static const std::array<QColor AppColorPalette::*, kColorCount> &colorMembers();
    // Runs parallel to colorMembers(): index 0 is background, 25 is accent and 53 is accentBorder,
    // whose value is read as `palette.*colorMembers()[53]`.
    static const std::array<const char *, kColorCount> &colorNames();

    // Not defaulted, unlike the comparisons of the theme extensions, so the compiler does not
    // extend it to a new field by itself.
    bool operator==(const AppColorPalette &other) const;
};

} // namespace quillora
