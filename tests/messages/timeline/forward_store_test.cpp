// Forwarding one message: the dialog's choices, the hand-over to an open chat's timeline (and
// its outbox), and the direct forward with its client id kept across retryable failures.

#include "features/chats/domain/chat_list_item.h"
#include "features/messages/data/dropped_forward.h"
#include "features/messages/data/forward_store.h"
#include "features/messages/domain/dragged_message.h"
#include "timeline_send_fixture.h"

using namespace quillora;
using namespace quillora::test;

namespace {

// Fixture with two chats on the server: kChat, loaded into a timeline with an outbox, and kTarget,
// which has no timeline. A ForwardStore can therefore be steered either into the open chat's queue
// or straight to the server.
class ForwardStoreTest : public TimelineSendFixture {
protected:
    static inline const QString kTarget = QStringLiteral("c2");
    static inline const QString kTargetForward = QStringLiteral("/v1/chats/c2/messages/forward");

    void SetUp() override
    {
        TimelineSendFixture::SetUp();
        messages.addTexts(kChat, kOther, 2);
        messages.addChat(kTarget, {kOwn, kOther});
        attachOutbox();
        makeSendingStore();
        test::waitFor(store->load());
        settle();
        // A copy of the loaded message, so it stays usable whatever the timeline does to its own.
        source = *store->messageById(serverIdAt(1));
    }
    // Without an open chat the lookup stays an empty function and a forward goes directly to the
    // server. With one, it yields the timeline for kChat and null for other ids.
    std::unique_ptr<ForwardStore> makeForward(bool withOpenChat = false)
    {
        ForwardStore::OpenTimelineFor open;
        if (withOpenChat)
            open = [this](const QString &chatId) { return chatId == kChat ? store.get() : nullptr; };
        return std::make_unique<ForwardStore>(
            api, source, [this] { ++revalidations; }, [this] { return heldToken; }, kChat, open);
    }
    // Client ids of the POST requests in the order the server recorded them, including attempts
    // that were dropped, so that positions can be compared between attempts.
    QStringList forwardIds(const QString &path)
    {
        QStringList ids;
        for (const FakeRequest &request : server.requestsTo(path, "POST"))
            ids << QString::fromStdString(request.jsonBody()["clientId"].get<std::string>());
        return ids;
    }

