/*
 * Builds one log line from an event and its facts and passes it to appendDiagnostic, while the
 * sqliteCodeOf overloads pull a result code out of a caught failure, ready to be used as a fact.
 */
#include "core/diagnostics/diagnostic_record.h"

#include "core/diagnostics/diagnostic_log.h"
#include "core/storage/sqlite_exception.h"
#include "core/util/trim_unicode.h"

namespace quillora {

namespace {

QString factText(const QVariant &value)
{
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return foldWhiteSpace(value.toString());
}

} // namespace

QString DiagnosticRecord::format(Instant at, const QString &event, const DiagnosticFacts &facts)
{
    QString line = formatIso8601(at);
    line += QLatin1Char(' ');
    line += event;
    for (const auto &[key, value] : facts) {
        if (!value.isValid() || value.isNull())
            continue;
        line += QLatin1Char(' ');
        line += key;
        line += QLatin1Char('=');
        line += factText(value);
    }
    return line;
}

QCoro::Task<> DiagnosticRecord::write(QString event, DiagnosticFacts facts, Clock &clock)
{
    QString line;
    // The clock and the formatting run inside the try, so a failure in either drops the record and
    // the coroutine still ends normally.
    try {
        line = format(clock.now(), event, facts);
    } catch (...) {
        co_return;
    }
    co_await appendDiagnostic(std::move(line));
}

std::optional<int> sqliteCodeOf(const std::exception &error)
{
    if (const auto *sqlite = dynamic_cast<const SqliteException *>(&error))
        return sqlite->code();
    return std::nullopt;
}

std::optional<int> sqliteCodeOf(const std::exception_ptr &error)
{
    if (!error)
        return std::nullopt;
    // An exception_ptr shows its type only when rethrown and caught again. A null one is turned
    // away above because rethrowing it is undefined.
    try {
        std::rethrow_exception(error);
    } catch (const SqliteException &sqlite) {
        return sqlite.code();
    } catch (...) {
        return std::nullopt;
    }
}

} // namespace quillora
