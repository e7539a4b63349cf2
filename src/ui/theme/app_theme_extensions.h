#pragma once
// Values the theme carries beside the palette: list-row state colours, scrollbar colours and the
// pointer-motion numbers of the conversation background. During a theme change the first two
// blend linearly while the palette itself switches at the halfway point (theme_frame.h).

#include "ui/theme/app_color_palette.h"

#include <QColor>
#include <QObject>

namespace quillora {

class AppListStateColors {
    Q_GADGET
    Q_PROPERTY(QColor hover MEMBER hover CONSTANT)
    Q_PROPERTY(QColor selected MEMBER selected CONSTANT)
public:
    QColor hover;
    QColor selected;

    static AppListStateColors fromPalette(const AppColorPalette &palette);
    static AppListStateColors lerp(const AppListStateColors &a, const AppListStateColors &b,
                                   double t);
    bool operator==(const AppListStateColors &) const = default;
};

class AppScrollbarColors {
    Q_GADGET
    Q_PROPERTY(QColor thumb MEMBER thumb CONSTANT)
    Q_PROPERTY(QColor track MEMBER track CONSTANT)
public:
    QColor thumb;
    QColor track;

    // Dark: thumb 0x38FFFFFF, track 0x0AFFFFFF; light: thumb 0x380F1724, track 0x0A0F1724.
    static AppScrollbarColors forBrightness(Brightness brightness);
    static AppScrollbarColors lerp(const AppScrollbarColors &a, const AppScrollbarColors &b,
                                   double t);
    bool operator==(const AppScrollbarColors &) const = default;
};

// How the conversation background's dots answer the pointer.
class AppChatDotMotionTokens {
    Q_GADGET
    Q_PROPERTY(double radius MEMBER radius CONSTANT)
    Q_PROPERTY(double swell MEMBER swell CONSTANT)
    Q_PROPERTY(double falloff MEMBER falloff CONSTANT)
    Q_PROPERTY(double push MEMBER push CONSTANT)
    Q_PROPERTY(double ringWidth MEMBER ringWidth CONSTANT)
    Q_PROPERTY(double ringPush MEMBER ringPush CONSTANT)
    Q_PROPERTY(double maxOffset MEMBER maxOffset CONSTANT)
    Q_PROPERTY(double epsilon MEMBER epsilon CONSTANT)
public:
    double radius = 0;     // reach of the pointer halo and of a trail ring, px
    double swell = 0;      // extra dot radius at full influence, px
    double falloff = 0;    // halo width as a fraction of radius
    double push = 0;       // fraction of its distance a dot is pushed away by the halo
    double ringWidth = 0;  // standard deviation of a trail ring, px
    double ringPush = 0;   // displacement by a passing ring at full strength, px
    double maxOffset = 0;  // largest displacement of a dot, px
    double epsilon = 0;    // smallest distance from a ring centre that still pushes

    static const AppChatDotMotionTokens &dark();
    static const AppChatDotMotionTokens &light();
    bool operator==(const AppChatDotMotionTokens &) const = default;
};

} // namespace quillora
