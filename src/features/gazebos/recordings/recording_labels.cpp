/*
 * Stateless helpers that turn recording values into what the screens show: dates, availability,
 * load errors and millisecond counts. The two error functions take a stored exception and rethrow
 * it locally to choose the words by its type.
 */
#include "features/gazebos/recordings/recording_labels.h"

#include "features/gazebos/data/gazebos_api_exception.h"

#include <limits>

namespace quillora {

// The instant is converted to the machine's time zone before it is split, so near midnight even
// the day can differ from the UTC one.
QString recordingDateLabel(Instant startedAt)
{
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(startedAt.millis()).toLocalTime();
    const QDate date = local.date();
    const QTime time = local.time();
    // Pads with a zero to two digits in base 10: 5 becomes "05" and 12 stays "12".
    const auto two = [](int value) { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); };
    return two(date.day()) + u'.' + two(date.month()) + u'.' + QString::number(date.year())
           + QStringLiteral("  ") + two(time.hour()) + u':' + two(time.minute());
}

QString recordingAvailabilityLabel(GazeboRecordingAvailability availability)
{
    switch (availability) {
    case GazeboRecordingAvailability::pending:
        return QStringLiteral("Обрабатывается");
    case GazeboRecordingAvailability::ready:
        return QStringLiteral("Готова");
    case GazeboRecordingAvailability::partial:
        return QStringLiteral("Готова частично");
    case GazeboRecordingAvailability::failed:
        return QStringLiteral("Недоступна");
    case GazeboRecordingAvailability::expired:
        return QStringLiteral("Срок хранения истёк");
    case GazeboRecordingAvailability::inaccessible:
        return QStringLiteral("Нет доступа");
    case GazeboRecordingAvailability::unknown:
        // Leaves the switch for the shared fallback below, which also serves a value outside the
        // enumerators. With no default label, compilers can warn when a new enumerator is not
        // handled.
        break;
    }
    return QStringLiteral("Неизвестный статус");
}

// A null pointer gives an empty text and has to be caught first, as rethrowing null is undefined.
// Two API codes have fixed wording; any other code shows the exception's own message.
QString recordingLoadErrorText(const std::exception_ptr &error)
{
    if (!error)
        return QString();
    try {
        std::rethrow_exception(error);
    } catch (const GazebosSessionInvalidException &) {
        return recording_texts::kSessionExpired;
    } catch (const GazebosApiException &failure) {
        if (failure.code() == QStringLiteral("recording_not_found"))
            return recording_texts::kNotFound;
        if (failure.code() == QStringLiteral("recordings_unavailable"))
            return recording_texts::kUnavailable;
        return failure.message();
    } catch (...) {
        return recording_texts::kLoadFailed;
    }
}

// Unlike recordingLoadErrorText, this does not look at codes, so "recording_not_found" shows the
// exception's message here.
QString recordingListErrorText(const std::exception_ptr &error)
{
    if (!error)
        return QString();
    try {
        std::rethrow_exception(error);
    } catch (const GazebosApiException &failure) {
        return failure.message();
    } catch (...) {
        return recording_texts::kGroupListFailed;
    }
}

// A value with no 64-bit form becomes 9223372036854775807 instead of wrapping round.
qint64 recordingMs(const DecimalInteger &value)
{
    return value.toInt64().value_or(std::numeric_limits<qint64>::max());
}

} // namespace quillora
