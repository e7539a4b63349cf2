// A message recorded as sent hands its slot on in the same write: the claim that follows the
// record must take what a scheduling pass would have taken for that slot, in chat order, and a
// worker that dies after that write leaves nothing lost and nothing sent twice.

#include "outbox_test_support.h"

#include "features/outbox/data/outbox_claims.h"

using namespace quillora;
using namespace quillora::test;
using namespace std::chrono_literals;

namespace {

class OutboxHandOnTest : public OutboxTest {
protected:
    // Records `operationId` as sent by `owner` and claims for `freeSlots` in the same write.
    QList<DurableOutboxOperation> sentAndHandOn(const QString &operationId, int freeSlots,
                                                const QString &owner = kOwner)
    {
        const OutboxTransitionOptions byOwner{.expectedLeaseOwner = owner, .now = clock.now()};
        return test::waitFor(store->transitionAndClaim(partition, operationId, OutboxState::Sent,
                                                       byOwner, 0, freeSlots, kOwner));
    }
};

} // namespace

TEST_F(OutboxHandOnTest, TheFreedSlotGoesToWhatIsDueNextInChatOrder)
{
    struct Case {
        const char *name;
        QStringList enqueued; // "<chat><n>": the chat is the first letter, in creation order
        int freeSlots;        // of the write that records the first one as sent
        QStringList handedOn;
    };
    const Case cases[] = {
        {"the chat's next message, not the one after it", {"a1", "a2", "a3"}, 1, {"a2"}},
        {"an older message of another chat first", {"a1", "b1", "a2"}, 1, {"b1"}},
        {"two slots: each chat's head", {"a1", "b1", "a2", "b2"}, 2, {"b1", "a2"}},
        {"no slot: only the record", {"a1", "a2"}, 0, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        startOverInAFreshPartition();
        QMap<QString, QString> names;
        QMap<QString, QString> ids;
        for (const QString &name : c.enqueued) {
            clock.advance(1ms); // creation order is claim order
            const QString id = message(QStringLiteral("chat-") + name.left(1)).operationId;
            names.insert(id, name);
            ids.insert(name, id);
        }
        // Only the first one runs: the others wait for a slot.
        ASSERT_EQ(idsOf(claim(0, 1)), QStringList{ids.value(c.enqueued.first())});

        QStringList handedOn;
        for (const DurableOutboxOperation &operation : sentAndHandOn(ids.value(c.enqueued.first()),
                                                                     c.freeSlots)) {
            handedOn << names.value(operation.operationId);
            EXPECT_EQ(operation.state, OutboxState::Sending);
            EXPECT_EQ(operation.leaseOwner, kOwner);
            EXPECT_EQ(operation.attempt, 1);
        }
        EXPECT_EQ(handedOn, c.handedOn);
        EXPECT_EQ(get(ids.value(c.enqueued.first())).state, OutboxState::Sent);
        for (const QString &name : c.enqueued.mid(1)) {
            if (!c.handedOn.contains(name))
                EXPECT_EQ(get(ids.value(name)).state, OutboxState::Queued) << name.toStdString();
        }
    }
}

TEST_F(OutboxHandOnTest, ARecordTheOutboxRefusesHandsNothingOn)
{
    const auto first = message("c1");
    const auto next = message("c1");
    ASSERT_EQ(claim(0, 1).size(), 1);
    // Another worker holds the first one now: its outcome is not ours to record.
    EXPECT_EQ(failureOf(store->transitionAndClaim(
                  partition, first.operationId, OutboxState::Sent,
                  {.expectedLeaseOwner = QStringLiteral("app-outbox-worker-9"), .now = clock.now()},
                  0, 1, kOwner)),
              "lease lost");
    EXPECT_EQ(get(first.operationId).state, OutboxState::Sending);
    EXPECT_EQ(get(next.operationId).state, OutboxState::Queued);
}

TEST_F(OutboxHandOnTest, AClaimHandedOnWhoseWorkerDiedIsDueAgainOnceItsLeaseLapses)
{
    const auto first = message("c1");
    const auto next = message("c1");
    ASSERT_EQ(claim(0, 1).size(), 1);
    ASSERT_EQ(idsOf(sentAndHandOn(first.operationId, 1)), QStringList{next.operationId});

    // The worker dies before the handed-on message goes out.
    restartWorker();
    ASSERT_TRUE(cache);
    // Held by the dead worker's lease until it lapses: nobody sends it meanwhile.
    EXPECT_TRUE(claim(0, 4).isEmpty());

    clock.advance(std::chrono::milliseconds(kOutboxLeaseMillis));
    partition = test::waitFor(store->resume("s1", "u1", "w1"));
    EXPECT_EQ(get(next.operationId).state, OutboxState::RetryWait);
    // Due again exactly once, and the message recorded as sent never comes back.
    const auto again = claim(0, 4);
    ASSERT_EQ(idsOf(again), QStringList{next.operationId});
    EXPECT_EQ(again.first().attempt, 2);
    EXPECT_EQ(get(first.operationId).state, OutboxState::Sent);
    EXPECT_TRUE(sentAndHandOn(next.operationId, 4).isEmpty());
    EXPECT_TRUE(claim(0, 4).isEmpty());
}

TEST_F(OutboxHandOnTest, TheNextMessageOfAChatIsClaimedWhileTheOneBeforeItIsOnItsWay)
{
    struct Ask {
        const char *after;    // the message it follows
        const char *expected; // the one claimed; empty: none
    };
    struct Case {
        const char *name;
        int messages; // a1, a2, ... in chat c1; a1 is claimed first
        std::vector<std::pair<const char *, const char *>> rows; // direct changes, by name
        std::vector<Ask> asks;
    };
    const QString later = QString::number(clock.now().millis() + 60'000);
    const std::string notDue = "state = 'retry_wait', next_attempt_at = " + later.toStdString();
    const Case cases[] = {
        {"the next one, once, and the one after it follows it",
         3,
         {},
         {{"a1", "a2"}, {"a1", ""}, {"a2", "a3"}, {"a3", ""}}},
        {"none while the one before is another worker's",
         2,
         {{"a1", "lease_owner = 'app-outbox-worker-9'"}},
         {{"a1", ""}}},
        {"none once the one before failed and waits for its retry",
         2,
         {{"a1", "state = 'retry_wait', lease_owner = NULL, lease_expires_at = NULL"}},
         {{"a1", ""}}},
        {"past a permanently failed one", 3, {{"a2", "state = 'permanent_failure'"}}, {{"a1", "a3"}}},
        {"none while the next one is not due", 3, {{"a2", notDue.c_str()}}, {{"a1", ""}}},
        {"none after the chat's last one", 1, {}, {{"a1", ""}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        startOverInAFreshPartition();
        QMap<QString, QString> ids;
        QMap<QString, QString> names;
        for (int i = 1; i <= c.messages; ++i) {
            clock.advance(1ms);
            const QString id = message(QStringLiteral("c1")).operationId;
            ids.insert(QStringLiteral("a%1").arg(i), id);
            names.insert(id, QStringLiteral("a%1").arg(i));
        }
        ASSERT_EQ(idsOf(claim(0, 1)), QStringList{ids.value("a1")});
        for (const auto &[name, assignments] : c.rows)
            setRow(ids.value(QString::fromLatin1(name)), QString::fromLatin1(assignments));

        for (const Ask &ask : c.asks) {
            SCOPED_TRACE(ask.after);
            const auto claimed = test::waitFor(store->claimSuccessor(
                partition, ids.value(QString::fromLatin1(ask.after)), clock.now(), kOwner));
            QStringList got;
            for (const DurableOutboxOperation &operation : claimed) {
                got << names.value(operation.operationId);
                EXPECT_EQ(operation.state, OutboxState::Sending);
                EXPECT_EQ(operation.leaseOwner, kOwner);
                EXPECT_EQ(operation.claimedFrom, OutboxState::Queued);
            }
            const QString expected = QString::fromLatin1(ask.expected);
            EXPECT_EQ(got, expected.isEmpty() ? QStringList{} : QStringList{expected});
        }
    }
}

TEST_F(OutboxHandOnTest, TheRecordGivesItsSlotToTheMessageAfterTheOneOnItsWayBeforeAnotherChat)
{
    const auto a1 = message("c1");
    const auto a2 = message("c1");
    const auto b1 = message("c2");
    const auto a3 = message("c1");
    ASSERT_EQ(idsOf(claim(0, 1)), QStringList{a1.operationId});
    ASSERT_EQ(idsOf(test::waitFor(store->claimSuccessor(partition, a1.operationId, clock.now(),
                                                        kOwner))),
              QStringList{a2.operationId});

    // a1 reached the server and a2 went out after it: the slot a1 leaves goes to a3, although
    // b1 is older, so the chat's messages keep following each other without a gap.
    const OutboxTransitionOptions byOwner{.expectedLeaseOwner = kOwner, .now = clock.now()};
    const auto handedOn = test::waitFor(store->transitionAndClaim(
        partition, a1.operationId, OutboxState::Sent, byOwner, 0, 1, kOwner, a2.operationId));
    EXPECT_EQ(idsOf(handedOn), QStringList{a3.operationId});
    EXPECT_EQ(get(a1.operationId).state, OutboxState::Sent);
    EXPECT_EQ(get(b1.operationId).state, OutboxState::Queued);
    // With a second slot, the other chat's head takes it.
    const auto c1Done = test::waitFor(store->transitionAndClaim(
        partition, a2.operationId, OutboxState::Sent, byOwner, 0, 2, kOwner, a3.operationId));
    EXPECT_EQ(idsOf(c1Done), QStringList{b1.operationId});
}

TEST_F(OutboxHandOnTest, AWorkerThatDiesWithAMessageClaimedAheadLeavesTheChatDueAgainInOrder)
{
    const auto first = message("c1");
    const auto next = message("c1");
    ASSERT_EQ(claim(0, 1).size(), 1);
    ASSERT_EQ(test::waitFor(store->claimSuccessor(partition, first.operationId, clock.now(),
                                                  kOwner))
                  .size(),
              1);

    // The worker dies while the first is on its way and the next one waits for it.
    restartWorker();
    ASSERT_TRUE(cache);
    EXPECT_TRUE(claim(0, 4).isEmpty());

    // Once the leases lapse, the first goes again before the next (the server answers a repeat
    // with the copy it has), and the next only follows it.
    clock.advance(std::chrono::milliseconds(kOutboxLeaseMillis));
    partition = test::waitFor(store->resume("s1", "u1", "w1"));
    EXPECT_EQ(idsOf(claim(0, 4)), QStringList{first.operationId});
    EXPECT_EQ(get(next.operationId).state, OutboxState::RetryWait);
    const auto again = test::waitFor(
        store->claimSuccessor(partition, first.operationId, clock.now(), kOwner));
    ASSERT_EQ(idsOf(again), QStringList{next.operationId});
    EXPECT_EQ(again.first().attempt, 2);
}
