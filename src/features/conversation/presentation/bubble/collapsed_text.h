#pragma once
// Long plain texts fold to 200 px with a fade and a "Показать полностью" / "Свернуть" switch.
// A cheap pre-test picks the texts worth measuring; measuring decides.

#include "features/conversation/presentation/bubble/text_measurer.h"

#include <QString>

namespace quillora {

// 200 UTF-16 units or 10 line feeds, both divided by a text scale above 1 (rounded up).
bool mayOutgrowFold(const QString &text, double scale);
// The scaled size of 14 px over 14.
double foldScaleOf(double scaledFourteen);

namespace CollapsedText {
inline constexpr double kFoldHeight = 200;
inline constexpr double kMaxMeasureWidth = 420;
// The text's style: 14 px, line height 1.4.
TextStyleSpec textStyle();
// The pre-test holds and the text, laid out at min(available, 420), is higher than 200 px.
bool overflows(TextMeasurer &measurer, const QString &text, double scale, double available);
// The switch is as wide as the wider of its two labels (13 px, weight 500), rounded up.
double controlWidth(TextMeasurer &measurer, double scale);
} // namespace CollapsedText

} // namespace quillora
