/*
 * Counts and trims text by code point or by grapheme, and runs an edit through a chain of filters.
 * forEachGrapheme does the walking for graphemeCount and for both trims, so a cut falls between
 * whole characters. In a chain the new value passes from filter to filter, while the old value
 * stays the one from before the edit.
 */
#include "ui/kit/text_input_rules.h"

#include <QTextBoundaryFinder>

namespace quillora {

namespace {

bool isHighSurrogateUnit(char16_t unit) { return (unit & 0xFC00) == 0xD800; }
bool isLowSurrogateUnit(char16_t unit) { return (unit & 0xFC00) == 0xDC00; }

// Calls `visit(start, end)` for each user-perceived character; stops when it returns false.
template<typename Visit>
void forEachGrapheme(const QString &text, Visit visit)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = finder.toNextBoundary();
        // The finder returns -1 when it has no further boundary; the rest then counts as one
        // character, so the loop still ends.
        if (end <= start)
            end = text.size();
        if (!visit(static_cast<int>(start), static_cast<int>(end)))
            return;
        start = end;
    }
}

int clampTo(int offset, int length) { return std::clamp(offset, 0, length); }

} // namespace

int codePointCount(QStringView text)
{
    int count = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (isHighSurrogateUnit(text[i].unicode()) && i + 1 < text.size()
            && isLowSurrogateUnit(text[i + 1].unicode()))
            ++i;
        ++count;
    }
    return count;
}

int graphemeCount(const QString &text)
{
    int count = 0;
    forEachGrapheme(text, [&count](int, int) {
        ++count;
        return true;
    });
    return count;
}

QString fitCodePoints(const QString &text, int maxCodePoints)
{
    int total = 0;
    int kept = 0;
    forEachGrapheme(text, [&](int start, int end) {
        // With a limit of 3, "ab" and a flag of two code points total 2, then 4, so the flag is
        // dropped whole and kept stays 2.
        total += codePointCount(QStringView(text).mid(start, end - start));
        if (total > maxCodePoints)
            return false;
        kept = end;
        return true;
    });
    return text.left(kept);
}

TextEditValue limitCodePoints(const TextEditValue &, const TextEditValue &newValue,
                              int maxCodePoints)
{
    if (codePointCount(newValue.text) <= maxCodePoints)
        return newValue;
    TextEditValue fitted;
    fitted.text = fitCodePoints(newValue.text, maxCodePoints);
    const int length = static_cast<int>(fitted.text.size());
    // The smaller end becomes the base, so a trimmed backward selection comes out forward: 8 back
    // to 2, with a fitted length of 5, gives 2 to 5. Text within the limit returned earlier with
    // its direction intact.
    fitted.selectionBase = std::min(newValue.selectionStart(), length);
    fitted.selectionExtent = std::min(newValue.selectionEnd(), length);
    return fitted;
}

TextEditValue keepDigitsOnly(const TextEditValue &, const TextEditValue &newValue)
{
    TextEditValue kept;
    const int length = static_cast<int>(newValue.text.size());
    const int base = clampTo(newValue.selectionBase, length);
    const int extent = clampTo(newValue.selectionExtent, length);
    kept.text.reserve(length);
    for (int i = 0; i < length; ++i) {
        // Noted before the unit at i is looked at, so the offset is the number of digits ahead of
        // it: in "12-34" a caret at 3 moves to 2.
        if (i == base)
            kept.selectionBase = static_cast<int>(kept.text.size());
        if (i == extent)
            kept.selectionExtent = static_cast<int>(kept.text.size());
        const QChar c = newValue.text[i];
        if (c >= u'0' && c <= u'9')
            kept.text.append(c);
    }
    // The loop ends before i reaches length, so a selection end behind the last unit is placed
    // here.
    if (base == length)
        kept.selectionBase = static_cast<int>(kept.text.size());
    if (extent == length)
        kept.selectionExtent = static_cast<int>(kept.text.size());
    return kept;
}

TextEditValue limitLength(const TextEditValue &oldValue, const TextEditValue &newValue,
                          int maxLength)
{
    if (maxLength < 0 || graphemeCount(newValue.text) <= maxLength)
        return newValue;
    // Only a caret in an exactly full field restores the old value. Pasting over a selection goes
    // on to the cut below, which keeps what fits.
    if (graphemeCount(oldValue.text) == maxLength && oldValue.isCollapsed())
        return oldValue;
    int kept = 0;
    int characters = 0;
    forEachGrapheme(newValue.text, [&](int, int end) {
        if (characters == maxLength)
            return false;
        ++characters;
        kept = end;
        return true;
    });
    TextEditValue truncated;
    truncated.text = newValue.text.left(kept);
    // kept is a UTF-16 offset, not a character count, so it can bound the selection directly.
    truncated.selectionBase = std::min(newValue.selectionBase, kept);
    truncated.selectionExtent = std::min(newValue.selectionExtent, kept);
    return truncated;
}

TextEditValue applyInputFilters(const std::vector<TextInputFilter> &filters,
                                const TextEditValue &oldValue, const TextEditValue &newValue)
{
    TextEditValue value = newValue;
    for (const TextInputFilter &filter : filters)
        value = filter(oldValue, value);
    return value;
}

std::vector<TextInputFilter> otpCodeFilters()
{
    // Digits are filtered first so separators use up none of the six places: "12-34-56" pasted
    // into an empty field gives 123456, where limiting first would leave 1234.
    return {keepDigitsOnly, [](const TextEditValue &oldValue, const TextEditValue &newValue) {
                return limitLength(oldValue, newValue, kOtpCodeLength);
            }};
}

} // namespace quillora
