#pragma once
// The initials drawn in an avatar circle for a name or a title.

#include <QString>
#include <QStringList>

#include <functional>

namespace quillora {

// Trimmed and split on runs of white space: no word gives "?", one word its first two
// user-perceived characters (grapheme clusters), two or more words the first character of
// each of the first two; upper-cased. An emoji made of several code points stays whole.
QString initialsOf(const QString &name);

// The same rule with other word separators and another text for a name without words.
QString initialsOf(const QString &name, const std::function<bool(char32_t)> &separates,
                   const QString &withoutWords);

// The words of the trimmed `text` between runs of `separates` characters (no empty words).
QStringList wordsOf(const QString &text, const std::function<bool(char32_t)> &separates);

// The first `count` user-perceived characters of `text` (fewer when it has fewer).
QString firstGraphemes(const QString &text, int count);

} // namespace quillora
