/*
 * Turns instants into local calendar dates, and dates into divider labels. The labeler fixes today
 * when it is built and remembers the date of each quarter hour it meets, so its labels keep to
 * that day until a new one is built.
 */
#include "features/conversation/presentation/message_day.h"

#include <QDateTime>

#include <array>

namespace quillora {

namespace {

QDate localDateOf(Instant time, const QTimeZone &zone)
{
    return QDateTime::fromMSecsSinceEpoch(time.millis(), QTimeZone::utc()).toTimeZone(zone).date();
}

const std::array<const char16_t *, 12> kGenitiveMonths = {
    u"января", u"февраля", u"марта",    u"апреля",  u"мая",    u"июня",
    u"июля",   u"августа", u"сентября", u"октября", u"ноября", u"декабря"};

} // namespace

QString messageDayLabel(QDate day, QDate today)
{
    // Negative for a day after today, which passes both checks below and gets a date.
    const qint64 days = day.daysTo(today);
    if (days == 0)
        return QStringLiteral("Сегодня");
    if (days == 1)
        return QStringLiteral("Вчера");
    QString label = QString::number(day.day()) + QLatin1Char(' ')
                    + QString::fromUtf16(kGenitiveMonths[static_cast<std::size_t>(day.month() - 1)]);
    if (day.year() != today.year())
        label += QLatin1Char(' ') + QString::number(day.year());
    return label;
}

QString formatMessageDay(Instant time, Instant now, const QTimeZone &zone)
{
    return messageDayLabel(localDateOf(time, zone), localDateOf(now, zone));
}

// m_today is worked out from m_zone, so m_zone must stay declared first.
MessageDayLabeler::MessageDayLabeler(Instant now, QTimeZone zone)
    : m_zone(std::move(zone)), m_today(localDateOf(now, m_zone))
{
}

QDate MessageDayLabeler::dayOf(Instant time)
{
    constexpr qint64 kQuarterMicros = qint64(15) * 60 * 1000 * 1000;
    const qint64 micros = time.micros;
    // Rounds down on both sides of zero: plain division would put -1 and 1 microseconds in quarter
    // 0, though midnight may lie between them; here -1 gives quarter -1.
    const qint64 quarter = micros >= 0 ? micros / kQuarterMicros
                                       : -((-micros + kQuarterMicros - 1) / kQuarterMicros);
    const auto found = m_quarters.constFind(quarter);
    if (found != m_quarters.cend())
        return found.value();
    const QDate day = localDateOf(time, m_zone);
    m_quarters.insert(quarter, day);
    return day;
}

} // namespace quillora
