#pragma once
// The one Russian plural rule of the client, for every counted word on screen.

#include <QString>

namespace quillora {

// With m = |n| mod 100 from 11 to 14: `many`; otherwise |n| mod 10 = 1: `one`, 2 to 4: `few`,
// anything else: `many`. ("день" after 1 and 21, "дня" after 2, "дней" after 5, 11 and 0.)
const QString &ruPlural(qint64 n, const QString &one, const QString &few, const QString &many);

} // namespace quillora
