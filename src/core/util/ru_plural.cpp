#include "core/util/ru_plural.h"

namespace quillora {

const QString &ruPlural(qint64 n, const QString &one, const QString &few, const QString &many)
{
    // Counted from the absolute value; the last two digits decide, so no overflow matters.
    const qint64 hundreds = n % 100 < 0 ? -(n % 100) : n % 100;
    if (hundreds >= 11 && hundreds <= 14)
        return many;
    switch (hundreds % 10) {
    case 1:
        return one;
    case 2:
    case 3:
    case 4:
        return few;
    default:
        return many;
    }
}

} // namespace quillora
