#pragma once
// Unicode white space: the characters with the White_Space property (tab, line feed, vertical
// tab, form feed, carriage return, blank, U+0085, U+00A0, U+1680, U+2000..U+200A, U+2028,
// U+2029, U+202F, U+205F, U+3000) and the byte-order mark U+FEFF, which pasted text often
// carries. Zero-width space U+200B is not white space.

#include <QString>
#include <QStringView>

#include <optional>

namespace quillora {

bool isUnicodeWhiteSpace(char32_t c);

// `text` without leading and trailing Unicode white space.
QString trimUnicode(const QString &text);
QStringView trimUnicode(QStringView text);

// `text` trimmed; none when it is none or blank.
std::optional<QString> trimmedNonBlank(const std::optional<QString> &text);

// Every run of Unicode white space replaced by one blank (nothing trimmed).
QString foldWhiteSpace(const QString &text);

} // namespace quillora