    Message source;
    int revalidations = 0;
};

TEST_F(ForwardStoreTest, TheModesOfferedFollowTheDestination)
{
    auto forward = makeForward();
    // With no destination chosen, Attributed is not on offer. Choosing it anyway changes nothing:
    // no signal is emitted and the mode stays Anonymous.
    EXPECT_EQ(forward->availableModes(), (QList<ForwardMode>{ForwardMode::Anonymous, ForwardMode::Copy}));
    int notified = 0;
    QObject::connect(forward.get(), &ForwardStore::changed, [&] { ++notified; });
    forward->chooseMode(ForwardMode::Attributed);
    EXPECT_EQ(notified, 0);
    EXPECT_EQ(forward->mode(), ForwardMode::Anonymous);
    // Sending without a destination is turned down before it starts, so the phase remains Editing
    // and does not become Failed.
    EXPECT_FALSE(test::waitFor(forward->send()));
    EXPECT_EQ(forward->phase(), ForwardPhase::Editing);

    forward->chooseDestination(kChat);
    // kChat is also the chat the message comes from, and there Attributed becomes available and is
    // listed first.
    EXPECT_EQ(forward->availableModes().first(), ForwardMode::Attributed);
    forward->chooseMode(ForwardMode::Attributed);
    EXPECT_EQ(forward->mode(), ForwardMode::Attributed);
    // Moving to another chat withdraws Attributed, so the chosen mode has to fall back to one that
    // is still offered.
    forward->chooseDestination(kTarget);
    EXPECT_EQ(forward->mode(), ForwardMode::Anonymous);
    EXPECT_TRUE(forward->canSend());
}

TEST_F(ForwardStoreTest, AForwardIntoTheOpenChatIsQueuedByItsTimeline)
{
    auto forward = makeForward(true);
    forward->chooseDestination(kChat);
    server.clearRequests();
    // Holding the request keeps the message observable as Pending. It also shows that Sent here
    // means accepted into the timeline's queue, since the server has not answered yet.
    server.hold(kForward);
    EXPECT_TRUE(test::waitFor(forward->send()));
    EXPECT_EQ(forward->phase(), ForwardPhase::Sent);
    ASSERT_EQ(openOperations().size(), 1);
    // The queued operation's resourceId names the local copy, and the same id later travels as
    // messageId in the request, which ties the two together.
    const QString id = *openOperations().first().resourceId;
    ASSERT_TRUE(held(id));
    EXPECT_EQ(held(id)->delivery, MessageDelivery::Pending);

    server.stopHolding(kForward);
    server.release();
    pump();
    ASSERT_TRUE(runUntil([&] { return held(id)->delivery == MessageDelivery::Stored; }));
    EXPECT_EQ(server.lastRequest(kForward, "POST")->jsonBody()["messageId"], toStd(id));
}

TEST_F(ForwardStoreTest, AForwardTheOpenChatCouldNotQueueFails)
{
    auto forward = makeForward(true);
    forward->chooseDestination(kChat);
    // Once its partition is fenced the outbox takes no new operation, so the hand-over fails and
    // the dialog reports it.
    test::waitFor(outboxStore->fence(partition));
    EXPECT_FALSE(test::waitFor(forward->send()));
    EXPECT_EQ(forward->phase(), ForwardPhase::Failed);
    EXPECT_EQ(forward->error(), QStringLiteral("Не удалось отправить"));
}

// Three sends are compared by client id. If the dropped send made 2 attempts, there are 4
// requests: 0 and 1 lost, 2 refused with 409, 3 stored. Ids 0 and 2 are equal because a lost
// request may be repeated; id 3 differs because the refusal was final.
TEST_F(ForwardStoreTest, ADirectForwardKeepsItsIdOnlyAcrossRetryableFailures)
{
    auto forward = makeForward();
    forward->chooseDestination(kTarget);
    // The network stack resends a dropped request on its own.
    server.dropAll(kTargetForward);
    EXPECT_FALSE(test::waitFor(forward->send()));
    server.clearFaults();
    // Measured rather than fixed, because the network stack decides how often it resends. It must
    // be read before the next send adds to the count.
    const int lostAttempts = server.requestCount(kTargetForward, "POST");
    EXPECT_EQ(forward->phase(), ForwardPhase::Failed);
    server.failNext(kTargetForward, 409, QStringLiteral("message_not_forwardable"));
    EXPECT_FALSE(test::waitFor(forward->send()));
    EXPECT_TRUE(test::waitFor(forward->send()));
    EXPECT_EQ(forward->phase(), ForwardPhase::Sent);
    const QStringList ids = forwardIds(kTargetForward);
    ASSERT_EQ(ids.size(), lostAttempts + 2);
    EXPECT_EQ(ids.first(), ids.at(lostAttempts)) << "the retryable failure kept the id";
    EXPECT_NE(ids.at(lostAttempts), ids.last()) << "the final failure dropped it";
    EXPECT_EQ(messages.chat(kTarget)->messages.size(), 1);
}

TEST_F(ForwardStoreTest, ARefusedAttributionFallsBackToAnonymous)
{
    // The refusal comes from the server, after the dialog had offered the mode. The send still
    // fails, and the switch to Anonymous merely prepares the next attempt.
    messages.chat(kChat)->refusedForwardModes << QStringLiteral("attributed");
    auto forward = makeForward();
    forward->chooseDestination(kChat);
    forward->chooseMode(ForwardMode::Attributed);
    EXPECT_FALSE(test::waitFor(forward->send()));
    EXPECT_EQ(forward->mode(), ForwardMode::Anonymous);
    EXPECT_EQ(forward->phase(), ForwardPhase::Failed);
    EXPECT_EQ(forward->error(), QStringLiteral("Так переслать нельзя"));

    // The token is looked up at each send, so clearing it affects the store that already exists.
    heldToken.reset();
    EXPECT_FALSE(test::waitFor(forward->send()));
    EXPECT_EQ(forward->error(), QStringLiteral("Сессия истекла"));
}

TEST_F(ForwardStoreTest, ADroppedMessageIsForwardedStraightToTheServer)
{
    const ChatListItem target =
        ChatListItem::fromJson(Json{{"id", "c2"}, {"type", "direct"}, {"title", "Борис"}});
    // Takes the same kind of timeline lookup, but uses it to find the dragged message. Its result
    // is the text to show, or nothing when the message cannot be found.
    DroppedForward drop(api, [this] { return heldToken; },
                        [this](const QString &chatId) { return chatId == kChat ? store.get() : nullptr; },
                        [] {});
    DraggedMessage dragged;
    dragged.messageId = source.id;
    dragged.chatId = kChat;
    EXPECT_EQ(test::waitFor(drop.to(target, dragged)), QStringLiteral("Отправлено в «Борис»"));
    EXPECT_EQ(server.requestCount(kTargetForward, "POST"), 1);

    // No timeline is open for this id, so the lookup gives null and there is no message to
    // forward.
    dragged.chatId = QStringLiteral("closed");
    EXPECT_FALSE(test::waitFor(drop.to(target, dragged)));
}

} // namespace
