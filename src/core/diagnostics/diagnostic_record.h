#pragma once
// One record of the diagnostics log: the UTC time, the event name ("cache.quarantined") and
// the facts in the caller's order as key=value, all on one line:
//
//     2026-01-02T03:04:05.006Z outbox.write_refused error=disk I/O error sqlite=10
//
// A fact whose value is null (an invalid QVariant or a null pointer) is left out; every run of
// white space in a value becomes one blank. Values are not quoted; keys are written as given.
// Never put a secret in a fact.

#include "core/time/clock.h"

#include <QCoroTask>
#include <QString>
#include <QVariant>

#include <exception>
#include <optional>
#include <utility>
#include <vector>

namespace quillora {

using DiagnosticFacts = std::vector<std::pair<QString, QVariant>>;

class DiagnosticRecord {
public:
    // Appends the record (appendDiagnostic). Callers may await it or `spawn` it; it never
    // throws. The time is read from `clock` at the call.
    static QCoro::Task<> write(QString event, DiagnosticFacts facts, Clock &clock);

    // The record's line, without its line feed.
    static QString format(Instant at, const QString &event, const DiagnosticFacts &facts);
};

// A fact value from an optional one: none becomes null, so the fact is left out.
template<typename T>
QVariant factValue(const std::optional<T> &value)
{
    return value ? QVariant::fromValue(*value) : QVariant();
}

// The SQLite result code of a SqliteException; none for any other failure.
std::optional<int> sqliteCodeOf(const std::exception &error);
std::optional<int> sqliteCodeOf(const std::exception_ptr &error);

} // namespace quillora
