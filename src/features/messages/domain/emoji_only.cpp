/*
 * Counts the emoji of a text that holds nothing else but spaces. emojiOnlyCount cuts the text into
 * grapheme clusters, the units a reader sees as one character, and isEmojiCluster judges each by
 * its code points. The first cluster that is neither blank nor an emoji ends the count with none.
 */
#include "features/messages/domain/emoji_only.h"

#include "core/util/trim_unicode.h"

#include <QTextBoundaryFinder>

#include <algorithm>

namespace quillora {

namespace {

constexpr uint kKeycap = 0x20E3;
constexpr uint kEmojiPresentation = 0xFE0F;

bool isRegionalIndicator(uint c) { return c >= 0x1F1E6 && c <= 0x1F1FF; }

bool isEmojiBase(uint c)
{
    return c == 0x00A9 || c == 0x00AE || c == 0x203C || c == 0x2049 || c == 0x2122
        || c == 0x2139 || (c >= 0x2194 && c <= 0x21AA) || c == 0x231A || c == 0x231B
        || c == 0x2328 || c == 0x23CF || (c >= 0x23E9 && c <= 0x23FA) || c == 0x24C2
        || c == 0x25AA || c == 0x25AB || c == 0x25B6 || c == 0x25C0
        || (c >= 0x25FB && c <= 0x25FE) || (c >= 0x2600 && c <= 0x27BF) || c == 0x2934
        || c == 0x2935 || (c >= 0x2B00 && c <= 0x2BFF) || c == 0x3030 || c == 0x303D
        || c == 0x3297 || c == 0x3299 || (c >= 0x1F000 && c <= 0x1FAFF)
        || (c >= 0x1FC00 && c <= 0x1FFFD);
}

// Joiners, variation selectors, skin tones and tags.
bool isEmojiModifier(uint c)
{
    return c == 0x200D || c == 0xFE0E || c == 0xFE0F || (c >= 0x1F3FB && c <= 0x1F3FF)
        || (c >= 0xE0020 && c <= 0xE007F);
}

bool isKeycapBase(uint c)
{
    return (c >= u'0' && c <= u'9') || c == u'#' || c == u'*';
}

} // namespace

bool isEmojiCluster(const QString &cluster)
{
    const QList<uint> points = cluster.toUcs4();
    if (points.isEmpty())
        return false;
    // A keycap is a digit, # or *, then optionally U+FE0F, then U+20E3: the digit 1 gives two or
    // three code points.
    if (points.contains(kKeycap)) {
        const qsizetype n = points.size();
        return (n == 2 || n == 3) && points.last() == kKeycap
            && (n == 2 || points.at(1) == kEmojiPresentation) && isKeycapBase(points.first());
    }
    // Two regional indicators make a flag. This must come before the loop, where a single one
    // would pass as a base.
    if (std::all_of(points.begin(), points.end(), isRegionalIndicator))
        return points.size() == 2;
    bool hasBase = false;
    for (const uint c : points) {
        if (isEmojiBase(c))
            hasBase = true;
        else if (!isEmojiModifier(c))
            return false;
    }
    // Joiners or variation selectors alone are no emoji; at least one base is needed.
    return hasBase;
}

std::optional<int> emojiOnlyCount(const QString &text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    qsizetype start = 0;
    // The finder returns -1 past the end, which stops the loop.
    for (qsizetype end = finder.toNextBoundary(); end > 0; end = finder.toNextBoundary()) {
        const QString cluster = text.mid(start, end - start);
        start = end;
        if (trimUnicode(cluster).isEmpty())
            continue;
        if (!isEmojiCluster(cluster))
            return std::nullopt;
        ++count;
    }
    // Two thumbs with a space between give 2; empty or blank text gives none, not 0.
    return count > 0 ? std::optional(count) : std::nullopt;
}

} // namespace quillora
