#pragma once
// The day labels of the timeline's dividers: "Сегодня", "Вчера", "5 марта" in the current year,
// "31 декабря 2024" in another. Days are counted between local calendar dates, so a day that is
// 23 or 25 hours long (a daylight-saving change) still counts as one, and a date after `now`
// (a skewed clock) is dated, never "Сегодня".

#include "core/time/instant.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QTimeZone>

namespace quillora {

QString formatMessageDay(Instant time, Instant now,
                         const QTimeZone &zone = QTimeZone::systemTimeZone());

// The label of a local date seen from `today`.
QString messageDayLabel(QDate day, QDate today);

// Labels many times against one `now`: the local date of each quarter hour is worked out once
// (every zone's offset is a whole number of quarter hours), so one pass over a long timeline
// converts few times.
class MessageDayLabeler {
public:
    MessageDayLabeler(Instant now, QTimeZone zone);
    QDate dayOf(Instant time);
    QString labelOf(QDate day) const { return messageDayLabel(day, m_today); }
    QDate today() const { return m_today; }

private:
    QTimeZone m_zone;
    QDate m_today;
    QHash<qint64, QDate> m_quarters;
};

} // namespace quillora
