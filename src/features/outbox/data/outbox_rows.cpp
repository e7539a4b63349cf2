/*
 * Translates between SQL rows of the outbox operations table and typed C++ values. Reads pass
 * through small typed column readers that throw on a wrong type, so a malformed row stops the read
 * instead of becoming a half-filled operation. Statements limited to a partition pair the text of
 * partitionCondition with values from withPartition or bindValues, and the two must keep the same
 * placeholder order. StoredRow bypasses the typed decoding and carries a row's columns as they
 * are, for copying. No function here opens a transaction, so a caller that needs several calls to
 * succeed or fail together must hold one around them.
 */
#include "features/outbox/data/outbox_rows.h"

#include "core/json/json.h"
#include "core/util/errors.h"
#include "features/cache/data/outbox_carry.h"

#include <sqlite3.h>

namespace quillora {

namespace {

// Being noreturn lets the readers below end in this call without a return value. The message names
// the column and the type wanted, such as "outbox operation row: payload must be text", but not
// the value found.
[[noreturn]] void badColumn(const QString &column, const char *expected)
{
    throw FormatException(
        QStringLiteral("outbox operation row: %1 must be %2").arg(column, QLatin1String(expected)));
}

QString requiredText(const SqlRow &row, const QString &column)
{
    if (const auto *text = std::get_if<QString>(&row.value(column)))
        return *text;
    badColumn(column, "text");
}

qint64 requiredInteger(const SqlRow &row, const QString &column)
{
    if (const auto *number = std::get_if<qint64>(&row.value(column)))
        return *number;
    badColumn(column, "an integer");
}

// Null and the empty string stay distinct: null gives no value, while an empty text gives an empty
// QString.
std::optional<QString> optionalText(const SqlRow &row, const QString &column)
{
    const SqlValue &value = row.value(column);
    if (std::holds_alternative<SqlNull>(value))
        return std::nullopt;
    if (const auto *text = std::get_if<QString>(&value))
        return *text;
    badColumn(column, "text or null");
}

// Stricter than a plain lookup: only null means absent, and a text or real value throws.
std::optional<qint64> optionalInteger(const SqlRow &row, const QString &column)
{
    const SqlValue &value = row.value(column);
    if (std::holds_alternative<SqlNull>(value))
        return std::nullopt;
    if (const auto *number = std::get_if<qint64>(&value))
        return *number;
    badColumn(column, "an integer or null");
}

OutboxKind requiredKind(const SqlRow &row)
{
    const QString kind = requiredText(row, QStringLiteral("kind"));
    // A stored name without a matching enum value throws, so an operation of an unknown kind is
    // never treated as one of the known kinds.
    const auto parsed = fromName<OutboxKind>(kind);
    if (!parsed)
        throw FormatException(QStringLiteral("unknown outbox kind: ") + kind);
    return *parsed;
}

// A time column: a UTC time when it holds an integer, none otherwise.
std::optional<Instant> optionalTime(const SqlRow &row, const QString &column)
{
    // More lenient than optionalInteger: text or a real here reads as no time and does not throw.
    if (const auto *number = std::get_if<qint64>(&row.value(column)))
        return Instant::fromMillis(*number);
    return std::nullopt;
}

Instant requiredTime(const SqlRow &row, const QString &column)
{
    // Since optionalTime gives none for null and for a wrong type alike, both end in the same
    // exception here.
    if (const auto time = optionalTime(row, column))
        return *time;
    badColumn(column, "a time");
}

// Keeps three outcomes apart in the column: unset is written as null, not as false.
SqlValue sqlOptionalBool(const std::optional<bool> &value)
{
    return value ? sqlBool(*value) : SqlValue(SqlNull{});
}

} // namespace

// The three placeholders must stay in the order subject, workspace, generation, because
// partitionValues binds them by position. One arg call fills every %1, so the alias "o" gives
// "o.account_subject = ? AND o.workspace_id = ? AND o.account_generation = ?". The alias goes into
// the SQL unquoted, so it has to be a plain identifier.
QString partitionCondition(const QString &alias)
{
    const QString prefix = alias.isEmpty() ? QString() : alias + QLatin1Char('.');
    return QStringLiteral(
               "%1account_subject = ? AND %1workspace_id = ? AND %1account_generation = ?")
        .arg(prefix);
}

std::vector<SqlValue> partitionValues(const OutboxPartition &partition)
{
    return {partition.accountSubject, partition.workspaceId, partition.generation};
}

// The partition's values come first, so the condition on the partition has to precede the
// placeholders for `values` in the statement.
std::vector<SqlValue> withPartition(const OutboxPartition &partition, std::vector<SqlValue> values)
{
    std::vector<SqlValue> all = partitionValues(partition);
    all.insert(all.end(), std::make_move_iterator(values.begin()),
               std::make_move_iterator(values.end()));
    return all;
}

// With one value in `head` and one in `tail` the result has five: the head value, subject,
// workspace, generation, the tail value. The SQL needs its placeholders in that order.
std::vector<SqlValue> bindValues(std::vector<SqlValue> head, const OutboxPartition &partition,
                                 std::vector<SqlValue> tail)
{
    for (SqlValue &value : withPartition(partition, std::move(tail)))
        head.push_back(std::move(value));
    return head;
}

// Columns are looked up by name, so their order in the query does not matter. The first bad column
// throws and the partly filled operation is discarded.
DurableOutboxOperation decodeOutboxOperation(const SqlRow &row)
{
    DurableOutboxOperation op;
    op.operationId = requiredText(row, QStringLiteral("operation_id"));
    op.kind = requiredKind(row);
    op.payload = requiredText(row, QStringLiteral("payload"));
    op.state = parseOutboxState(requiredText(row, QStringLiteral("state")));
    op.accountSubject = requiredText(row, QStringLiteral("account_subject"));
    op.workspaceId = requiredText(row, QStringLiteral("workspace_id"));
    op.fingerprint = requiredText(row, QStringLiteral("fingerprint"));
    op.accountGeneration = requiredInteger(row, QStringLiteral("account_generation"));
    op.payloadVersion = requiredInteger(row, QStringLiteral("payload_version"));
    op.fingerprintVersion = requiredInteger(row, QStringLiteral("fingerprint_version"));
    op.attempt = requiredInteger(row, QStringLiteral("attempt"));
    op.resourceId = optionalText(row, QStringLiteral("resource_id"));
    op.legacyIdentity = optionalText(row, QStringLiteral("legacy_identity"));
    op.chatId = optionalText(row, QStringLiteral("chat_id"));
    op.leaseOwner = optionalText(row, QStringLiteral("lease_owner"));
    op.lastFailureCode = optionalText(row, QStringLiteral("last_failure_code"));
    op.lastFailureMessage = optionalText(row, QStringLiteral("last_failure_message"));
    op.resultJson = optionalText(row, QStringLiteral("result_json"));
    op.enqueueOrdinal = optionalInteger(row, QStringLiteral("enqueue_ordinal"));
    op.nextAttemptAt = optionalTime(row, QStringLiteral("next_attempt_at"));
    op.leaseExpiresAt = optionalTime(row, QStringLiteral("lease_expires_at"));
    op.createdAt = requiredTime(row, QStringLiteral("created_at"));
    op.updatedAt = requiredTime(row, QStringLiteral("updated_at"));
    const SqlValue &retryable = row.value(QStringLiteral("last_failure_retryable"));
    // Null leaves the field untouched. Among other values only the integer 1 means true, so 0, 2
    // or a text all give false without throwing.
    if (!std::holds_alternative<SqlNull>(retryable)) {
        const auto *number = std::get_if<qint64>(&retryable);
        op.lastFailureRetryable = number && *number == 1;
    }
    const SqlValue &progress = row.value(QStringLiteral("progress"));
    // Both numeric storage types are accepted, so an integer 1 becomes 1.0. Null or text leaves
    // progress at its default.
    if (const auto *real = std::get_if<double>(&progress))
        op.progress = *real;
    else if (const auto *number = std::get_if<qint64>(&progress))
        op.progress = static_cast<double>(*number);
    return op;
}

QList<DurableOutboxOperation> readOperations(SqliteConnection &c, const QString &sql,
                                             const std::vector<SqlValue> &values)
{
    QList<DurableOutboxOperation> operations;
    for (const SqlRow &row : c.query(sql, values))
        operations.append(decodeOutboxOperation(row));
    return operations;
}

std::optional<DurableOutboxOperation> readOperation(SqliteConnection &c,
                                                    const OutboxPartition &partition,
                                                    const QString &operationId)
{
    // Built once and reused, as only the bound values differ between calls. The operation
    // identifier is the fourth placeholder, after the three of the partition.
    static const QString sql = QStringLiteral("SELECT * FROM durable_outbox_operations WHERE ")
        + partitionCondition() + QStringLiteral(" AND operation_id = ? LIMIT 1");
    const auto found = readOperations(c, sql, withPartition(partition, {operationId}));
    if (found.isEmpty())
        return std::nullopt;
    return found.first();
}

// Decodes its four columns with the same helpers as the full decoder. A row whose payload or times
// are malformed still yields a place here, while readOperation would throw for it.
std::optional<OutboxRowPlace> readOperationPlace(SqliteConnection &c,
                                                 const OutboxPartition &partition,
                                                 const QString &operationId)
{
    static const QString sql =
        QStringLiteral("SELECT state, kind, chat_id, enqueue_ordinal "
                       "FROM durable_outbox_operations WHERE ")
        + partitionCondition() + QStringLiteral(" AND operation_id = ? LIMIT 1");
    const auto rows = c.query(sql, withPartition(partition, {operationId}));
    if (rows.empty())
        return std::nullopt;
    const SqlRow &row = rows.front();
    OutboxRowPlace place;
    place.state = parseOutboxState(requiredText(row, QStringLiteral("state")));
    place.kind = requiredKind(row);
    place.chatId = optionalText(row, QStringLiteral("chat_id"));
    place.enqueueOrdinal = optionalInteger(row, QStringLiteral("enqueue_ordinal"));
    return place;
}

// Twenty columns take nineteen bound values, because `attempt`, the fifteenth, is the literal 0. A
// new column needs its name, its placeholder and its value at the same position in all three
// lists. Lease, next attempt, progress and result columns are not named, so they get the table's
// defaults. A plain INSERT makes a duplicate key an error and leaves the existing row alone.
void insertOutboxRow(SqliteConnection &c, const NewOutboxRow &row)
{
    c.execute(QStringLiteral(
                  "INSERT INTO durable_outbox_operations (operation_id, kind, resource_id, "
                  "legacy_identity, account_subject, workspace_id, account_generation, chat_id, "
                  "enqueue_ordinal, payload, payload_version, fingerprint, fingerprint_version, "
                  "state, attempt, last_failure_code, last_failure_message, "
                  "last_failure_retryable, created_at, updated_at) "
                  "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, ?, ?, ?, ?, ?)"),
              {row.operationId, toName(row.kind), sqlValue(row.resourceId),
               sqlValue(row.legacyIdentity), row.partition.accountSubject,
               row.partition.workspaceId, row.partition.generation, sqlValue(row.chatId),
               sqlValue(row.enqueueOrdinal), row.payload, row.payloadVersion, row.fingerprint,
               row.fingerprintVersion, persistedName(row.state), sqlValue(row.failureCode),
               sqlValue(row.failureMessage), sqlOptionalBool(row.failureRetryable), row.createdAtMs,
               row.updatedAtMs});
}

// Copies names and values into two parallel vectors, where index i of one belongs to index i of
// the other. The other methods rely on that pairing.
StoredRow::StoredRow(const SqlRow &row) : m_columns(row.columns())
{
    m_values.reserve(m_columns.size());
    for (int i = 0; i < row.size(); ++i)
        m_values.push_back(row.at(i));
}

const SqlValue &StoredRow::value(const QString &column) const
{
    // The comparison is exact and case-sensitive, although SQLite itself ignores case in column
    // names.
    for (std::size_t i = 0; i < m_columns.size(); ++i) {
        if (m_columns[i] == column)
            return m_values[i];
    }
    throw StateError(QStringLiteral("stored row has no column ") + column);
}

// Changes only the copy in memory; the table sees the new value when insertInto runs. It cannot
// add a column, so the two vectors keep equal lengths.
void StoredRow::set(const QString &column, SqlValue value)
{
    for (std::size_t i = 0; i < m_columns.size(); ++i) {
        if (m_columns[i] == column) {
            m_values[i] = std::move(value);
            return;
        }
    }
    throw StateError(QStringLiteral("stored row has no column ") + column);
}

void StoredRow::insertInto(SqliteConnection &c, const QString &table, bool ignoreExisting) const
{
    QStringList names;
    QStringList placeholders;
    for (const QString &column : m_columns) {
        names << quoteSqlIdentifier(column);
        placeholders << QStringLiteral("?");
    }
    // Names cannot be bound as parameters, so they are quoted into the text, while m_values is
    // bound in the order of m_columns. The four replacements go in one arg call, so a "%" sequence
    // inside a name is not taken for a marker. With OR IGNORE a row that conflicts with a unique
    // key is skipped silently, and nothing returned here tells the caller.
    c.execute(QStringLiteral("INSERT %1INTO %2 (%3) VALUES (%4)")
                  .arg(ignoreExisting ? QStringLiteral("OR IGNORE ") : QString(),
                       quoteSqlIdentifier(table), names.join(u", "), placeholders.join(u", ")),
              m_values);
}

// Rows are copied without decoding, so even one that decodeOutboxOperation would refuse can be
// moved.
std::vector<StoredRow> selectStoredRows(SqliteConnection &c, const QString &sql,
                                        const std::vector<SqlValue> &values)
{
    std::vector<StoredRow> rows;
    for (const SqlRow &row : c.query(sql, values))
        rows.emplace_back(row);
    return rows;
}

std::optional<qint64> firstInt(SqliteConnection &c, const QString &sql,
                               const std::vector<SqlValue> &values)
{
    const SqlValue value = c.scalar(sql, values);
    if (const auto *number = std::get_if<qint64>(&value))
        return *number;
    // A real is cut toward zero, not rounded: 2.9 gives 2. A text value falls through to none,
    // like null.
    if (const auto *real = std::get_if<double>(&value))
        return static_cast<qint64>(*real);
    return std::nullopt;
}

// The count is cumulative, so the effect of a statement is the difference between a reading before
// it and one after it.
qint64 totalChanges(SqliteConnection &c)
{
    return sqlite3_total_changes64(c.handle());
}

namespace OutboxStateSql {

// Adds quotes but escapes nothing, which relies on stored state names containing no quote
// character.
QString literal(OutboxState state)
{
    return QLatin1Char('\'') + persistedName(state) + QLatin1Char('\'');
}

// Gives the inside of an IN list without the parentheses, which the statement has to supply.
QString list(std::initializer_list<OutboxState> states)
{
    QStringList names;
    for (OutboxState state : states)
        names << literal(state);
    return names.join(u", ");
}

QString active()
{
    return list({OutboxState::Sending, OutboxState::Granting, OutboxState::Uploading,
                 OutboxState::Completing, OutboxState::Processing});
}

QString finished()
{
    return list({OutboxState::Sent, OutboxState::Consumed, OutboxState::Cancelled});
}

// Written out by hand and not derived from finished(), so a new OutboxState must be added to one
// of the two lists, or statements using either will pass over its rows. The five states of
// active() appear here as well.
QString unfinished()
{
    return list({OutboxState::Queued, OutboxState::WaitingAttachments, OutboxState::Ready,
                 OutboxState::Sending, OutboxState::Granting, OutboxState::Uploading,
                 OutboxState::Completing, OutboxState::Processing, OutboxState::RetryWait,
                 OutboxState::PermanentFailure, OutboxState::CancelRequested});
}

} // namespace OutboxStateSql

} // namespace quillora
