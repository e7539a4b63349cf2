// The pane stores against real parts: the chats client and the realtime connection over
// loopback to the fake workspace server, whose group events arrive over the socket.

#include "api_fixture.h"
#include "fake_server_chats.h"
#include "fake_server_realtime.h"
#include "features/chats/data/archived_chats_store.h"
#include "features/chats/data/chat_attachment_store.h"
#include "features/chats/data/group_store.h"
#include "features/chats/data/group_threads_store.h"
#include "features/chats/data/http_chats_api.h"
#include "features/chats/presentation/group_members_model.h"
#include "features/realtime/data/network_monitor.h"
#include "features/realtime/data/realtime_connection.h"
#include "features/realtime/data/socket_url.h"
#include "features/realtime/data/ws_ticket_api.h"
#include "stores_fixture.h"

using namespace quillora;
using namespace quillora::test;

namespace {

class OverServerTest : public ApiFixture {
protected:
    void SetUp() override
    {
        QList<FakeChatMember> members{{"u1", "Анна", "owner"}};
        for (int i = 2; i <= 60; ++i)
            members.append({QStringLiteral("u%1").arg(i, 2, 10, QChar(u'0')),
                            QStringLiteral("Участник %1").arg(i, 2, 10, QChar(u'0'))});
        chats.addChat("g1", "group", "Команда", members);
    }
    void TearDown() override
    {
        if (realtime)
            realtime->dispose();
        drain();
    }

    void connectRealtime(const QString &chatId)
    {
        RealtimeEnvironment environment;
        environment.network = std::make_unique<AlwaysOnlineNetworkMonitor>();
        environment.random = [](qint64 maxInclusive) { return maxInclusive; };
        realtime = std::make_unique<RealtimeConnection>(
            [this] { return std::optional<QString>(token); }, [] {}, [] {},
            socketUrlFor(server.baseUrl()), false,
            std::make_unique<WsTicketApi>(server.baseUrl(), http, clock), clock,
            std::move(environment));
        realtime->subscribeToChat(chatId);
        realtime->start();
        ASSERT_TRUE(runUntil([&] {
            return realtime->status() == RealtimeStatus::Ready
                   && realtime->subscribedChats().contains(chatId);
        }));
    }

    std::function<std::optional<QString>()> tokenGetter()
    {
        return [this] { return std::optional<QString>(token); };
    }

    FakeChatsState &chats = installChatsRoutes(server, clock);
    FakeRealtimeState &socketState = installRealtimeRoutes(server, clock);
    HttpChatsApi api{server.baseUrl(), client, clock};
    std::unique_ptr<RealtimeConnection> realtime;
    int accessLost = 0;
};

} // namespace

TEST_F(OverServerTest, AGroupLoadsPagesFollowsItsEventsAndRunsItsCommands)
{
    connectRealtime("g1");
    GroupStore store(api, "g1", "u1", [this] { ++accessLost; }, {}, *realtime, tokenGetter());
    GroupMembersModel model(store);
    ModelWatch watch(&model);

    test::waitFor(store.load());
    ASSERT_EQ(store.phase(), GroupPhase::ready);
    EXPECT_EQ(store.details()->title, "Команда");
    EXPECT_EQ(store.members().size(), 50u);
    EXPECT_EQ(store.nextCursor(), "m:50");
    test::waitFor(store.loadMore());
    EXPECT_EQ(store.members().size(), 60u);
    EXPECT_FALSE(store.nextCursor());
    EXPECT_EQ(model.rowCount(), 60);
    EXPECT_EQ(watch.resets, 0);

    // Presence over the socket.
    socketState.publish("g1", "chat.member_presence.changed",
                        {{"userId", "u07"}, {"status", "online"}, {"lastSeenAt", nullptr}});
    ASSERT_TRUE(runUntil([&] {
        const int row = model.rowOf("u07");
        return row >= 0 && model.data(model.index(row), GroupMembersModel::PresenceRole) == "online";
    }));

    // A command the server carries out, then the event it announces: the first page again.
    EXPECT_EQ(test::waitFor(store.setRole("u05", "admin")), std::nullopt);
    EXPECT_EQ(chats.chat("g1")->member("u05")->role, "admin");
    EXPECT_EQ(model.rowOf("u05"), 1);
    socketState.publish("g1", "member.role_changed", {{"userId", "u05"}});
    ASSERT_TRUE(runUntil([&] { return store.members().size() == 50u; }));
    EXPECT_EQ(store.phase(), GroupPhase::ready);

    // Refused by the server: the text to show, nothing changed.
    EXPECT_EQ(test::waitFor(store.removeMember("u99")), "Этот коллега больше не участник workspace");
    EXPECT_EQ(store.members().size(), 50u);
    EXPECT_FALSE(store.isBusy("u99"));
    EXPECT_EQ(accessLost, 0);

    socketState.publish("g1", "member.removed", {{"userId", "u1"}});
    ASSERT_TRUE(runUntil([&] { return accessLost == 1; }));
    store.dispose();
}

