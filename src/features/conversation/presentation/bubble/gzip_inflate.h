#pragma once
// Inflates gzip data (the live emoji's animation files) with zlib.

#include <QByteArray>

#include <optional>

namespace quillora {

// The inflated bytes, or none when the data is not whole gzip data or inflates beyond
// `limit` bytes.
std::optional<QByteArray> inflateGzip(const QByteArray &data, qsizetype limit = 4 * 1024 * 1024);

} // namespace quillora
