// Background delivery against the fake server, a real chat-list store (scripted chats client)
// and the timeline cache in a real SQLite file, on the fake clock.

#include "fake_chats_api.h"
#include "features/chats/data/chat_list_store.h"
#include "features/messages/data/background_delivery.h"
#include "timeline_fixture.h"

using namespace quillora;
using namespace quillora::test;

namespace {

// Fixture that puts a real chat list between a scripted chats client and the delivery under test.
// The list supplies claims (chat id and last sequence), delivery fetches history from the fake
// server, and the results land in the cache. A test fills the server, calls showChats, starts
// delivery, waits in runDelivery, then compares the marker, settledAt and the request counts.
class BackgroundDeliveryTest : public TimelineFixture {
protected:
    static inline const QString kDelivered = QStringLiteral("/v1/chats/c1/delivered");

    void SetUp() override
    {
        TimelineFixture::SetUp();
        connectRealtime();
        attachCache();
        // Empty sync and thread pages add no rows, so the sequences delivery sees come from
        // showChats alone.
        chatsApi.onSync.answerAlways([] { return ChatSyncPage{}; });
        chatsApi.onMyThreads.answerAlways([] { return ThreadPage{}; });
        chats = std::make_unique<ChatListStore>(
            chatsApi, []() -> QCoro::Task<> { co_return; }, *realtime,
            [this] { return heldToken; }, clock);
        // Delivery is handed the chat list itself, so the list must be built first and outlive it.
        // The token is read through a lambda at call time rather than copied here.
        delivery = std::make_unique<BackgroundDelivery>(
            *chats, api, cache, [this] { return heldToken; },
            [] { return std::optional<QString>(kOwn); }, clock);
    }
    void TearDown() override
    {
        // Waiting for stop() lets work in progress end while the list, cache and client still
        // exist. After that delivery goes before the list it was given, and the base fixture comes
        // last.
        test::waitFor(delivery->stop());
        delivery.reset();
        chats->dispose();
        chats.reset();
        TimelineFixture::TearDown();
    }

    // The chat list shows these chats with these last sequences.
    void showChats(const QList<std::pair<QString, qint64>> &rows)
    {
        std::vector<ChatListItem> items;
        for (const auto &[id, sequence] : rows) {
            items.push_back(ChatListItem::fromJson(Json{{"id", toStd(id)},
                                                        {"type", "direct"},
                                                        {"lastSequence", sequence}}));
        }
        // The answer has to be scripted before load() asks for it. Calling showChats again loads a
        // new list, which is how a test repeats or raises a claim.
        chatsApi.onList.succeed(ChatListPage{items, std::nullopt, QStringLiteral("a0"), 0});
        test::waitFor(chats->load());
    }
    void runDelivery()
    {
        test::waitFor(delivery->waitForDrain());
        settle();
    }
    // Empty when no delivered sequence has been recorded for the chat, which is different from a
    // marker of 0.
    std::optional<qint64> marker(const QString &chatId = kChat)
    {
        return test::waitFor(cache->deliveredMarker(chatId));
    }
    int historyRequests(const QString &chatId = kChat)
    {
        return server.requestCount(QStringLiteral("/v1/chats/") + chatId + QStringLiteral("/messages"), "GET");
    }