TEST_F(OverServerTest, TheCatalogueFollowsDeletedMessages)
{
    for (int i = 1; i <= 35; ++i)
        chats.addAttachment("g1", "media", QStringLiteral("a%1").arg(i), "photo.png", "image/png");
    chats.addAttachment("g1", "files", "f1", "report.pdf", "application/pdf");
    connectRealtime("g1");
    ChatAttachmentStore store("g1", api, [this] { ++accessLost; }, {}, *realtime, tokenGetter());

    test::waitFor(store.open(ChatAttachmentCategory::media));
    test::waitFor(store.open(ChatAttachmentCategory::files));
    EXPECT_EQ(store.tab(ChatAttachmentCategory::media).items.size(), 30u);
    EXPECT_EQ(store.tab(ChatAttachmentCategory::media).cursor, "a:30");
    EXPECT_EQ(store.tab(ChatAttachmentCategory::files).items.size(), 1u);

    socketState.publish("g1", "message.updated",
                        {{"message", {{"id", "m-a31"}, {"deletedAt", "2026-01-01T00:00:00Z"}}}});
    socketState.publish("g1", "message.updated",
                        {{"message", {{"id", "m-f1"}, {"deletedAt", "2026-01-01T00:00:00Z"}}}});
    ASSERT_TRUE(runUntil([&] { return store.tab(ChatAttachmentCategory::files).items.empty(); }));
    test::waitFor(store.loadMore(ChatAttachmentCategory::media));
    EXPECT_EQ(store.tab(ChatAttachmentCategory::media).items.size(), 34u); // a31 stays out
    EXPECT_FALSE(store.tab(ChatAttachmentCategory::media).cursor);

    chats.chat("g1")->members.removeIf([](const FakeChatMember &m) { return m.userId == "u1"; });
    ChatAttachmentStore gone("g1", api, [this] { ++accessLost; }, {}, *realtime, tokenGetter());
    test::waitFor(gone.open(ChatAttachmentCategory::files));
    EXPECT_TRUE(gone.isAccessLost());
    EXPECT_EQ(accessLost, 1);
    store.dispose();
    gone.dispose();
}

TEST_F(OverServerTest, TheArchiveAndAGroupsThreadsPageThroughTheServer)
{
    for (int i = 1; i <= 35; ++i) {
        FakeChatRecord &chat = chats.addChat(QStringLiteral("c%1").arg(i), "group",
                                             QStringLiteral("Архив %1").arg(i), {{"u1", "Анна"}});
        chat.archivedBy.insert("u1");
    }
    chats.addThread("g1", "t1", "m1", "u1", "Первая");
    chats.addThread("g1", "t2", "m2", "u1", "Вторая");
    chats.addThread("g1", "t3", "m3", "u1", "Закрытая").threadArchived = true;

    ArchivedChatsStore archive(api, tokenGetter());
    test::waitFor(archive.refresh());
    EXPECT_EQ(archive.items().size(), 30u);
    test::waitFor(archive.loadMore());
    EXPECT_EQ(archive.items().size(), 35u);
    EXPECT_FALSE(archive.nextCursor());
    EXPECT_EQ(archive.phase(), ArchivePhase::ready);
    EXPECT_EQ(server.lastRequest("/v1/chats")->queryValue("archived"), "true");

    GroupThreadsStore threads(api, "g1", tokenGetter());
    test::waitFor(threads.load());
    test::waitFor(threads.loadArchive());
    EXPECT_EQ(idsOf(threads.active().items), (QStringList{"t1", "t2"}));
    EXPECT_EQ(idsOf(threads.archive().items), QStringList{"t3"});
    EXPECT_TRUE(threads.archive().loaded);

    server.failNext("/v1/chats/g1/threads", 503, "service_unavailable");
    test::waitFor(threads.load());
    EXPECT_EQ(threads.active().error, "Не удалось загрузить ветки");
    EXPECT_EQ(idsOf(threads.active().items), (QStringList{"t1", "t2"}));
}
