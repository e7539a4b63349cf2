#pragma once
// Lays text out the way the kit's `AppText` draws it (the UI font, a pixel size, a fixed line
// box of round(line height × size), wrapping at word boundaries or anywhere), so rules that
// depend on how a text breaks (the metadata's room on the last line, folding long texts, the
// narrowest bubble) are decided in C++ with the numbers QML will draw. Results are cached by
// text, style, width and scale.

#include <QCache>
#include <QFont>
#include <QList>
#include <QString>

namespace quillora {

struct TextStyleSpec {
    double pixelSize = 14;
    double lineHeight = 1.5; // a multiple of the size: the line box is round(multiple × size)
    int weight = 400;
    bool italic = false;
    bool operator==(const TextStyleSpec &) const = default;
};

// A run drawn heavier than the rest (a mention), in UTF-16 offsets, end exclusive.
struct WeightedRun {
    qsizetype start = 0;
    qsizetype end = 0;
    int weight = 600;
};

struct TextMeasure {
    int lineCount = 0;
    double height = 0;        // lineCount × the line box
    double widestLine = 0;    // the widest laid-out line
    double lastLineWidth = 0; // natural width of the last line
    double lineBox = 0;
};

class TextMeasurer {
public:
    TextMeasurer();

    // The family every measured text uses: the bundled UI font.
    static QString uiFontFamily();
    static QFont fontOf(const TextStyleSpec &style, double scale = 1);
    static double lineBoxOf(const TextStyleSpec &style, double scale = 1);

    // Lays `text` out at most `maxWidth` wide (no limit when it is not above 0). `scale` is the
    // text scale setting (sizes are multiplied by it).
    TextMeasure measure(const QString &text, const TextStyleSpec &style, double maxWidth,
                        double scale = 1, const QList<WeightedRun> &runs = {});

    // The width of one unwrapped line.
    double widthOf(const QString &text, const TextStyleSpec &style, double scale = 1);

private:
    QCache<QString, TextMeasure> m_cache;
};

} // namespace quillora
