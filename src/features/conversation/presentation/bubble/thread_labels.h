#pragma once
// When a thread last had a reply, as its chip says it: "только что", minutes, hours of today,
// "вчера" for the previous calendar day, else the day and month. (The replies' count is the
// chat list's threadRepliesLabel.)

#include "core/time/instant.h"

#include <QString>
#include <QTimeZone>

namespace quillora {

// Under a minute "только что"; under an hour "N мин"; the same local day "N ч"; one calendar
// day before today's date "вчера" (dates are compared, so a daylight-saving day of 23 or 25
// hours changes nothing); else "dd.MM".
QString threadAgo(Instant lastReplyAt, Instant now,
                  const QTimeZone &zone = QTimeZone::systemTimeZone());

} // namespace quillora
