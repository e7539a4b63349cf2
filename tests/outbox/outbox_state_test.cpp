/*
 * Checks the outbox state rules, the stored names of states and kinds, and the decoding of a
 * database row into an operation. The transition test compares the rules with a hand-written
 * table, so a change to the rules has to be made in that table too. The name and group tests walk
 * the same list of states, whose order also fixes the order of the expected results. The decoding
 * test starts from one valid row and replaces single columns, so a differing result comes from the
 * column that was replaced.
 */
#include "features/outbox/data/outbox_rows.h"
#include "features/outbox/domain/outbox_state.h"

#include "core/json/json.h"

#include <gtest/gtest.h>

#include <QSet>

using namespace quillora;

namespace {

using S = OutboxState;

// The order matters to the group test, which collects names in this order and compares whole
// lists. A new state belongs here and needs its own row in the transition table.
const S kAllStates[] = {
    S::Queued,    S::WaitingAttachments, S::Ready,           S::Sending,    S::Sent,
    S::Granting,  S::Uploading,          S::Completing,      S::Processing, S::Consumed,
    S::RetryWait, S::PermanentFailure,   S::CancelRequested, S::Cancelled};

// One row of the transition table: the states that may follow `from`, kept apart for the two kinds
// because their paths differ. From Ready, for instance, a message may go on to Sending while an
// attachment may go to Consumed. An empty list means the state cannot be left, not even for
// itself.
struct Allowed {
    S from;
    std::vector<S> message;
    std::vector<S> attachment;
};

// Every move a store transition may make; every pair not listed is refused.
const std::vector<Allowed> kAllowed = {
    {S::Queued,
     {S::WaitingAttachments, S::Ready, S::PermanentFailure, S::CancelRequested},
     {S::Granting, S::PermanentFailure, S::CancelRequested}},
    {S::WaitingAttachments,
     {S::Ready, S::PermanentFailure, S::CancelRequested},
     {S::PermanentFailure, S::CancelRequested}},
    {S::Ready,
     {S::Sending, S::PermanentFailure, S::CancelRequested},
     {S::Consumed, S::PermanentFailure, S::CancelRequested}},
    {S::Sending,
     {S::Sent, S::RetryWait, S::PermanentFailure, S::CancelRequested},
     {S::RetryWait, S::PermanentFailure, S::CancelRequested}},
    {S::Sent, {}, {}},
    {S::Granting,
     {S::RetryWait, S::PermanentFailure, S::CancelRequested},
     {S::Ready, S::Uploading, S::Processing, S::RetryWait, S::PermanentFailure,
      S::CancelRequested}},
    {S::Uploading,
     {S::RetryWait, S::PermanentFailure, S::CancelRequested},
     {S::Completing, S::RetryWait, S::PermanentFailure, S::CancelRequested}},
    {S::Completing,
     {S::RetryWait, S::PermanentFailure, S::CancelRequested},
     {S::Processing, S::RetryWait, S::PermanentFailure, S::CancelRequested}},
    {S::Processing,
     {S::RetryWait, S::PermanentFailure, S::CancelRequested},
     {S::Ready, S::RetryWait, S::PermanentFailure, S::CancelRequested}},
    {S::Consumed, {}, {}},
    {S::RetryWait,
     {S::Sending, S::RetryWait, S::PermanentFailure, S::CancelRequested},
     {S::Granting, S::RetryWait, S::PermanentFailure, S::CancelRequested}},
    {S::PermanentFailure,
     {S::PermanentFailure, S::CancelRequested},
     {S::PermanentFailure, S::CancelRequested}},
    {S::CancelRequested,
     {S::PermanentFailure, S::CancelRequested, S::Cancelled},
     {S::PermanentFailure, S::CancelRequested, S::Cancelled}},
    {S::Cancelled, {}, {}},
};

// A linear search; an empty list gives false, which is how rows without successors expect a
// refusal for each next state.
bool listed(const std::vector<S> &states, S state)
{
    return std::find(states.begin(), states.end(), state) != states.end();
}

} // namespace

