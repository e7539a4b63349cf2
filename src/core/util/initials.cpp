/*
 * Builds initials in two steps: wordsOf cuts the name into words by code point, then
 * firstGraphemes takes the leading characters by grapheme cluster, so neither surrogate pairs nor
 * combined characters are split.
 */
#include "core/util/initials.h"

#include "core/util/trim_unicode.h"

#include <QStringList>
#include <QTextBoundaryFinder>

namespace quillora {

QString firstGraphemes(const QString &text, int count)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype end = 0;
    for (int i = 0; i < count; ++i) {
        const qsizetype next = finder.toNextBoundary();
        // The finder returns -1 once the text is used up, so `end` stays at the last boundary
        // found.
        if (next < 0)
            break;
        end = next;
    }
    return text.left(end);
}

QStringList wordsOf(const QString &text, const std::function<bool(char32_t)> &separates)
{
    QStringList words;
    QString word;
    for (const uint c : trimUnicode(text).toUcs4()) {
        const char32_t point = static_cast<char32_t>(c);
        if (separates(point)) {
            // The exchange also empties `word`, so further separators in the same run add nothing.
            if (!word.isEmpty())
                words.append(std::exchange(word, QString()));
            continue;
        }
        word += QString::fromUcs4(&point, 1);
    }
    // The trimmed text may end without a separator, which leaves the last word still to be added.
    if (!word.isEmpty())
        words.append(word);
    return words;
}

QString initialsOf(const QString &name, const std::function<bool(char32_t)> &separates,
                   const QString &withoutWords)
{
    const QStringList words = wordsOf(name, separates);
    if (words.isEmpty())
        return withoutWords;
    // "anna" gives "AN"; "Anna Maria Lee" gives "AM", the third word being ignored.
    if (words.size() == 1)
        return firstGraphemes(words.first(), 2).toUpper();
    return (firstGraphemes(words.at(0), 1) + firstGraphemes(words.at(1), 1)).toUpper();
}

QString initialsOf(const QString &name)
{
    return initialsOf(name, isUnicodeWhiteSpace, QStringLiteral("?"));
}

} // namespace quillora
