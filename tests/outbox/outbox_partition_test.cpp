/*
 * Runs the outbox store against its database and checks both what its calls return and the rows
 * they leave in the tables. A partition is named by account subject, workspace and generation:
 * resume returns the current one or makes the next, fence hides it from reads, and deletePartition
 * removes its rows. Operations are enqueued into a partition, and the message() and attachment()
 * helpers give the tests ready-made ones. The tests share the fixture's store, fake clock, cache
 * and generation-0 partition, and the order of fence, delete and resume decides which generation
 * comes next.
 */
#include "outbox_test_support.h"
#include "pending.h"

#include "core/util/errors.h"
#include "features/outbox/data/outbox_partition_rows.h"

using namespace quillora;
using namespace quillora::test;
using namespace std::chrono_literals;

namespace {

// Adds nothing to OutboxTest; it gives these tests a suite name of their own, and each test still
// gets a fresh fixture object.
class OutboxPartitionTest : public OutboxTest { };

} // namespace

TEST_F(OutboxPartitionTest, ResumeTakesUpTheNewestGenerationAndMakesOneWhenThereIsNone)
{
    // The fixture has already activated generation 0, so this resume finds it and returns the same
    // value instead of counting up.
    EXPECT_EQ(partition, (OutboxPartition{"s1", "w1", 0}));
    EXPECT_TRUE(test::waitFor(store->isLatest(partition)));
    EXPECT_EQ(test::waitFor(store->resume("s1", "u1", "w1")), partition);

    const auto queued = message("c1");
    // Fencing takes away the latest mark but deletes nothing. Resuming brings back generation 0
    // itself, with the operation queued before the fence still in its list.
    test::waitFor(store->fence(partition));
    EXPECT_FALSE(test::waitFor(store->isLatest(partition)));
    EXPECT_EQ(test::waitFor(store->resume("s1", "u1", "w1")), partition);
    EXPECT_EQ(idsOf(test::waitFor(store->list(partition))), QStringList({queued.operationId}));

    // With the partition's row gone there is nothing to take up again, so resume draws a number
    // from the counter. The counter outlives the deletion: it stood at 1 after generation 0, hands
    // out 1 and moves on to 2.
    test::waitFor(store->fence(partition));
    test::waitFor(store->deletePartition(partition));
    const auto next = test::waitFor(store->resume("s1", "u1", "w1"));
    EXPECT_EQ(next, (OutboxPartition{"s1", "w1", 1}));
    EXPECT_EQ(count("SELECT count(*) FROM durable_outbox_operations"), 0);
    // The counter holds the next unused number, not the current one, so it is one above the
    // generation just returned.
    EXPECT_EQ(count("SELECT next_generation FROM durable_outbox_generation_counters "
                    "WHERE account_subject = 's1' AND workspace_id = 'w1'"),
              2);

    // Another workspace and another subject have partitions of their own.
    EXPECT_EQ(test::waitFor(store->resume("s1", "u1", "w2")), (OutboxPartition{"s1", "w2", 0}));
    EXPECT_EQ(test::waitFor(store->resume("s2", "u2", "w1")), (OutboxPartition{"s2", "w1", 0}));
    // Being the latest is a matter of one subject and workspace together: activating s1/w2 and
    // s2/w1 must not take the mark from s1/w1.
    EXPECT_TRUE(test::waitFor(store->isLatest(next)));
    // Each partition records the workspace user it was activated for.
    EXPECT_EQ(count("SELECT count(*) FROM outbox_partitions WHERE user_id = "
                    "CASE account_subject WHEN 's1' THEN 'u1' ELSE 'u2' END"),
              3);
}

