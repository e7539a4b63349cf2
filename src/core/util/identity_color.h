#pragma once
// The fill colour of an avatar without a picture: the same identity (a person's, a chat's or a
// workspace's id) gives the same colour on every screen and every run.

#include <QString>

#include <array>
#include <cstdint>

namespace quillora {

// 32-bit ARGB, in index order.
inline constexpr std::array<std::uint32_t, 4> kIdentityColors = {
    0xFF4F7BD9u,
    0xFF8669D5u,
    0xFFD16F74u,
    0xFF3E9F96u,
};

// h = (h * 31 + c) & 0x7FFFFFFF over the UTF-16 code units, then h mod 4.
int identityColorIndex(const QString &identity);
// The colour at that index, as ARGB ("" gives 0xFF4F7BD9, "abc" 0xFFD16F74).
std::uint32_t identityColor(const QString &identity);

} // namespace quillora
