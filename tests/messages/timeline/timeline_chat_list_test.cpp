// A chat's timeline reaches the chat-list store through the hooks the store hands out: a read
// report's answer moves the chat's read position, and activity makes the list catch up.

#include "fake_chats_api.h"
#include "features/chats/data/chat_list_store.h"
#include "timeline_fixture.h"

using namespace quillora;
using namespace quillora::test;

namespace {

// Fixture that joins two real stores, a chat list and a timeline, through the list's hooks. The
// timeline talks to the fake server and the list to a scripted client, so a change in the row must
// have come through the hooks.
class TimelineChatList : public TimelineFixture {
protected:
    void SetUp() override
    {
        TimelineFixture::SetUp();
        messages.addTexts(kChat, kOther, 12);
        connectRealtime();
        chats = std::make_unique<ChatListStore>(
            chatsApi, []() -> QCoro::Task<> { co_return; }, *realtime, [this] { return heldToken; },
            clock);
        // The row matches the 12 messages on the server: read up to 2 leaves 12 - 2 = 10 unread.
        chatsApi.onList.succeed(ChatListPage{
            {ChatListItem::fromJson(Json{{"id", "c1"},
                                         {"type", "direct"},
                                         {"unreadCount", 10},
                                         {"lastReadSequence", 2}})},
            std::nullopt, QStringLiteral("a0"), 0});
        chatsApi.onSync.answerAlways([] { return ChatSyncPage{}; });
        chatsApi.onMyThreads.answerAlways([] { return ThreadPage{}; });
        test::waitFor(chats->load());
        // The pointer leads into the chat list, so it is set before the timeline is made and the
        // list has to outlive the timeline.
        chatListHooks = &chats->timelineHooks();
        makeStore();
        test::waitFor(store->load());
        settle();
    }
    void TearDown() override
    {
        // The base goes first because the timeline uses the list's hooks. The list object itself
        // lives until the fixture is destroyed, after the last drain.
        TimelineFixture::TearDown();
        chats->dispose();
        drain();
    }

    FakeChatsApi chatsApi;
    std::unique_ptr<ChatListStore> chats;
};

TEST_F(TimelineChatList, AReadReportMovesTheChatsReadPosition)
{
    // Reading up to 12 of 12 leaves nothing unread, in the row and in the total alike.
    test::waitFor(store->markReadUpTo(12));
    settle();
    const ChatListItemPtr row = chats->byId(kChat);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->lastReadSequence, 12);
    EXPECT_EQ(row->unreadCount, 0);
    EXPECT_EQ(chats->totalUnread(), 0);
}

TEST_F(TimelineChatList, ActivityMakesTheListCatchUp)
{
    ASSERT_EQ(chats->phase(), ChatListPhase::live);
    chatsApi.log.clear();
    // Records the phase at every change signal, so the comparison below also rules out extra
    // notifications during the catch-up.
    QList<ChatListPhase> phases;
    QObject::connect(chats.get(), &ChatListStore::changed, chats.get(),
                     [&] { phases << chats->phase(); });
    chats->timelineHooks().onChatActivity();
    settle();
    EXPECT_EQ(chatsApi.log.count("sync"), 1);
    EXPECT_EQ(phases, (QList<ChatListPhase>{ChatListPhase::syncing, ChatListPhase::live}));
}

} // namespace
