#pragma once
// The input filters of the kit's text fields, as pure functions of the editor's old and new
// value (what the field held before the edit and what the edit made of it). Each returns the
// value the editor keeps. Fields run them in order after every edit (see TextEditBridge).
//
// Three units are counted here: UTF-16 code units (offsets), code points (a surrogate pair is
// one) and user-perceived characters (extended grapheme clusters: an emoji with its modifiers,
// a letter with its combining marks, a flag).

#include "ui/kit/text_edit_value.h"

#include <QString>

#include <functional>
#include <vector>

namespace quillora {

// Code points of `text`: a high surrogate followed by a low one counts once, every other
// UTF-16 unit once (so a lone surrogate still counts).
int codePointCount(QStringView text);

// User-perceived characters of `text`.
int graphemeCount(const QString &text);

// CodePointLimit._fit: the longest prefix of `text` made of whole characters whose code points
// number at most `maxCodePoints`.
QString fitCodePoints(const QString &text, int maxCodePoints);

// CodePointLimit.formatEditUpdate: the new value when it has at most `maxCodePoints` code
// points; otherwise its text fitted and both selection ends moved to at most the fitted length.
TextEditValue limitCodePoints(const TextEditValue &oldValue, const TextEditValue &newValue,
                              int maxCodePoints);

// Keeps only the ASCII digits 0-9; the selection ends keep their place among the kept units.
TextEditValue keepDigitsOnly(const TextEditValue &oldValue, const TextEditValue &newValue);

// At most `maxLength` user-perceived characters. An edit that would pass the limit while the
// old text was already full and had no selection keeps the old value (typing into a full field
// does nothing); any other edit past the limit keeps the first `maxLength` characters, the
// selection moved inside them. A limit below 0 means no limit.
TextEditValue limitLength(const TextEditValue &oldValue, const TextEditValue &newValue,
                          int maxLength);

// One filter of a field: (old value, new value) -> kept value.
using TextInputFilter = std::function<TextEditValue(const TextEditValue &, const TextEditValue &)>;

// Runs `filters` in order, each on the result of the one before.
TextEditValue applyInputFilters(const std::vector<TextInputFilter> &filters,
                                const TextEditValue &oldValue, const TextEditValue &newValue);

// The one-time-code field's filters: digits only, then at most six characters.
inline constexpr int kOtpCodeLength = 6;
std::vector<TextInputFilter> otpCodeFilters();

} // namespace quillora
