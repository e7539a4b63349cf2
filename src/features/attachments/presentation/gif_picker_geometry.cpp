/*
 * Pure calculations for placing the picker and for reading a country out of a locale tag; no state
 * is kept apart from a constant table of retired codes.
 */
#include "features/attachments/presentation/gif_picker_geometry.h"

#include <QHash>

#include <algorithm>

namespace quillora {

QPointF GifPickerGeometry::popoverPosition(QSizeF window, QRectF anchor)
{
    double left = anchor.right() - kPanelWidth;
    // The right limit is applied before the left one, so the left margin wins. In an 800 px window
    // an anchor ending at 790 gives 330, then 328; in a 400 px window the limit is -72 and the
    // result is 12.
    left = std::min(left, window.width() - kMargin - kPanelWidth);
    left = std::max(left, kMargin);
    const double top = std::max(anchor.top() - kMargin - kPanelHeight, kMargin);
    return {left, top};
}

double GifPickerGeometry::sheetHeight(double windowHeight, double keyboardHeight)
{
    if (keyboardHeight > 0)
        return keyboardHeight;
    // A window 800 high gives 336; 600 would give 252 and is raised to 280.
    return std::clamp(0.42 * windowHeight, 280.0, 380.0);
}

std::optional<QString> GifPickerGeometry::countryOf(const QStringList &preferredLocales)
{
    if (preferredLocales.isEmpty())
        return std::nullopt;
    static const QHash<QString, QString> retired{
        {QStringLiteral("BU"), QStringLiteral("MM")}, {QStringLiteral("DD"), QStringLiteral("DE")},
        {QStringLiteral("FX"), QStringLiteral("FR")}, {QStringLiteral("TP"), QStringLiteral("TL")},
        {QStringLiteral("YD"), QStringLiteral("YE")}, {QStringLiteral("ZR"), QStringLiteral("CD")},
    };
    QString tag = preferredLocales.first();
    tag.replace(u'_', u'-');
    // The loop below starts at 1 because the language is itself two letters. "zh-Hant-TW" skips
    // the four-letter script and gives TW, "es-419" gives 419, and "ru" gives nothing.
    const QStringList subtags = tag.split(u'-', Qt::SkipEmptyParts);
    // The region is the first later subtag of two letters or three digits.
    for (qsizetype i = 1; i < subtags.size(); ++i) {
        const QString &subtag = subtags[i];
        const bool letters = subtag.size() == 2 && subtag[0].isLetter() && subtag[1].isLetter();
        const bool digits = subtag.size() == 3 && std::all_of(subtag.begin(), subtag.end(),
                                                              [](QChar c) { return c.isDigit(); });
        if (!letters && !digits)
            continue;
        const QString code = subtag.toUpper();
        return retired.value(code, code);
    }
    return std::nullopt;
}

} // namespace quillora