TEST(OutboxStateTest, EveryPairOfStatesIsAllowedOrRefusedAsTheRuleTableSays)
{
    // Stops the test when a state was added to one list but not the other. Only the sizes are
    // compared, so a duplicated row standing in for a missing one would pass here.
    ASSERT_EQ(kAllowed.size(), std::size(kAllStates));
    for (const Allowed &row : kAllowed) {
        for (S next : kAllStates) {
            // Names the pair in a failure message, since the expectations below run for 14 x 14
            // pairs and two kinds, 392 checks in all.
            SCOPED_TRACE((persistedName(row.from) + " -> " + persistedName(next)).toStdString());
            EXPECT_EQ(OutboxStateRules::canTransitionTo(row.from, next, OutboxKind::Message),
                      listed(row.message, next));
            EXPECT_EQ(OutboxStateRules::canTransitionTo(row.from, next, OutboxKind::Attachment),
                      listed(row.attachment, next));
        }
    }
}

TEST(OutboxStateTest, PersistedNamesParseBackAndOtherTextsFail)
{
    // A set drops duplicates, so its size shows whether two states share a stored name. Sharing
    // would make one of them unreadable after a restart.
    QSet<QString> names;
    for (S state : kAllStates) {
        names.insert(persistedName(state));
        EXPECT_EQ(parseOutboxState(persistedName(state)), state);
    }
    // One distinct name for each of the 14 entries in the list; adding a state changes this
    // number.
    EXPECT_EQ(names.size(), 14);
    // The round trip above would still pass if a name changed in both directions, so the names of
    // several words are pinned as literals.
    EXPECT_EQ(persistedName(S::WaitingAttachments), "waiting_attachments");
    EXPECT_EQ(persistedName(S::RetryWait), "retry_wait");
    EXPECT_EQ(persistedName(S::PermanentFailure), "permanent_failure");
    EXPECT_EQ(persistedName(S::CancelRequested), "cancel_requested");
    EXPECT_EQ(parseOutboxState("retry_wait"), S::RetryWait);
    // Parsing is exact: camel case, a capital letter, empty text and a leading space are each
    // refused, with no trimming or case folding.
    for (const char *text : {"retryWait", "Queued", "", " queued"}) {
        // Written out instead of EXPECT_THROW because the message is checked as well; reaching
        // ADD_FAILURE means the text was accepted.
        try {
            parseOutboxState(QString::fromUtf8(text));
            ADD_FAILURE() << text;
        } catch (const FormatException &error) {
            EXPECT_EQ(error.message(), QStringLiteral("unknown outbox state: ") + text);
        }
    }
}

TEST(OutboxStateTest, TextFormsAndGroups)
{
    // These texts use camel case behind the type name, unlike the stored form, where the same
    // state is "retry_wait".
    EXPECT_EQ(outboxStateText(S::RetryWait), "OutboxState.retryWait");
    EXPECT_EQ(outboxStateText(S::Queued), "OutboxState.queued");
    EXPECT_EQ(outboxKindText(OutboxKind::Message), "OutboxKind.message");
    EXPECT_EQ(outboxKindText(OutboxKind::Attachment), "OutboxKind.attachment");
    EXPECT_EQ(toName(OutboxKind::Attachment), "attachment");
    QStringList active;
    QStringList final;
    for (S state : kAllStates) {
        if (OutboxStateRules::isActive(state))
            active << persistedName(state);
        if (OutboxStateRules::isFinal(state))
            final << persistedName(state);
    }
    // Queued, ready and retry_wait are absent: an operation in those states is waiting, not being
    // worked on.
    EXPECT_EQ(active,
              QStringList({"sending", "granting", "uploading", "completing", "processing"}));
    // The same three states have empty lists in the transition table. A permanent failure is not
    // final, since it may still move to cancel_requested.
    EXPECT_EQ(final, QStringList({"sent", "consumed", "cancelled"}));
}

