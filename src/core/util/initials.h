#pragma once
// The initials drawn in an avatar circle for a name or a title.

#include <QString>

namespace quillora {

// Trimmed and split on runs of white space: no word gives "?", one word its first two
// user-perceived characters (grapheme clusters), two or more words the first character of
// each of the first two; upper-cased. An emoji made of several code points stays whole.
QString initialsOf(const QString &name);

} // namespace quillora