TEST_F(OutboxPartitionTest, ActivationRefusesGenerationsThatWentBackOrWereAbandoned)
{
    test::waitFor(store->fence(partition));
    test::waitFor(store->deletePartition(partition));
    test::waitFor(store->resume("s1", "u1", "w1")); // generation 1; counter 2
    // Builds a job for db().run that tries one activation in a transaction and returns the
    // refusal's message, or a null string when it was accepted. The two arguments are captured by
    // value because the job runs after activate has returned.
    auto activate = [](qint64 generation, bool fresh) {
        return [generation, fresh](SqliteConnection &c) {
            try {
                c.transaction(
                    [&] { activatePartition(c, "s1", generation, fresh, "u1", "w1", 5); });
                return QString();
            } catch (const StateError &error) {
                return error.message();
            }
        };
    };
    // Generation 1 is the current one here, so 0 lies behind it and is refused.
    EXPECT_EQ(test::waitFor(db().run(activate(0, false))),
              "account generation cannot move backwards");
    // Without the row nothing marks generation 1 as current, but the counter at 2 still shows that
    // every number below 2 has been handed out.
    exec("DELETE FROM outbox_partitions WHERE generation = 1"); // abandoned without a cleanup
    EXPECT_EQ(test::waitFor(db().run(activate(1, false))), "account generation was already used");
    // The same number passes once the caller says it is fresh, so the flag alone separates this
    // call from the refused one above.
    EXPECT_EQ(test::waitFor(db().run(activate(1, true))), QString());
    // A number above the counter is accepted without the flag and pulls the counter along: 4 is
    // activated, so the next free number becomes 5.
    EXPECT_EQ(test::waitFor(db().run(activate(4, false))), QString()); // above the counter
    EXPECT_EQ(count("SELECT next_generation FROM durable_outbox_generation_counters"), 5);
    // Generation 1 was the latest until 4 was activated; the activation has to clear the old mark,
    // or two rows would carry it.
    EXPECT_EQ(count("SELECT count(*) FROM outbox_partitions WHERE is_latest = 1"), 1);
}

