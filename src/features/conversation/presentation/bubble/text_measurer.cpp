#include "features/conversation/presentation/bubble/text_measurer.h"

#include <QFontMetricsF>
#include <QTextLayout>
#include <QTextOption>

#include <cmath>
#include <limits>

namespace quillora {

TextMeasurer::TextMeasurer()
    : m_cache(2000)
{
}

QString TextMeasurer::uiFontFamily()
{
    return QStringLiteral("Inter");
}

QFont TextMeasurer::fontOf(const TextStyleSpec &style, double scale)
{
    QFont font(uiFontFamily());
    font.setPixelSize(std::max(1, int(std::lround(style.pixelSize * scale))));
    font.setWeight(QFont::Weight(style.weight));
    font.setItalic(style.italic);
    return font;
}

double TextMeasurer::lineBoxOf(const TextStyleSpec &style, double scale)
{
    return std::round(style.pixelSize * scale * style.lineHeight);
}

TextMeasure TextMeasurer::measure(const QString &text, const TextStyleSpec &style, double maxWidth,
                                  double scale, const QList<WeightedRun> &runs)
{
    QString key = QStringLiteral("%1|%2|%3|%4|%5|%6|%7")
                      .arg(style.pixelSize)
                      .arg(style.lineHeight)
                      .arg(style.weight)
                      .arg(int(style.italic))
                      .arg(maxWidth)
                      .arg(scale)
                      .arg(runs.size());
    for (const WeightedRun &run : runs)
        key += QStringLiteral("|%1-%2-%3").arg(run.start).arg(run.end).arg(run.weight);
    key += QLatin1Char('\n') + text;
    if (const TextMeasure *cached = m_cache.object(key))
        return *cached;

    // QML draws a line feed as a line break; QTextLayout wants the paragraph separator.
    QString laid = text;
    laid.replace(QLatin1Char('\n'), QChar::LineSeparator);

    QTextLayout layout(laid, fontOf(style, scale));
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setUseDesignMetrics(false);
    layout.setTextOption(option);
    QList<QTextLayout::FormatRange> formats;
    for (const WeightedRun &run : runs) {
        QTextLayout::FormatRange range;
        range.start = int(run.start);
        range.length = int(run.end - run.start);
        range.format.setFontWeight(run.weight);
        formats.append(range);
    }
    layout.setFormats(formats);

    const double width = maxWidth > 0 ? maxWidth : std::numeric_limits<double>::max() / 4;
    TextMeasure out;
    out.lineBox = lineBoxOf(style, scale);
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        ++out.lineCount;
        out.widestLine = std::max(out.widestLine, line.naturalTextWidth());
        out.lastLineWidth = line.naturalTextWidth();
    }
    layout.endLayout();
    if (out.lineCount == 0)
        out.lineCount = 1;
    out.height = out.lineCount * out.lineBox;
    m_cache.insert(key, new TextMeasure(out));
    return out;
}

double TextMeasurer::widthOf(const QString &text, const TextStyleSpec &style, double scale)
{
    return measure(text, style, 0, scale).widestLine;
}

} // namespace quillora
