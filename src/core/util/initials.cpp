#include "core/util/initials.h"

#include "core/util/trim_unicode.h"

#include <QStringList>
#include <QTextBoundaryFinder>

namespace quillora {

namespace {

// The words of `text`, split on runs of Unicode white space, without empty ones.
QStringList wordsOf(const QString &text)
{
    QStringList words;
    QString word;
    const QList<uint> codePoints = text.toUcs4();
    for (const uint c : codePoints) {
        if (isUnicodeWhiteSpace(static_cast<char32_t>(c))) {
            if (!word.isEmpty())
                words.append(std::exchange(word, QString()));
            continue;
        }
        const char32_t point[] = {static_cast<char32_t>(c)};
        word += QString::fromUcs4(point, 1);
    }
    if (!word.isEmpty())
        words.append(word);
    return words;
}

// The first `count` grapheme clusters of `word` (fewer when it has fewer).
QString leadingGraphemes(const QString &word, int count)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, word);
    qsizetype end = 0;
    for (int i = 0; i < count; ++i) {
        const qsizetype next = finder.toNextBoundary();
        if (next < 0)
            break;
        end = next;
    }
    return word.left(end);
}

} // namespace

QString initialsOf(const QString &name)
{
    const QStringList words = wordsOf(trimUnicode(name));
    if (words.isEmpty())
        return QStringLiteral("?");
    if (words.size() == 1)
        return leadingGraphemes(words.first(), 2).toUpper();
    return (leadingGraphemes(words.at(0), 1) + leadingGraphemes(words.at(1), 1)).toUpper();
}

} // namespace quillora
