// Read and delivered reports.

#include "timeline_fixture.h"

using namespace quillora;
using namespace quillora::test;

namespace {

// Checks which read and delivered reports the store posts, by comparing the sequences in the
// request bodies that the fake server recorded. Every test starts from a loaded chat of twelve
// messages by somebody else, for which one delivered report (12) has already gone out, so
// delivered counts start at 1 and read counts at 0. The tests then hold or fail a route, add
// messages or drop the connection, and let the store settle before they conclude that nothing more
// was sent.
const QString kRead = QStringLiteral("/v1/chats/c1/read");
const QString kDelivered = QStringLiteral("/v1/chats/c1/delivered");

// A body without a sequence shows up as -1, so a malformed report breaks the comparison instead of
// vanishing from the list.
QList<qint64> sequencesSent(FakeWorkspaceServer &server, const QString &path)
{
    QList<qint64> sent;
    for (const FakeRequest &request : server.requestsTo(path))
        sent << request.jsonBody().value("sequence", qint64(-1));
    return sent;
}

class TimelineMarkers : public TimelineFixture {
protected:
    void SetUp() override
    {
        TimelineFixture::SetUp();
        // Added before the connection opens, so the twelve come in with load() and not as live
        // messages; the sound count of 1 further down depends on it.
        messages.addTexts(kChat, kOther, 12);
        connectRealtime();
        makeStore();
        test::waitFor(store->load());
        settle();
    }
};

} // namespace

TEST_F(TimelineMarkers, ReadTargetsAskedForDuringAReportCollapseIntoTheHighest)
{
    server.hold(kRead);
    Pending<> first(store->markReadUpTo(10));
    ASSERT_TRUE(server.waitForHeld(1, kRead));
    Pending<> second(store->markReadUpTo(12));
    Pending<> third(store->markReadUpTo(11));
    // Holding ends before the release; otherwise the follow-up report for 12 would be held as well
    // and the three calls could not finish.
    server.stopHolding(kRead);
    server.release(kRead);
    ASSERT_TRUE(first.waitDone() && second.waitDone() && third.waitDone());
    settle();

    EXPECT_EQ(sequencesSent(server, kRead), (QList<qint64>{10, 12}));
    // One state for 10 and one for 12: the target 11, already covered by 12, leaves neither a
    // request nor a state.
    ASSERT_EQ(chatList.readStates.size(), 2);
    EXPECT_EQ(chatList.readStates.last().lastReadSequence, 12);
    EXPECT_EQ(chatList.readStates.last().chatId, kChat);

    // Equal to and below the reported 12, so both calls finish without a request.
    test::waitFor(store->markReadUpTo(12));
    test::waitFor(store->markReadUpTo(7));
    EXPECT_EQ(sequencesSent(server, kRead), (QList<qint64>{10, 12})) << "sent once";
}

TEST_F(TimelineMarkers, AReadTargetAheadOfTheChatIsClampedToItsEnd)
{
    // The chat ends at 12. The store first sends 40 as asked, and after the refusal sends 12.
    test::waitFor(store->markReadUpTo(40));
    settle();
    EXPECT_EQ(sequencesSent(server, kRead), (QList<qint64>{40, 12}));
    test::waitFor(store->markReadUpTo(40));
    EXPECT_EQ(sequencesSent(server, kRead).size(), 2) << "the refused target is not asked again";
}

TEST_F(TimelineMarkers, AServerWithoutTheRoutesStopsTheReports)
{
    server.failNext(kRead, 404);
    test::waitFor(store->markReadUpTo(5));
    test::waitFor(store->markReadUpTo(6));
    EXPECT_EQ(server.requestCount(kRead), 1);

    // A 404 for read reports leaves delivered reports running: message 13 still causes the second
    // one, which gets its own 404.
    server.failNext(kDelivered, 404);
    messages.addText(kChat, kOther, QStringLiteral("one"));
    ASSERT_TRUE(runUntil([&] { return server.requestCount(kDelivered) == 2; }));
    settle();
    messages.addText(kChat, kOther, QStringLiteral("two"));
    // Waiting until the fourteenth message is held gives the unchanged count its meaning: the
    // store had a new message to report and stayed quiet.
    ASSERT_TRUE(runUntil([&] { return store->messages().size() == 14; }));
    settle();
    EXPECT_EQ(server.requestCount(kDelivered), 2);
}

