/*
 * Picks a palette entry by a hash of the text alone: "abc" hashes to 96354, which mod 4 gives
 * index 2.
 */
#include "core/util/identity_color.h"

namespace quillora {

int identityColorIndex(const QString &identity)
{
    std::int64_t h = 0;
    // The mask keeps h non-negative and the 64-bit product from overflowing.
    for (const QChar unit : identity)
        h = (h * 31 + unit.unicode()) & 0x7FFFFFFF;
    return static_cast<int>(h % static_cast<std::int64_t>(kIdentityColors.size()));
}

std::uint32_t identityColor(const QString &identity)
{
    return kIdentityColors[static_cast<std::size_t>(identityColorIndex(identity))];
}

} // namespace quillora
