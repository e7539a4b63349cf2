/*
 * Decides whether a message's text needs folding and how wide the fold switch is. The text goes
 * first through a count of characters and line feeds, which needs no layout, and reaches the
 * measurer only when that count is high enough.
 */
#include "features/conversation/presentation/bubble/collapsed_text.h"

#include <algorithm>
#include <cmath>

namespace quillora {

bool mayOutgrowFold(const QString &text, double scale)
{
    // At scale 1.5 the limit falls to ceil(133.3) = 134; a scale of 1 or less keeps 200.
    const qsizetype lengthLimit = scale > 1 ? qsizetype(std::ceil(200 / scale)) : 200;
    if (text.size() >= lengthLimit)
        return true;
    const qsizetype breakLimit = scale > 1 ? qsizetype(std::ceil(10 / scale)) : 10;
    qsizetype breaks = 0;
    for (const QChar c : text) {
        if (c == QLatin1Char('\n') && ++breaks >= breakLimit)
            return true;
    }
    return false;
}

double foldScaleOf(double scaledFourteen)
{
    return scaledFourteen / 14;
}

namespace CollapsedText {

TextStyleSpec textStyle()
{
    TextStyleSpec style;
    style.pixelSize = 14;
    style.lineHeight = 1.4;
    return style;
}

bool overflows(TextMeasurer &measurer, const QString &text, double scale, double available)
{
    if (!mayOutgrowFold(text, scale))
        return false;
    // std::min(NaN, 420) would return NaN, so an unknown width is replaced before the comparison.
    const double width = std::isnan(available) ? kMaxMeasureWidth
                                               : std::min(available, kMaxMeasureWidth);
    return measurer.measure(text, textStyle(), width, scale).height > kFoldHeight;
}

double controlWidth(TextMeasurer &measurer, double scale)
{
    TextStyleSpec style;
    style.pixelSize = 13;
    style.weight = 500;
    style.lineHeight = 1.35;
    return std::ceil(std::max(measurer.widthOf(QStringLiteral("Показать полностью"), style, scale),
                              measurer.widthOf(QStringLiteral("Свернуть"), style, scale)));
}

} // namespace CollapsedText

} // namespace quillora
