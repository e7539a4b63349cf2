/*
 * Exercises the two ways older work enters a durable outbox partition. Rows of the legacy outbox
 * table are converted while store->resume opens the partition of their user and workspace, so
 * those tests insert legacy rows first, resume, and then read the list. Partitions held under
 * another account subject are taken over by a separate migration run, which must either move
 * everything for the workspace or change nothing. Both work on the database the fixture's store
 * uses, so the tests check results through the store and by counting rows directly.
 */
#include "outbox_test_support.h"

#include "features/outbox/data/legacy_outbox_migration.h"
#include "features/outbox/data/outbox_identity_migration.h"

using namespace quillora;
using namespace quillora::test;
using namespace std::chrono_literals;

namespace {

class OutboxMigrationTest : public OutboxTest {
protected:
    // Puts one entry in the legacy table. The account key has the form workspace:user, as in
    // "w1:u1", and decides which resume picks the entry up.
    void legacyRow(const QString &accountKey, const QString &clientId, const QString &chatId,
                   const QString &payload, qint64 createdAt, bool failed = false)
    {
        test::waitFor(db().run([=](SqliteConnection &c) {
            // Several entries share one account key, so from the second entry on the account row
            // already exists and has to be skipped without an error.
            c.execute("INSERT OR IGNORE INTO accounts VALUES (?, 'w', 'u', 1)", {accountKey});
            c.execute("INSERT INTO outbox VALUES (?, ?, ?, ?, ?, ?)",
                      {accountKey, clientId, chatId, payload, qint64(failed ? 1 : 0), createdAt});
        }));
    }
    // Waits for one run for a single workspace. The result holds the outcome and the number of
    // operations moved.
    OutboxIdentityMigrationResult migrate(const QString &subject, const QString &userId,
                                          const QString &workspaceId = QStringLiteral("w1"))
    {
        OutboxIdentityMigration migration(*cache);
        return test::waitFor(migration.run(subject, userId, workspaceId));
    }
    // Every durable outbox row as text, to show that nothing changed.
    QStringList outboxRows()
    {
        return test::waitFor(db().run([](SqliteConnection &c) {
            QStringList rows;
            for (const char *table :
                 {"outbox_partitions", "outbox_chat_ordinals", "durable_outbox_operations",
                  "durable_outbox_dependencies", "durable_outbox_legacy_migrations",
                  "durable_outbox_moved_sends", "durable_outbox_generation_counters"}) {
                // Reading in rowid order gives two snapshots of unchanged tables the same order,
                // so the lists can be compared directly.
                for (const auto &row : c.query(QStringLiteral("SELECT * FROM ") + table
                                               + QStringLiteral(" ORDER BY rowid"))) {
                    QStringList values{table};
                    for (int i = 0; i < row.size(); ++i)
                        values << row.text(row.columns()[i]).value_or("null");
                    rows << values.join(u'|');
                }
            }
            return rows;
        }));
    }
};

} // namespace

// Entries are inserted out of order on purpose. Conversion follows creation time: k3 (500), k4
// (600), k1 (1000), k2 (2000). Ordinals count per chat, so c2 gives k3#1 and k4#2, and c1 gives
// k1#1 and k2#2.
TEST_F(OutboxMigrationTest, LegacyEntriesBecomeMessageOperationsOnce)
{
    legacyRow("w1:u1", "k2", "c1", "{\"text\":\"second\"}", 2000, /*failed=*/true);
    legacyRow("w1:u1", "k1", "c1", "{\"text\":\"first\"}", 1000);
    legacyRow("w1:u1", "k3", "c2", "{\"attachmentId\":\"a1\",\"contentType\":\"image/png\"}", 500);
    legacyRow("w1:u1", "k4", "c2", "{\"forwardOf\":\"m9\"}", 600);
    legacyRow("w1:u2", "x1", "c1", "{\"text\":\"another user\"}", 1);
    legacyRow("w2:u1", "x2", "c1", "{\"text\":\"another workspace\"}", 1);
    // Moves the clock off the fixture's start, so that updatedAt below can only match the time of
    // conversion.
    clock.advance(1s);
    test::waitFor(store->resume("s1", "u1", "w1"));

    const auto converted = test::waitFor(store->list(partition));
    QStringList identities;
    for (const auto &op : converted)
        identities << *op.legacyIdentity + "#" + QString::number(*op.enqueueOrdinal);
    EXPECT_EQ(identities, QStringList({"k3#1", "k4#2", "k1#1", "k2#2"}));
    // Index 2 is k1, the third oldest entry and the first of chat c1.
    const auto first = converted[2];
    EXPECT_EQ(first.kind, OutboxKind::Message);
    EXPECT_FALSE(first.resourceId);
    EXPECT_EQ(first.chatId, "c1");
    EXPECT_EQ(first.payload, "{\"text\":\"first\"}");
    // Converted entries carry version 0 for payload and fingerprint, and a fingerprint made from
    // the legacy key instead of a hash of the payload.
    EXPECT_EQ(first.payloadVersion, 0);
    EXPECT_EQ(first.fingerprint, "legacy:k1");
    EXPECT_EQ(first.fingerprintVersion, 0);
    EXPECT_EQ(first.state, OutboxState::Queued);
    EXPECT_EQ(first.createdAt, Instant::fromMillis(1000));
    EXPECT_EQ(first.updatedAt, clock.now());
    EXPECT_EQ(converted[3].state, OutboxState::Queued); // a failed entry is tried again
    // One record for each converted entry. The entries of w1:u2 and w2:u1 were not converted and
    // so have none.
    EXPECT_EQ(count("SELECT count(*) FROM durable_outbox_legacy_migrations "
                    "WHERE account_subject = 's1' AND workspace_id = 'w1'"),
              4);

    // A second activation sees the same legacy rows again, since conversion does not delete them.
    // The count must stay at 4, not become 8.
    test::waitFor(store->fence(partition));
    test::waitFor(store->resume("s1", "u1", "w1"));
    EXPECT_EQ(test::waitFor(store->list(partition)).size(), 4);
    EXPECT_EQ(count("SELECT count(*) FROM outbox"), 6); // the legacy rows stay
}