TEST_F(TimelineMarkers, DeliveredIsReportedOncePerNewestMessageOfSomebodyElse)
{
    // The first page's newest message (12) was reported once.
    EXPECT_EQ(sequencesSent(server, kDelivered), (QList<qint64>{12}));
    test::waitFor(store->loadAround(serverIdAt(12)));
    test::waitFor(store->load());
    settle();
    EXPECT_EQ(sequencesSent(server, kDelivered), (QList<qint64>{12})) << "no change, no report";

    messages.addText(kChat, kOther, QStringLiteral("новое"));
    ASSERT_TRUE(runUntil([&] { return server.requestCount(kDelivered) == 2; }));
    settle();
    EXPECT_EQ(sequencesSent(server, kDelivered), (QList<qint64>{12, 13}));
    EXPECT_EQ(sounds.receivedIds.size(), 1) << "a live message of somebody else sounds";

    // One's own newest message needs no report.
    messages.addText(kChat, kOwn, QStringLiteral("моё"));
    ASSERT_TRUE(runUntil([&] { return store->messages().size() == 14; }));
    settle();
    EXPECT_EQ(server.requestCount(kDelivered), 2);
    EXPECT_EQ(sounds.receivedIds.size(), 1);
}

TEST_F(TimelineMarkers, DeliveredLooksPastOwnCopiesTheServerHasNotYetTaken)
{
    const QString create = QStringLiteral("/v1/chats/c1/messages");
    // With creation held, both sends stay in the store as local copies without a sequence.
    server.hold(create);
    Pending<bool> first(store->send(QStringLiteral("моё"), store->newClientId()));
    Pending<bool> second(store->send(QStringLiteral("и ещё"), store->newClientId()));
    ASSERT_TRUE(server.waitForHeld(1, create));
    // The copies without a sequence come after the newest message of the server.
    messages.addText(kChat, kOther, QStringLiteral("новое"));
    ASSERT_TRUE(runUntil([&] { return server.requestCount(kDelivered) == 2; }));
    EXPECT_EQ(sequencesSent(server, kDelivered), (QList<qint64>{12, 13}));

    // Once taken, the two own messages follow 13 in the chat, so the newest message is the user's
    // own and nothing is due.
    server.stopHolding(create);
    server.release(create);
    ASSERT_TRUE(first.waitDone() && second.waitDone());
    settle();
    EXPECT_EQ(sequencesSent(server, kDelivered), (QList<qint64>{12, 13})) << "own, no report";
}

TEST_F(TimelineMarkers, AFailedDeliveredReportWaitsForTheNextConnection)
{
    // Unlike a 404, a 500 does not end the reports; it only puts this one off until the store is
    // connected again.
    server.failNext(kDelivered, 500);
    messages.addText(kChat, kOther, QStringLiteral("новое"));
    ASSERT_TRUE(runUntil([&] { return server.requestCount(kDelivered) == 2; }));
    settle();
    test::waitFor(store->load()); // notifies again
    settle();
    EXPECT_EQ(server.requestCount(kDelivered), 2);

    server.closeAllConnections(1001);
    ASSERT_TRUE(runUntil([&] { return realtime->status() != RealtimeStatus::Ready; }));
    // The fixture's clock moves only when told to, so the wait before reconnecting has to be
    // stepped over by hand.
    clock.advance(std::chrono::seconds(1));
    ASSERT_TRUE(runUntil([&] { return server.requestCount(kDelivered) == 3; }));
    EXPECT_EQ(sequencesSent(server, kDelivered).last(), 13);
}

TEST_F(TimelineMarkers, ReceiptSummaryNeedsASession)
{
    heldToken.reset();
    try {
        test::waitFor(store->receiptSummaryFor(serverIdAt(1)));
        FAIL() << "no session: no summary";
    } catch (const MessagesApiException &error) {
        EXPECT_EQ(error.message(), QStringLiteral("Сессия истекла"));
        EXPECT_FALSE(error.retryable());
    }
}
