#pragma once
// Digests written as text: the fingerprints of outbox operations are the SHA-256 of their
// payload text.

#include <QString>

namespace quillora {

// The lower-case hexadecimal SHA-256 (64 digits) of the text's UTF-8 bytes.
QString sha256Hex(const QString &text);

} // namespace quillora