TEST_F(OutboxMigrationTest, UnrecognisedLegacyEntriesWaitForTheUserAsRetryableFailures)
{
    // A payload is recognised when it is a JSON object with a usable text, attachmentId or
    // forwardOf. The key alone is not enough: a text that is a number is refused, and so is an
    // object with only replyTo.
    const struct {
        const char *payload;
        bool recognized;
    } payloads[] = {
        {"{\"text\":\"hi\"}", true},
        {"{\"attachmentId\":\"a1\"}", true},
        {"{\"forwardOf\":\"m1\"}", true},
        {"{\"text\":5}", false},
        {"{\"replyTo\":\"m1\"}", false},
        {"[\"text\"]", false},
        {"not json", false},
        {"", false},
    };
    for (const auto &p : payloads) {
        SCOPED_TRACE(p.payload);
        EXPECT_EQ(LegacyOutboxMigration::isRecognizedCommand(QString::fromUtf8(p.payload)),
                  p.recognized);
    }

    legacyRow("w1:u1", "k1", "c1", "{\"note\":\"x\"}", 1000);
    // Written directly because legacyRow binds a string, and this payload has to be stored as raw
    // bytes.
    test::waitFor(db().run([](SqliteConnection &c) {
        c.execute("INSERT INTO outbox VALUES ('w1:u1', 'k2', 'c1', ?, 0, 2000)",
                  {QByteArray("\x01\x02", 2)});
    }));
    test::waitFor(store->resume("s1", "u1", "w1"));
    const auto converted = test::waitFor(store->list(partition));
    ASSERT_EQ(converted.size(), 2);
    // Neither entry is dropped. They end as permanent failures that are still marked retryable, so
    // nothing is sent until someone asks for it.
    for (const auto &op : converted) {
        EXPECT_EQ(op.state, OutboxState::PermanentFailure);
        EXPECT_EQ(op.lastFailureCode, "unknown_legacy_record");
        EXPECT_EQ(op.lastFailureMessage, "Legacy operation needs user recovery");
        EXPECT_EQ(op.lastFailureRetryable, true);
    }
    // Readable text is kept exactly as it was, even when not recognised. Bytes that are not text
    // are replaced by a small placeholder object.
    EXPECT_EQ(converted[0].payload, "{\"note\":\"x\"}");
    EXPECT_EQ(converted[1].payload, "{\"unreadable\":true}");
    test::waitFor(store->retry(partition, converted[0].operationId));
    EXPECT_EQ(get(converted[0].operationId).state, OutboxState::RetryWait);
}

