/*
 * Trims and folds text by one shared test, isUnicodeWhiteSpace. The view overload of trimUnicode
 * finds the bounds without copying; the QString overload builds on it, and trimmedNonBlank builds
 * on that one. foldWhiteSpace makes its own single pass.
 */
#include "core/util/trim_unicode.h"

namespace quillora {

bool isUnicodeWhiteSpace(char32_t c)
{
    if (c <= 0x20)
        return c == 0x20 || (c >= 0x09 && c <= 0x0d);
    // Early exit for 0x21 to 0x84, which holds the visible ASCII characters, before the sparse
    // cases below.
    if (c < 0x85)
        return false;
    switch (c) {
    case 0x85:
    case 0xa0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202f:
    case 0x205f:
    case 0x3000:
    case 0xfeff:
        return true;
    default:
        return c >= 0x2000 && c <= 0x200a;
    }
}

QStringView trimUnicode(QStringView text)
{
    // Every white-space character lies in the Basic Multilingual Plane, so code units suffice.
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isUnicodeWhiteSpace(text[begin].unicode()))
        ++begin;
    // For blank text begin has already reached end, so this loop does not run and the result is
    // empty.
    while (end > begin && isUnicodeWhiteSpace(text[end - 1].unicode()))
        --end;
    return text.sliced(begin, end - begin);
}

QString trimUnicode(const QString &text)
{
    const QStringView trimmed = trimUnicode(QStringView(text));
    // Equal length means nothing was cut, so the original is returned and shares its data instead
    // of being copied.
    if (trimmed.size() == text.size())
        return text;
    return trimmed.toString();
}

QString foldWhiteSpace(const QString &text)
{
    QString result;
    result.reserve(text.size());
    bool inRun = false;
    for (const QChar c : text) {
        // Only the first character of a run adds a blank: "a\t\n b" becomes "a b".
        if (isUnicodeWhiteSpace(c.unicode())) {
            if (!inRun)
                result.append(QLatin1Char(' '));
            inRun = true;
        } else {
            result.append(c);
            inRun = false;
        }
    }
    return result;
}

std::optional<QString> trimmedNonBlank(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    QString trimmed = trimUnicode(*text);
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

} // namespace quillora