    FakeChatsApi chatsApi;
    std::unique_ptr<ChatListStore> chats;
    std::unique_ptr<BackgroundDelivery> delivery;
};

TEST_F(BackgroundDeliveryTest, ANewMessageOfSomebodyElseIsCachedAndReportedDelivered)
{
    messages.addTexts(kChat, kOther, 3);
    showChats({{kChat, 3}});
    delivery->start();
    runDelivery();
    // The three messages arrive with one history request; afterwards the server's delivered
    // sequence for the own user, the cached marker and the settled claim all agree on 3.
    EXPECT_EQ(historyRequests(), 1);
    EXPECT_EQ(messages.chat(kChat)->deliveredSequence.value(kOwn), 3);
    EXPECT_EQ(marker(), 3);
    EXPECT_EQ(delivery->settledAt(kChat), 3);
    const auto window = test::waitFor(cache->read(kChat));
    ASSERT_TRUE(window);
    EXPECT_EQ(window->messages.size(), 3);
}

TEST_F(BackgroundDeliveryTest, AChatAlreadyDeliveredIsSettledWithoutARequest)
{
    messages.addTexts(kChat, kOther, 3);
    // The marker already equals the claim of 3, so there is nothing left to fetch or report. It
    // must be stored before start(), which is when the list is first examined.
    test::waitFor(cache->rememberDelivered(kChat, 3));
    showChats({{kChat, 3}});
    server.clearRequests();
    delivery->start();
    runDelivery();
    EXPECT_EQ(server.requests().size(), 0);
    EXPECT_EQ(delivery->settledAt(kChat), 3);
}

TEST_F(BackgroundDeliveryTest, TheOwnNewestMessageOnlyRaisesTheMarker)
{
    messages.addTexts(kChat, kOther, 2);
    // Two messages of the other user take sequences 1 and 2, this one takes 3. As the newest is
    // the user's own, the marker moves to 3 with no delivered report.
    messages.addText(kChat, kOwn, QStringLiteral("моё"));
    showChats({{kChat, 3}});
    delivery->start();
    runDelivery();
    EXPECT_EQ(server.requestCount(kDelivered), 0);
    EXPECT_EQ(marker(), 3);
    EXPECT_EQ(delivery->settledAt(kChat), 3);
}

TEST_F(BackgroundDeliveryTest, AnEmptyHistoryIsSettledAtItsClaimUntilTheClaimRises)
{
    // The list claims sequence 5 although no message was added to the chat. Settling at 5 keeps
    // delivery from asking for the same empty history again.
    showChats({{kChat, 5}});
    delivery->start();
    runDelivery();
    EXPECT_EQ(delivery->settledAt(kChat), 5);
    showChats({{kChat, 5}});
    // Moves past the debounce so that an unchanged claim really gets its chance to cause a second
    // request; the count staying at 1 then means something.
    clock.advance(BackgroundDelivery::kDebounce);
    runDelivery();
    EXPECT_EQ(historyRequests(), 1);
}

TEST_F(BackgroundDeliveryTest, AChatTheCacheCannotHoldIsDeferredAtItsClaim)
{
    messages.addChat(QStringLiteral("c2"), {kOwn, kOther});
    messages.addTexts(QStringLiteral("c2"), kOther, 2);
    showChats({{QStringLiteral("c2"), 2}});
    delivery->start();
    runDelivery();
    // Deferred is kept apart from settled: the position 2 is remembered to avoid another fetch,
    // but nothing is reported as delivered.
    EXPECT_EQ(delivery->deferredAt(QStringLiteral("c2")), 2);
    EXPECT_FALSE(delivery->settledAt(QStringLiteral("c2")));
    EXPECT_EQ(server.requestCount(QStringLiteral("/v1/chats/c2/delivered")), 0);
    // Not fetched again until its position moves past the deferred one.
    showChats({{QStringLiteral("c2"), 2}});
    clock.advance(BackgroundDelivery::kDebounce);
    runDelivery();
    EXPECT_EQ(historyRequests(QStringLiteral("c2")), 1);
}

TEST_F(BackgroundDeliveryTest, ChangesWithinASecondLeadToOneCollection)
{
    messages.addTexts(kChat, kOther, 1);
    showChats({{kChat, 1}});
    delivery->start();
    runDelivery();
    ASSERT_EQ(historyRequests(), 1);

    messages.addTexts(kChat, kOther, 1);
    showChats({{kChat, 2}});
    clock.advance(std::chrono::milliseconds(600));
    // The sequence is still 2, yet this reload counts as a change and restarts the wait at 600 ms.
    showChats({{kChat, 2}});
    clock.advance(std::chrono::milliseconds(600));
    runDelivery();
    EXPECT_EQ(historyRequests(), 1) << "the second change restarted the wait";
    // At 1200 ms just 600 ms had passed since the second change. These 400 ms bring the clock to
    // 1600, a full second after it, and the collection runs.
    clock.advance(std::chrono::milliseconds(400));
    runDelivery();
    EXPECT_EQ(historyRequests(), 2);
    EXPECT_EQ(marker(), 2);
}

TEST_F(BackgroundDeliveryTest, AReadAheadAnswerRaisesTheMarkerToWhatTheServerHas)
{
    messages.addTexts(kChat, kOther, 3);
    showChats({{kChat, 3}});
    // The server refuses the report and names 40 as its available sequence. The marker takes that
    // 40, while settledAt stays at 3, the claim from the list that was being worked on.
    server.respondNext(kDelivered, FakeResponse::errorJson(
                                       409, Json{{"code", "sequence_ahead"}, {"availableSequence", 40}}));
    delivery->start();
    runDelivery();
    EXPECT_EQ(marker(), 40);
    EXPECT_EQ(delivery->settledAt(kChat), 3);
}

TEST_F(BackgroundDeliveryTest, WorkBegunBeforeAStopRecordsNothing)
{
    messages.addTexts(kChat, kOther, 3);
    showChats({{kChat, 3}});
    // Held before start(), so the very first history request is caught.
    server.hold(QStringLiteral("/v1/chats/c1/messages"));
    delivery->start();
    ASSERT_TRUE(server.waitForHeld(1));
    // Kept as a task instead of being awaited at once: the held answer is released while the stop
    // is under way, which is the moment being tested.
    auto stopped = delivery->stop();
    server.release();
    test::waitFor(std::move(stopped));
    settle();
    EXPECT_FALSE(delivery->settledAt(kChat));
    EXPECT_FALSE(marker());
    EXPECT_EQ(server.requestCount(kDelivered), 0);
    EXPECT_EQ(delivery->queued(), 0);

    // Started again, it considers every chat anew.
    delivery->start();
    runDelivery();
    EXPECT_EQ(delivery->settledAt(kChat), 3);
    EXPECT_EQ(marker(), 3);
}

} // namespace
