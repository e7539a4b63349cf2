#pragma once
// Turns any server-given file name into one that is safe to create on Windows: the last piece of
// a path, without characters Windows or a shell treat specially, without invisible format
// characters that would make it read as another name, without leading dots or trailing dots and
// blanks, never a reserved device name, and at most 120 UTF-16 units long, keeping the end so
// the extension survives.

#include <QString>

namespace quillora {

inline constexpr int kSafeFileNameLength = 120;

QString safeFileName(const QString &name);

} // namespace quillora
