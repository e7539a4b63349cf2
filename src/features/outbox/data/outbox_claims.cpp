#include "features/outbox/data/outbox_claims.h"

#include "features/outbox/data/outbox_history.h"
#include "features/outbox/data/outbox_partition_rows.h"
#include "features/outbox/data/outbox_rows.h"

#include <algorithm>
#include <optional>

namespace quillora {

namespace {

using S = OutboxState;

// ?1 ?2 ?3: the partition; ?4: now in milliseconds.
//
// Every statement reaches the rows of a partition through an index whose leading state or
// chat keeps finished rows, and rows of other chats, out of reach: a claim costs the same
// however many sent messages the partition has kept and however long one chat's queue has
// grown. INDEXED BY turns a lost index into an error instead of a silent full scan.
const QString kPartitionOf = QStringLiteral(
    "%1.account_subject = ?1 AND %1.workspace_id = ?2 AND %1.account_generation = ?3");

QString partitionOf(const QString &alias)
{
    return kPartitionOf.arg(alias);
}

// The rows of `alias` through durable_outbox_open_by_chat: the partition and the index's own
// condition, which a statement must repeat for SQLite to use the partial index.
QString openRowsOf(const QString &alias)
{
    return QStringLiteral("durable_outbox_operations AS %1 INDEXED BY durable_outbox_open_by_chat")
        .arg(alias);
}
QString openInPartition(const QString &alias)
{
    return partitionOf(alias)
        + QStringLiteral(" AND %1.state IN (%2)").arg(alias, OutboxStateSql::unfinished());
}

// Due now, and every operation it depends on is ready, sent or consumed.
QString dueWithSettledDependencies(const QString &alias)
{
    return QStringLiteral("(%1.next_attempt_at IS NULL OR %1.next_attempt_at <= ?4) "
                          "AND NOT EXISTS (SELECT 1 FROM durable_outbox_dependencies AS d "
                          "JOIN durable_outbox_operations AS p "
                          "ON p.operation_id = d.depends_on_operation_id "
                          "WHERE d.operation_id = %1.operation_id AND p.state NOT IN (%2))")
        .arg(alias, OutboxStateSql::list({S::Ready, S::Sent, S::Consumed}));
}

QString claimableMessage(const QString &alias)
{
    return QStringLiteral("%1.kind = 'message' AND %1.state IN (%2) AND %3")
        .arg(alias, OutboxStateSql::list({S::Queued, S::Ready, S::RetryWait}),
             dueWithSettledDependencies(alias));
}

// States in which a message still holds back the later messages of its chat. Sent, cancelled,
// cancel-requested, permanently failed and consumed operations will never go out again.
QString blockingStates()
{
    return OutboxStateSql::list({S::Queued, S::WaitingAttachments, S::Ready, S::Sending,
                                 S::Granting, S::Uploading, S::Completing, S::Processing,
                                 S::RetryWait});
}

// ?5: how many; ?6: how many to skip. A message is eligible only when it is the earliest
// unfinished operation of its chat, so the candidates are each chat's head plus the messages
// without a chat. The chats with unfinished operations are found one after another by seeking
// the index past the previous one, and each head by seeking that chat's lowest ordinal: the
// cost grows with the number of chats, not with the length of their queues.
QString buildEligibleMessagesSql()
{
    return QStringLiteral("WITH RECURSIVE chats(chat_id) AS ("
                          " SELECT (SELECT min(f.chat_id) FROM ")
        + openRowsOf(QStringLiteral("f")) + QStringLiteral(" WHERE ")
        + openInPartition(QStringLiteral("f"))
        + QStringLiteral(" AND f.chat_id IS NOT NULL)"
                         " UNION ALL"
                         " SELECT (SELECT min(n.chat_id) FROM ")
        + openRowsOf(QStringLiteral("n")) + QStringLiteral(" WHERE ")
        + openInPartition(QStringLiteral("n"))
        + QStringLiteral(" AND n.chat_id > chats.chat_id)"
                         " FROM chats WHERE chats.chat_id IS NOT NULL), "
                         "heads AS MATERIALIZED ("
                         " SELECT chats.chat_id AS chat_id, (SELECT h.enqueue_ordinal FROM ")
        + openRowsOf(QStringLiteral("h")) + QStringLiteral(" WHERE ")
        + openInPartition(QStringLiteral("h"))
        + QStringLiteral(" AND h.chat_id = chats.chat_id AND h.state IN (%1)"
                         " ORDER BY h.enqueue_ordinal LIMIT 1) AS ordinal"
                         " FROM chats WHERE chats.chat_id IS NOT NULL) "
                         "SELECT operation_id, state FROM ("
                         " SELECT o.operation_id, o.state, o.created_at"
                         " FROM heads CROSS JOIN durable_outbox_operations AS o"
                         " WHERE ")
              .arg(blockingStates())
        + partitionOf(QStringLiteral("o"))
        + QStringLiteral(" AND o.chat_id = heads.chat_id AND o.enqueue_ordinal = heads.ordinal"
                         " AND ")
        + claimableMessage(QStringLiteral("o"))
        + QStringLiteral(" UNION ALL"
                         " SELECT c.operation_id, c.state, c.created_at FROM ")
        + openRowsOf(QStringLiteral("c")) + QStringLiteral(" WHERE ")
        + openInPartition(QStringLiteral("c")) + QStringLiteral(" AND c.chat_id IS NULL AND ")
        + claimableMessage(QStringLiteral("c"))
        + QStringLiteral(") ORDER BY created_at, operation_id LIMIT ?5 OFFSET ?6");
}

// ?5: how many. Attachment operations carry no chat (their chat travels in their payload).
QString buildEligibleAttachmentsSql()
{
    return QStringLiteral("SELECT a.operation_id, a.state FROM ") + openRowsOf(QStringLiteral("a"))
        + QStringLiteral(" WHERE ") + openInPartition(QStringLiteral("a"))
        + QStringLiteral(" AND a.chat_id IS NULL AND a.kind = 'attachment' AND a.state IN (%1)"
                         " AND %2 ORDER BY a.created_at, a.operation_id LIMIT ?5")
              .arg(OutboxStateSql::list({S::Queued, S::RetryWait}),
                   dueWithSettledDependencies(QStringLiteral("a")));
}

// ?5: the chat; ?6: the ordinal of the message it follows. The chat's next message that still
// holds back the later ones (a permanently failed one in between does not), through the same
// index as the chat's head, and whether a claim could take it now.
QString buildChatSuccessorSql()
{
    return QStringLiteral("SELECT s.operation_id, s.state, s.enqueue_ordinal, (")
        + claimableMessage(QStringLiteral("s")) + QStringLiteral(") AS claimable FROM ")
        + openRowsOf(QStringLiteral("s")) + QStringLiteral(" WHERE ")
        + openInPartition(QStringLiteral("s"))
        + QStringLiteral(" AND s.chat_id = ?5 AND s.enqueue_ordinal > ?6 AND s.state IN (%1)"
                         " ORDER BY s.enqueue_ordinal LIMIT 1")
              .arg(blockingStates());
}

// ?5: the chat; ?6: an ordinal; ?7: the lease owner. Whether a message of the chat before that
// ordinal still holds back the later ones without being on its way out under this owner.
QString buildChatAheadNotOursSql()
{
    return QStringLiteral("SELECT 1 FROM ") + openRowsOf(QStringLiteral("b"))
        + QStringLiteral(" WHERE ") + openInPartition(QStringLiteral("b"))
        + QStringLiteral(" AND b.chat_id = ?5 AND b.enqueue_ordinal < ?6 AND b.state IN (%1)"
                         " AND NOT (b.state = %2 AND b.lease_owner IS ?7) LIMIT 1")
              .arg(blockingStates(), OutboxStateSql::literal(S::Sending));
}

// The unfinished operations that depend on a cancelled or permanently failed one, found from
// the failed ones (few) through the dependencies by the operation depended on, not by walking
// every unfinished row. An operation only ever depends on operations of its own partition.
QString buildFailBrokenDependenciesSql()
{
    return QStringLiteral(
               "UPDATE durable_outbox_operations AS b SET state = %1,"
               " last_failure_code = 'dependency_failed',"
               " last_failure_message = 'A required attachment did not complete',"
               " last_failure_retryable = 0, lease_owner = NULL, lease_expires_at = NULL,"
               " next_attempt_at = NULL, updated_at = ?4"
               " WHERE b.operation_id IN ("
               " SELECT d.operation_id FROM durable_outbox_operations AS p"
               " INDEXED BY durable_outbox_due"
               " JOIN durable_outbox_dependencies AS d INDEXED BY durable_outbox_dependents"
               " ON d.depends_on_operation_id = p.operation_id"
               " WHERE %2 AND p.state IN (%4))"
               " AND %3 AND b.state IN (%5) RETURNING operation_id")
        .arg(OutboxStateSql::literal(S::PermanentFailure), partitionOf(QStringLiteral("p")),
             partitionOf(QStringLiteral("b")),
             OutboxStateSql::list({S::Cancelled, S::PermanentFailure}),
             OutboxStateSql::list({S::Queued, S::WaitingAttachments, S::Ready, S::Sending,
                                   S::Granting, S::Uploading, S::Completing, S::Processing,
                                   S::RetryWait, S::CancelRequested}));
}

// Whether an unfinished operation depends on a cancelled or permanently failed one: nearly
// always not, and this read answers that from the index of failed operations, where the
// update above would build its list of dependents first on every claim.
QString buildBrokenDependencyExistsSql()
{
    return QStringLiteral("SELECT 1 FROM durable_outbox_operations AS p"
                          " INDEXED BY durable_outbox_due"
                          " JOIN durable_outbox_dependencies AS d INDEXED BY durable_outbox_dependents"
                          " ON d.depends_on_operation_id = p.operation_id"
                          " JOIN durable_outbox_operations AS b ON b.operation_id = d.operation_id"
                          " WHERE %1 AND p.state IN (%3) AND %2 AND b.state IN (%4) LIMIT 1")
        .arg(partitionOf(QStringLiteral("p")), partitionOf(QStringLiteral("b")),
             OutboxStateSql::list({S::Cancelled, S::PermanentFailure}),
             OutboxStateSql::list({S::Queued, S::WaitingAttachments, S::Ready, S::Sending,
                                   S::Granting, S::Uploading, S::Completing, S::Processing,
                                   S::RetryWait, S::CancelRequested}));
}

QString buildRecoverExpiredLeasesSql()
{
    return QStringLiteral("UPDATE durable_outbox_operations AS r INDEXED BY durable_outbox_due"
                          " SET state = %1, lease_owner = NULL,"
                          " lease_expires_at = NULL, next_attempt_at = ?4,"
                          " last_failure_code = 'lease_expired',"
                          " last_failure_message = 'The previous attempt was interrupted',"
                          " last_failure_retryable = 1, updated_at = ?4"
                          " WHERE %2 AND r.state IN (%3) AND r.lease_expires_at IS NOT NULL"
                          " AND r.lease_expires_at <= ?4 RETURNING operation_id")
        .arg(OutboxStateSql::literal(S::RetryWait), partitionOf(QStringLiteral("r")),
             OutboxStateSql::active());
}

// The statements' texts, built once: each claim runs them, and the connection finds its
// prepared statements by text.
const QString &eligibleMessagesSql()
{
    static const QString sql = buildEligibleMessagesSql();
    return sql;
}
const QString &eligibleAttachmentsSql()
{
    static const QString sql = buildEligibleAttachmentsSql();
    return sql;
}
const QString &failBrokenDependenciesSql()
{
    static const QString sql = buildFailBrokenDependenciesSql();
    return sql;
}
const QString &brokenDependencyExistsSql()
{
    static const QString sql = buildBrokenDependencyExistsSql();
    return sql;
}
const QString &recoverExpiredLeasesSql()
{
    static const QString sql = buildRecoverExpiredLeasesSql();
    return sql;
}
const QString &chatSuccessorSql()
{
    static const QString sql = buildChatSuccessorSql();
    return sql;
}
const QString &chatAheadNotOursSql()
{
    static const QString sql = buildChatAheadNotOursSql();
    return sql;
}

struct Candidate {
    QString operationId;
    QString state;
};

std::vector<Candidate> select(SqliteConnection &c, const QString &sql,
                              const std::vector<SqlValue> &values)
{
    std::vector<Candidate> candidates;
    for (const SqlRow &row : c.query(sql, values)) {
        candidates.push_back(Candidate{row.text(QStringLiteral("operation_id")).value_or(QString()),
                                       row.text(QStringLiteral("state")).value_or(QString())});
    }
    return candidates;
}

// The texts of the first column of every row (an UPDATE's RETURNING list).
QStringList firstColumn(SqliteConnection &c, const QString &sql, const std::vector<SqlValue> &values)
{
    QStringList texts;
    for (const SqlRow &row : c.query(sql, values)) {
        if (const auto *text = std::get_if<QString>(&row.at(0)))
            texts << *text;
    }
    return texts;
}

std::vector<SqlValue> values(const OutboxPartition &partition, qint64 nowMs,
                             std::vector<SqlValue> more = {})
{
    return withPartition(partition, [&] {
        std::vector<SqlValue> rest{nowMs};
        rest.insert(rest.end(), more.begin(), more.end());
        return rest;
    }());
}

// Leases `candidate` to the request's owner in `leasedState` when its state is still the one
// just read, and appends it to `claimed` as stored after the claim.
void take(SqliteConnection &c, const OutboxClaimRequest &request, const Candidate &candidate,
          OutboxState leasedState, QList<DurableOutboxOperation> &claimed)
{
    const qint64 now = request.nowMs;
    const int changed = c.execute(
        QStringLiteral("UPDATE durable_outbox_operations SET state = ?, attempt = attempt + 1, "
                       "lease_owner = ?, lease_expires_at = ?, updated_at = ? "
                       "WHERE operation_id = ? AND state = ?"),
        {persistedName(leasedState), request.leaseOwner, now + kOutboxLeaseMillis, now,
         candidate.operationId, candidate.state});
    if (changed != 1)
        return;
    if (auto operation = readOperation(c, request.partition, candidate.operationId)) {
        operation->claimedFrom = parseOutboxState(candidate.state);
        claimed.append(*operation);
    }
}

} // namespace

QStringList failBrokenDependencies(SqliteConnection &c, const OutboxPartition &partition,
                                   qint64 nowMs)
{
    if (c.query(brokenDependencyExistsSql(), partitionValues(partition)).empty())
        return {};
    return firstColumn(c, failBrokenDependenciesSql(), values(partition, nowMs));
}

QStringList recoverExpiredOutboxLeases(SqliteConnection &c, const OutboxPartition &partition,
                                       qint64 nowMs)
{
    return firstColumn(c, recoverExpiredLeasesSql(), values(partition, nowMs));
}

QList<DurableOutboxOperation> claimOutboxOperations(SqliteConnection &c,
                                                    const OutboxClaimRequest &request,
                                                    QStringList *failedDependents)
{
    QList<DurableOutboxOperation> claimed;
    if (request.freeSlots <= 0 || request.freeAttachmentSlots < 0)
        return claimed;
    if (!isLatestPartition(c, request.partition))
        return claimed;
    const qint64 now = request.nowMs;
    const QStringList failed = failBrokenDependencies(c, request.partition, now);
    if (failedDependents)
        *failedDependents = failed;

    // The eligible messages are read once, as many as could be taken at all: the messages that
    // follow the attachments are the same list's continuation (nothing is written in between).
    std::optional<std::vector<Candidate>> eligible;
    const auto eligibleMessages = [&]() -> const std::vector<Candidate> & {
        if (!eligible) {
            const std::vector<SqlValue> limits{qint64(request.freeSlots), qint64(0)};
            eligible = select(c, eligibleMessagesSql(), values(request.partition, now, limits));
        }
        return *eligible;
    };
    const auto slice = [&](int from, int count) {
        std::vector<Candidate> part;
        if (count <= 0)
            return part;
        const auto &all = eligibleMessages();
        for (int i = from; i < static_cast<int>(all.size()) && i < from + count; ++i)
            part.push_back(all[static_cast<std::size_t>(i)]);
        return part;
    };

    const int messageSlots = std::max(0, request.freeSlots - request.freeAttachmentSlots);
    const auto firstMessages = slice(0, messageSlots);
    const int firstCount = static_cast<int>(firstMessages.size());

    std::vector<Candidate> attachments;
    if (request.freeAttachmentSlots != 0) {
        const int attachmentSlots =
            std::min(request.freeAttachmentSlots, request.freeSlots - firstCount);
        if (attachmentSlots > 0)
            attachments = select(c, eligibleAttachmentsSql(),
                                 values(request.partition, now, {qint64(attachmentSlots)}));
    }

    const int left = request.freeSlots - firstCount - static_cast<int>(attachments.size());
    const auto moreMessages = slice(firstCount, left);

    for (const Candidate &candidate : firstMessages)
        take(c, request, candidate, OutboxState::Sending, claimed);
    for (const Candidate &candidate : moreMessages)
        take(c, request, candidate, OutboxState::Sending, claimed);
    for (const Candidate &candidate : attachments)
        take(c, request, candidate, OutboxState::Granting, claimed);
    return claimed;
}

std::optional<DurableOutboxOperation> claimOutboxSuccessor(SqliteConnection &c,
                                                           const OutboxClaimRequest &request,
                                                           const QString &predecessorId)
{
    // Only its kind and its place in its chat matter here.
    const auto predecessor = readOperationPlace(c, request.partition, predecessorId);
    if (!predecessor || predecessor->kind != OutboxKind::Message || !predecessor->chatId
        || !predecessor->enqueueOrdinal)
        return std::nullopt;
    const QString chatId = *predecessor->chatId;
    const auto next = c.query(chatSuccessorSql(),
                              values(request.partition, request.nowMs,
                                     {chatId, *predecessor->enqueueOrdinal}));
    if (next.empty())
        return std::nullopt;
    const SqlRow &row = next.front();
    // It is due itself, and everything ahead of it in its chat is on its way out under this
    // owner (or finished): otherwise it waits to become its chat's head.
    if (row.integer(QStringLiteral("claimable")).value_or(0) == 0)
        return std::nullopt;
    const Candidate candidate{row.text(QStringLiteral("operation_id")).value_or(QString()),
                              row.text(QStringLiteral("state")).value_or(QString())};
    const qint64 ordinal = row.integer(QStringLiteral("enqueue_ordinal")).value_or(0);
    if (!c.query(chatAheadNotOursSql(),
                 values(request.partition, request.nowMs, {chatId, ordinal, request.leaseOwner}))
             .empty())
        return std::nullopt;
    QList<DurableOutboxOperation> claimed;
    take(c, request, candidate, OutboxState::Sending, claimed);
    if (claimed.isEmpty())
        return std::nullopt;
    return claimed.front();
}

int releaseOutboxClaims(SqliteConnection &c, const OutboxPartition &partition,
                        const QList<DurableOutboxOperation> &claimed, const QString &leaseOwner,
                        qint64 nowMs)
{
    if (!isLatestPartition(c, partition))
        return 0;
    const QString sql =
        QStringLiteral("UPDATE durable_outbox_operations SET state = ?, attempt = attempt - 1, "
                       "lease_owner = NULL, lease_expires_at = NULL, updated_at = ? WHERE ")
        + partitionCondition()
        + QStringLiteral(" AND operation_id = ? AND lease_owner = ? AND state = ? AND attempt = ?");
    int released = 0;
    for (const DurableOutboxOperation &operation : claimed) {
        if (!operation.claimedFrom || operation.attempt < 1)
            continue;
        released += c.execute(sql, bindValues({persistedName(*operation.claimedFrom), nowMs},
                                              partition,
                                              {operation.operationId, leaseOwner,
                                               persistedName(operation.state), operation.attempt}));
    }
    return released;
}

std::vector<OutboxStatement> outboxClaimStatements(const OutboxPartition &partition, qint64 nowMs)
{
    return {
        {QStringLiteral("broken dependencies"), brokenDependencyExistsSql(),
         partitionValues(partition)},
        {QStringLiteral("fail broken dependencies"), failBrokenDependenciesSql(),
         values(partition, nowMs)},
        {QStringLiteral("eligible messages"), eligibleMessagesSql(),
         values(partition, nowMs, {qint64(4), qint64(0)})},
        {QStringLiteral("eligible attachments"), eligibleAttachmentsSql(),
         values(partition, nowMs, {qint64(2)})},
        {QStringLiteral("recover expired leases"), recoverExpiredLeasesSql(),
         values(partition, nowMs)},
        {QStringLiteral("chat successor"), chatSuccessorSql(),
         values(partition, nowMs, {QStringLiteral("c1"), qint64(1)})},
        {QStringLiteral("chat ahead not ours"), chatAheadNotOursSql(),
         values(partition, nowMs, {QStringLiteral("c1"), qint64(2), QStringLiteral("w1")})},
        {QStringLiteral("unfinished operations"), unfinishedOperationsSql(),
         partitionValues(partition)},
    };
}

} // namespace quillora