TEST_F(OutboxMigrationTest, TheIdentityMigrationMovesTheSameAccountsPartitions)
{
    // The same user once signed in under subject s0: a fenced generation and a newer one.
    const auto old = test::waitFor(store->resume("s0", "u1", "w1"));
    const auto oldText = message("c1", {}, old);
    test::waitFor(store->fence(old));
    test::waitFor(store->deletePartition(old));
    // The first generation was fenced and deleted, so its message is gone and must not appear in
    // the migrated count.
    const auto current = test::waitFor(store->resume("s0", "u1", "w1")); // generation 1
    const auto file = attachment(current);
    const auto carrier = message("c1", {file.operationId}, current);
    const auto text = message("c1", {}, current);
    // This record refers to the operation by id. The migration keeps operation ids, so the record
    // must still be there afterwards.
    exec(QStringLiteral("INSERT INTO durable_outbox_moved_sends VALUES ('%1', 'w9')")
             .arg(carrier.operationId));
    // Same subject and user but workspace w2, which the run for w1 must not touch. The whole row
    // is compared later.
    const auto elsewhere = message("c1", {}, test::waitFor(store->resume("s0", "u1", "w2")));
    Q_UNUSED(oldText);

    const auto result = migrate("s1", "u1");
    // Three operations: the upload, the message that carries it and the plain text.
    EXPECT_EQ(result, (OutboxIdentityMigrationResult{OutboxIdentityMigrationOutcome::Migrated, 3}));
    EXPECT_EQ(result.toString(), "migrated(3)");
    EXPECT_EQ(count("SELECT count(*) FROM outbox_partitions WHERE account_subject = 's0' "
                    "AND workspace_id = 'w1'"),
              0);
    // The old subject's counter outlives its partitions. It stays at 2 because generations 0 and 1
    // have been used.
    EXPECT_EQ(count("SELECT next_generation FROM durable_outbox_generation_counters "
                    "WHERE account_subject = 's0' AND workspace_id = 'w1'"),
              2);
    EXPECT_EQ(get(elsewhere.operationId, elsewhere.partition()), elsewhere);

    // Resuming finds the moved generation; identities, ordinals and dependencies are kept.
    const auto resumed = test::waitFor(store->resume("s1", "u1", "w1"));
    // The moved partition keeps generation 1 and is the one that resume returns for s1.
    EXPECT_EQ(resumed, (OutboxPartition{"s1", "w1", 1}));
    const auto moved = test::waitFor(store->list(resumed));
    EXPECT_EQ(idsOf(moved), QStringList({file.operationId, carrier.operationId, text.operationId}));
    EXPECT_EQ(moved[1].enqueueOrdinal, 1);
    EXPECT_EQ(moved[2].enqueueOrdinal, 2);
    EXPECT_EQ(moved[1].resourceId, carrier.resourceId);
    EXPECT_EQ(test::waitFor(store->dependencies(resumed, carrier.operationId)),
              QStringList({file.operationId}));
    EXPECT_EQ(count("SELECT count(*) FROM durable_outbox_moved_sends"), 1);
    // The chat's ordinal counter moved too. Had it started over, this message would get 1 and
    // collide with the order of those already there.
    EXPECT_EQ(message("c1", {}, resumed).enqueueOrdinal, 3);
    // The new subject's counter must be past the generation it received, or a later partition
    // could be given number 1 again. A higher value is fine, hence the lower bound.
    EXPECT_GE(count("SELECT next_generation FROM durable_outbox_generation_counters "
                    "WHERE account_subject = 's1' AND workspace_id = 'w1'"),
              2);
    // Once moved, there is nothing left to migrate.
    EXPECT_EQ(migrate("s1", "u1").outcome, OutboxIdentityMigrationOutcome::Nothing);
}

// Each case sets up a state the migration must refuse, then expects its outcome with a count of 0
// and identical table contents.
TEST_F(OutboxMigrationTest, TheIdentityMigrationLeavesEverythingElseUntouched)
{
    struct Case {
        const char *name;
        std::function<void()> arrange;
        OutboxIdentityMigrationOutcome outcome;
    };
    auto otherPerson = [this] {
        message("c1", {}, test::waitFor(store->resume("s0", "u7", "w1")));
    };
    const Case cases[] = {
        {"no other subject", [] {}, OutboxIdentityMigrationOutcome::Nothing},
        {"another person's partition", otherPerson, OutboxIdentityMigrationOutcome::Unverified},
        {"a partition from before users were recorded",
         [this] {
             // Without a recorded user nothing proves that the partition belongs to u1, so it
             // counts as unverified even though u1 created it.
             message("c1", {}, test::waitFor(store->resume("s0", "u1", "w1")));
             exec("UPDATE outbox_partitions SET user_id = NULL WHERE account_subject = 's0'");
         },
         OutboxIdentityMigrationOutcome::Unverified},
        {"one of its partitions was another person's",
         [this] {
             test::waitFor(store->resume("s0", "u1", "w1"));
             // The subject now has one partition of u1 and one of u7. A single foreign partition
             // is enough to refuse them all.
             exec("INSERT INTO outbox_partitions VALUES ('s0', 'w1', 7, 0, 1, 'u7')");
         },
         OutboxIdentityMigrationOutcome::Unverified},
        {"two other subjects",
         [this] {
             // Both s0 and s9 belong to u1, and nothing says which of them should be taken over.
             message("c1", {}, test::waitFor(store->resume("s0", "u1", "w1")));
             message("c1", {}, test::waitFor(store->resume("s9", "u1", "w1")));
         },
         OutboxIdentityMigrationOutcome::Ambiguous},
        {"the current subject already has work",
         [this] {
             // There is work to take over, but s1 already has a message of its own in w1, and the
             // two are not merged.
             message("c1", {}, test::waitFor(store->resume("s0", "u1", "w1")));
             message("c2");
         },
         OutboxIdentityMigrationOutcome::Occupied},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the previous case left behind. The partition of s1 stays, because the last
        // case enqueues into it.
        exec("DELETE FROM durable_outbox_operations; DELETE FROM outbox_chat_ordinals;"
             "DELETE FROM outbox_partitions WHERE account_subject <> 's1'");
        c.arrange();
        // Taken after the case is arranged, so that any difference comes from the migration alone.
        const QStringList before = outboxRows();
        EXPECT_EQ(migrate("s1", "u1"), (OutboxIdentityMigrationResult{c.outcome, 0}));
        EXPECT_EQ(outboxRows(), before);
    }
}
