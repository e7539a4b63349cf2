#pragma once
// Reading and writing rows of `durable_outbox_operations` inside a closure on the database
// worker: the decoder every read uses, the insert of a new operation, and a generic copy of a
// stored row for the moves that delete a row and insert its successor (identity columns can
// never be updated in place).

#include "core/storage/sqlite_connection.h"
#include "core/util/sha256_hex.h"
#include "features/outbox/domain/durable_outbox_operation.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace quillora {

// "account_subject = ? AND workspace_id = ? AND account_generation = ?" over the operations
// table (optionally prefixed with an alias), and the values it binds.
QString partitionCondition(const QString &alias = {});
std::vector<SqlValue> partitionValues(const OutboxPartition &partition);

// `values` appended to the partition's values.
std::vector<SqlValue> withPartition(const OutboxPartition &partition, std::vector<SqlValue> values);
// `head`, then the partition's values, then `tail`: the values of "SET ... WHERE <partition>
// AND ...".
std::vector<SqlValue> bindValues(std::vector<SqlValue> head, const OutboxPartition &partition,
                                 std::vector<SqlValue> tail);

// Reads one row into an operation. Throws FormatException when a required column is missing
// or holds another type, or when the kind or the state is not one of the stored names.
DurableOutboxOperation decodeOutboxOperation(const SqlRow &row);

// The operations of `sql` ("SELECT * FROM durable_outbox_operations WHERE ..."); one bad row
// fails the whole read.
QList<DurableOutboxOperation> readOperations(SqliteConnection &connection, const QString &sql,
                                             const std::vector<SqlValue> &values);

// The operation with that identifier in the partition, if any.
std::optional<DurableOutboxOperation> readOperation(SqliteConnection &connection,
                                                    const OutboxPartition &partition,
                                                    const QString &operationId);

// What a step that moves an operation on needs of its row: its state, its kind and its place in
// its chat, four of the row's columns instead of all of them with the payload.
struct OutboxRowPlace {
    OutboxState state = OutboxState::Queued;
    OutboxKind kind = OutboxKind::Message;
    std::optional<QString> chatId;
    std::optional<qint64> enqueueOrdinal;
};

// The place of the operation with that identifier in the partition, if any. Throws
// FormatException for a row that decodeOutboxOperation would refuse in the same columns.
std::optional<OutboxRowPlace> readOperationPlace(SqliteConnection &connection,
                                                 const OutboxPartition &partition,
                                                 const QString &operationId);

// A new operation row. Columns left out start empty; `attempt` starts at 0.
struct NewOutboxRow {
    QString operationId;
    OutboxKind kind = OutboxKind::Message;
    std::optional<QString> resourceId;
    std::optional<QString> legacyIdentity;
    OutboxPartition partition;
    std::optional<QString> chatId;
    std::optional<qint64> enqueueOrdinal;
    QString payload;
    qint64 payloadVersion = 1;
    QString fingerprint;
    qint64 fingerprintVersion = 1;
    OutboxState state = OutboxState::Queued;
    std::optional<QString> failureCode;
    std::optional<QString> failureMessage;
    std::optional<bool> failureRetryable;
    qint64 createdAtMs = 0;
    qint64 updatedAtMs = 0;
};

void insertOutboxRow(SqliteConnection &connection, const NewOutboxRow &row);

// One stored row with all its columns, as `SELECT *` gave it, that can be changed and inserted
// again (into the same table or a table of the same columns).
class StoredRow {
public:
    explicit StoredRow(const SqlRow &row);

    const SqlValue &value(const QString &column) const;
    // Replaces one column's value; throws StateError for a column the row does not have.
    void set(const QString &column, SqlValue value);
    // "INSERT [OR IGNORE] INTO <table> (<columns>) VALUES (...)".
    void insertInto(SqliteConnection &connection, const QString &table,
                    bool ignoreExisting = false) const;

private:
    std::vector<QString> m_columns;
    std::vector<SqlValue> m_values;
};

std::vector<StoredRow> selectStoredRows(SqliteConnection &connection, const QString &sql,
                                        const std::vector<SqlValue> &values);

// The first column of the first row as an integer; none without a row or for a null.
std::optional<qint64> firstInt(SqliteConnection &connection, const QString &sql,
                               const std::vector<SqlValue> &values);

// Rows inserted, changed or deleted on the connection since it opened.
qint64 totalChanges(SqliteConnection &connection);

// Fixed SQL lists of stored state names, for statements that test a group of states.
namespace OutboxStateSql {
// 'sending', 'granting', 'uploading', 'completing', 'processing'
QString active();
// 'sent', 'consumed', 'cancelled': nothing leaves them.
QString finished();
// Every other state.
QString unfinished();
// A stored name as a quoted SQL literal ('retry_wait').
QString literal(OutboxState state);
// The quoted names of `states`, joined by ", ".
QString list(std::initializer_list<OutboxState> states);
} // namespace OutboxStateSql

} // namespace quillora
