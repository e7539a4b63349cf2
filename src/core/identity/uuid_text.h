#pragma once
// The text form of a 16-byte UUID: 32 lower-case hexadecimal digits in groups 8-4-4-4-12.

#include <QString>

#include <array>
#include <cstdint>

namespace quillora {

using UuidBytes = std::array<std::uint8_t, 16>;

QString formatUuid(const UuidBytes &bytes);

} // namespace quillora