TEST_F(OutboxPartitionTest, EnqueueStoresTheOperationWithPerChatOrdinals)
{
    clock.advance(5s);
    const QString resource = newUuidV7();
    const auto first =
        test::waitFor(store->enqueue("f1", OutboxKind::Message, partition, "{\"text\":\"a\"}",
                                     resource, {.chatId = QString("c1")}));
    EXPECT_TRUE(isCanonicalUuidV7(first.operationId));
    EXPECT_EQ(first.resourceId, resource);
    EXPECT_FALSE(first.legacyIdentity);
    EXPECT_EQ(first.partition(), partition);
    EXPECT_EQ(first.chatId, "c1");
    EXPECT_EQ(first.enqueueOrdinal, 1);
    EXPECT_EQ(first.payload, "{\"text\":\"a\"}");
    EXPECT_EQ(first.payloadVersion, 1);
    EXPECT_EQ(first.fingerprint, "f1");
    EXPECT_EQ(first.fingerprintVersion, 1);
    EXPECT_EQ(first.state, OutboxState::Queued);
    EXPECT_EQ(first.attempt, 0);
    // One expectation covers six optional fields: a value in just one of them makes the whole
    // condition true and fails the test.
    EXPECT_FALSE(first.nextAttemptAt || first.leaseOwner || first.leaseExpiresAt
                 || first.lastFailureCode || first.progress || first.resultJson);
    // Going through millis() cuts the clock's reading to whole milliseconds, the precision in
    // which the store keeps times.
    EXPECT_EQ(first.createdAt, Instant::fromMillis(clock.now().millis()));
    EXPECT_EQ(first.updatedAt, first.createdAt);

    // Chats alternate; each counts on its own. An attachment has neither chat nor ordinal.
    std::vector<std::pair<QString, qint64>> seen;
    // c1 already used ordinal 1 for the first operation, so it goes on with 2 and 3 while c2
    // starts at 1.
    for (const char *chat : {"c2", "c1", "c2", "c1"}) {
        const auto op = message(chat);
        seen.emplace_back(*op.chatId, *op.enqueueOrdinal);
    }
    EXPECT_EQ(
        seen,
        (std::vector<std::pair<QString, qint64>>{{"c2", 1}, {"c1", 2}, {"c2", 2}, {"c1", 3}}));
    const auto file = attachment();
    EXPECT_FALSE(file.chatId);
    EXPECT_FALSE(file.enqueueOrdinal);

    // The store never looks for duplicates.
    const auto again =
        test::waitFor(store->enqueue("f1", OutboxKind::Message, partition, "{\"text\":\"a\"}",
                                     resource, {.chatId = QString("c1")}));
    // Fingerprint, payload, resource and chat all equal those of the first operation, yet a new
    // row with its own id is made and c1 moves on to ordinal 4.
    EXPECT_NE(again.operationId, first.operationId);
    EXPECT_EQ(again.enqueueOrdinal, 4);

    // A given time is stored in whole milliseconds.
    const auto timed =
        test::waitFor(store->enqueue("f", OutboxKind::Attachment, partition, "{}", newUuidV7(),
                                     {.now = Instant::fromMicros(7'000'999)}));
    // 7,000,999 microseconds are 7,000.999 milliseconds; the fraction is cut off, not rounded up
    // to 7,001.
    EXPECT_EQ(timed.createdAt, Instant::fromMillis(7'000));
}

TEST_F(OutboxPartitionTest, RefusedEnqueuesLeaveNothingBehind)
{
    // This upload is the valid half of the dependency case below. It takes no chat ordinal, so the
    // ordinal table is still empty when the cases start.
    const auto file = attachment();
    const auto before = count("SELECT count(*) FROM durable_outbox_operations");
    struct Case {
        const char *name;
        QString resourceId;
        QStringList dependencies;
        bool fenced;
        QString failure;
    };
    const QString upper = newUuidV7().toUpper();
    // The first digit of the third group is the version, here 4, so this is a well-formed UUID of
    // the wrong version.
    const QString version4 = QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e");
    // The third case breaks two rules at once, and its expected message shows which check comes
    // first. The last one names a valid dependency beside a foreign one: a single foreign id must
    // refuse the whole enqueue.
    const Case cases[] = {
        {"upper-case resource id", upper, {}, false, "new operation resource id must be UUIDv7"},
        {"version-4 resource id", version4, {}, false, "new operation resource id must be UUIDv7"},
        {"resource id checked before the partition",
         version4,
         {},
         true,
         "new operation resource id must be UUIDv7"},
        {"fenced partition", newUuidV7(), {}, true, "fenced"},
        {"one foreign dependency",
         newUuidV7(),
         {file.operationId, "elsewhere"},
         false,
         "dependency is outside the account partition"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.fenced)
            test::waitFor(store->fence(partition));
        EXPECT_EQ(
            failureOf(store->enqueue("f", OutboxKind::Message, partition, "{}", c.resourceId,
                                     {.chatId = QString("c9"), .dependencies = c.dependencies})),
            c.failure);
        // The operation, its dependency links and the chat's ordinal are looked at separately,
        // since a refusal that came after a partial write would show in only one of these tables.
        EXPECT_EQ(count("SELECT count(*) FROM durable_outbox_operations"), before);
        EXPECT_EQ(count("SELECT count(*) FROM durable_outbox_dependencies"), 0);
        EXPECT_EQ(count("SELECT count(*) FROM outbox_chat_ordinals"), 0);
        // Lifts the fence a case may have set, so the next case starts from an active partition;
        // where there was no fence it returns the same generation.
        test::waitFor(store->resume("s1", "u1", "w1"));
    }
    // An upload carries its chat in its payload, never as the operation's chat.
    EXPECT_EQ(failureOf(store->enqueue("f", OutboxKind::Attachment, partition, "{}", newUuidV7(),
                                       {.chatId = QString("c9")})),
              "an attachment operation carries no chat");
    EXPECT_EQ(count("SELECT count(*) FROM durable_outbox_operations"), before);
    // Nothing was consumed: the chat's first message still gets ordinal 1.
    EXPECT_EQ(message("c9").enqueueOrdinal, 1);
}

TEST_F(OutboxPartitionTest, ReadsFollowTheLatestPartitionAndStayAsynchronous)
{
    clock.advance(1s);
    const auto file = attachment();
    const auto late = message("c1", {file.operationId});
    clock.setNow(clock.now() - 500ms); // an earlier creation time sorts first
    const auto early = message("c2");
    // The upload and the late message share one creation time, as the clock stood still between
    // them, so the expected order also covers a tie: the one enqueued first comes first.
    EXPECT_EQ(idsOf(test::waitFor(store->list(partition))),
              QStringList({early.operationId, file.operationId, late.operationId}));
    EXPECT_EQ(test::waitFor(store->dependencies(partition, late.operationId)),
              QStringList({file.operationId}));
    EXPECT_EQ(get(late.operationId), late);
    // An unknown id is an empty result, not a failure.
    EXPECT_FALSE(test::waitFor(store->get(partition, "missing")));

    // A read never completes in the turn that started it.
    Pending<QList<DurableOutboxOperation>> reading(store->list(partition));
    EXPECT_FALSE(reading.isDone());
    ASSERT_TRUE(reading.waitDone());

    test::waitFor(store->fence(partition));
    // The rows are still in the tables after a fence; reads answer as if the partition were empty,
    // and they do so without failing.
    EXPECT_TRUE(test::waitFor(store->list(partition)).isEmpty());
    EXPECT_FALSE(test::waitFor(store->get(partition, late.operationId)));
    EXPECT_TRUE(test::waitFor(store->dependencies(partition, late.operationId)).isEmpty());
}

TEST_F(OutboxPartitionTest, WritesRunInsideTheGuardAndReadsDoNot)
{
    // Queued before the seal, because message() is itself a write and would be refused afterwards.
    const auto queued = message("c1");
    cache->seal();
    EXPECT_EQ(failureOf(store->enqueue("f", OutboxKind::Message, partition, "{}", newUuidV7(),
                                       {.chatId = QString("c1")})),
              "the cache is closed while the app stops");
    EXPECT_EQ(failureOf(store->cancel(partition, queued.operationId)),
              "the cache is closed while the app stops");
    EXPECT_EQ(idsOf(test::waitFor(store->list(partition))), QStringList({queued.operationId}));

    // The account attach holds the guard and hands its scope on: nested writes run.
    auto attach = [this](GuardScope scope) -> QCoro::Task<OutboxPartition> {
        // Passing the scope on lets these calls run under the guard already held, instead of being
        // turned away as new writes once the cache is sealed.
        co_await store->fence(partition, scope);
        co_return co_await store->resume("s1", "u1", "w1", scope);
    };
    // The order matters: the guard has to be entered while the cache is open, and the seal follows
    // at once, so the attach finishes under a sealed cache.
    cache->unseal();
    Pending<OutboxPartition> running(cache->guard(attach));
    cache->seal();
    ASSERT_TRUE(running.waitDone());
    EXPECT_EQ(running.value(), partition);
    cache->unseal();
}

TEST_F(OutboxPartitionTest, DeletingAPartitionRemovesAFileMessageWithItsAttachment)
{
    // Everything that refers to the partition's operations: a message that depends on its
    // attachment, a converted legacy row, a moved send and a second generation elsewhere.
    exec("INSERT INTO accounts VALUES ('w1:u1', 'w1', 'u1', 1);"
         "INSERT INTO outbox VALUES ('w1:u1', 'k1', 'c3', '{\"text\":\"old\"}', 0, 1)");
    test::waitFor(store->resume("s1", "u1", "w1"));
    const auto file = attachment();
    const auto carrier = message("c1", {file.operationId});
    exec(QStringLiteral("INSERT INTO durable_outbox_moved_sends VALUES ('%1', 'w0')")
             .arg(carrier.operationId));
    const auto other = test::waitFor(store->resume("s1", "u1", "w2"));
    // Uses the same chat id in the other workspace, so a deletion that matched on the chat alone
    // would be noticed.
    const auto kept = message("c1", {}, other);

    test::waitFor(store->fence(partition));
    test::waitFor(store->deletePartition(partition));

    EXPECT_EQ(count("SELECT count(*) FROM durable_outbox_operations"), 1);
    EXPECT_EQ(count("SELECT count(*) FROM durable_outbox_dependencies"), 0);
    EXPECT_EQ(count("SELECT count(*) FROM durable_outbox_legacy_migrations"), 0);
    EXPECT_EQ(count("SELECT count(*) FROM durable_outbox_moved_sends"), 0);
    // Limited to w1, because the message kept in w2 has an ordinal row of its own that must
    // survive.
    EXPECT_EQ(count("SELECT count(*) FROM outbox_chat_ordinals WHERE workspace_id = 'w1'"), 0);
    EXPECT_EQ(count("SELECT count(*) FROM outbox_partitions WHERE workspace_id = 'w1'"), 0);
    EXPECT_EQ(get(kept.operationId, other), kept);
    // Deleting the partition leaves its counter at 1, so a later resume in w1 cannot hand out
    // generation 0 again.
    EXPECT_EQ(count("SELECT next_generation FROM durable_outbox_generation_counters "
                    "WHERE workspace_id = 'w1'"),
              1);
}