namespace {

// Builds a valid message row in retry_wait, with `changes` replacing column values by name.
SqlRow operationRow(std::vector<std::pair<QString, SqlValue>> changes = {})
{
    std::vector<std::pair<QString, SqlValue>> columns = {
        {"operation_id", QString("op1")},
        {"kind", QString("message")},
        {"resource_id", SqlNull{}},
        {"legacy_identity", QString("k1")},
        {"account_subject", QString("s1")},
        {"workspace_id", QString("w1")},
        {"account_generation", qint64(2)},
        {"chat_id", QString("c1")},
        {"enqueue_ordinal", qint64(3)},
        {"payload", QString("{}")},
        {"payload_version", qint64(0)},
        {"fingerprint", QString("legacy:k1")},
        {"fingerprint_version", qint64(0)},
        {"state", QString("retry_wait")},
        {"attempt", qint64(1)},
        {"next_attempt_at", SqlNull{}},
        {"lease_owner", SqlNull{}},
        {"lease_expires_at", SqlNull{}},
        {"last_failure_code", QString("x")},
        {"last_failure_message", QString("y")},
        {"last_failure_retryable", qint64(0)},
        {"progress", qint64(1)},
        {"created_at", qint64(1000)},
        {"updated_at", qint64(2000)},
        {"result_json", SqlNull{}},
    };
    // A name that matches no column is ignored without an error, so a misspelt one leaves the row
    // valid.
    for (auto &[name, value] : changes) {
        for (auto &column : columns) {
            if (column.first == name)
                column.second = value;
        }
    }
    // The row takes its names through a shared pointer and its values separately; both are filled
    // in one loop so that position i means the same column in each.
    auto names = std::make_shared<std::vector<QString>>();
    std::vector<SqlValue> values;
    for (auto &[name, value] : columns) {
        names->push_back(name);
        values.push_back(value);
    }
    return SqlRow(names, values);
}

} // namespace

TEST(OutboxStateTest, RowsReadBackIntoOperations)
{
    const DurableOutboxOperation op = decodeOutboxOperation(operationRow());
    EXPECT_EQ(op.operationId, "op1");
    EXPECT_EQ(op.kind, OutboxKind::Message);
    EXPECT_FALSE(op.resourceId);
    EXPECT_EQ(op.legacyIdentity, "k1");
    // The partition is put together from account_subject, workspace_id and account_generation.
    EXPECT_EQ(op.partition(), (OutboxPartition{"s1", "w1", 2}));
    EXPECT_EQ(op.enqueueOrdinal, 3);
    EXPECT_EQ(op.state, S::RetryWait);
    EXPECT_FALSE(op.nextAttemptAt); // null: due at once
    EXPECT_EQ(op.lastFailureRetryable, false);
    EXPECT_EQ(op.progress, 1.0); // an integer progress reads as a real
    EXPECT_EQ(op.createdAt, Instant::fromMillis(1000));
    EXPECT_EQ(op.updatedAt, Instant::fromMillis(2000));

    // The flag has three outcomes: 0 in the default row reads as false, 1 as true, and null as no
    // value, which must not collapse into false.
    EXPECT_EQ(decodeOutboxOperation(operationRow({{"last_failure_retryable", qint64(1)}}))
                  .lastFailureRetryable,
              true);
    EXPECT_EQ(decodeOutboxOperation(operationRow({{"last_failure_retryable", SqlNull{}}}))
                  .lastFailureRetryable,
              std::nullopt);
    EXPECT_EQ(decodeOutboxOperation(operationRow({{"next_attempt_at", qint64(5)}})).nextAttemptAt,
              Instant::fromMillis(5));

    struct Bad {
        const char *column;
        SqlValue value;
    };
    // Each entry spoils one column: null where a value is required, a text that names no kind or
    // state, or the wrong storage type. The 2.0 is refused for an integer column although an
    // integer is accepted for the real-valued progress.
    const Bad bad[] = {
        {"operation_id", SqlNull{}}, {"kind", QString("upload")}, {"state", QString("retryWait")},
        {"attempt", QString("1")},   {"account_generation", 2.0}, {"fingerprint", qint64(1)},
        {"chat_id", qint64(4)},      {"created_at", SqlNull{}},
    };
    for (const Bad &b : bad) {
        SCOPED_TRACE(b.column);
        EXPECT_THROW(decodeOutboxOperation(operationRow({{b.column, b.value}})), FormatException);
    }
}
