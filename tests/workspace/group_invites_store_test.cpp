// A short-lived invite list store over the guest invites of one group: the same store, the
// group's own list, paths and announcement.

#include "fake_server_chats.h"
#include "features/chats/data/group_invites_api.h"
#include "features/workspace/data/workspace_invites_store.h"
#include "realtime/realtime_harness.h"
#include "workspace_fixture.h"

using namespace quillora;
using namespace quillora::test;

// Runs a WorkspaceInvitesStore on top of a GroupInvitesApi bound to group g1 and reads the outcome
// from two places: the store's own list and the fake server's request log. The order is fixed: the
// chat and its first invite are seeded, the realtime harness connects, and the store loads,
// creates and then hears events.
TEST(GroupInvitesStore, WorksOverTheGroupsOwnListing)
{
    WorkspaceServer env;
    FakeChatsState &chats = installChatsRoutes(env.server, env.clock);
    chats.addChat(QStringLiteral("g1"), QStringLiteral("group"), QStringLiteral("Команда"),
                  {{QStringLiteral("u1"), QStringLiteral("Анна"), QStringLiteral("owner")}});
    chats.addInvite(QStringLiteral("g1"), QStringLiteral("guest-1"), QStringLiteral("g@example.com"));
    RealtimeHarness h;
    h.connectReady();
    const std::optional<QString> session = env.token;
    WorkspaceInvitesStore store(
        std::make_unique<GroupInvitesApi>(env.server.baseUrl(), env.client, env.clock,
                                          QStringLiteral("g1")),
        []() -> QCoro::Task<> { co_return; }, h.rt(), [&] { return session; }, env.clock);

    test::waitFor(store.load());
    ASSERT_EQ(store.invites().size(), 1u);
    test::waitFor(store.create(QStringLiteral("new@example.com"), std::nullopt,
                               std::chrono::hours(24 * 7)));
    EXPECT_EQ(store.invites().size(), 2u);
    // Seven days go out in seconds: 24 * 7 = 168 hours, times 3600 is 604800.
    EXPECT_EQ(lenientInt(env.server.lastRequest(QStringLiteral("/v1/chats/g1/invites"), "POST")->jsonBody(),
                         "expiresInSeconds"),
              604800);

    // A baseline is taken because load() has already read this route; what follows counts from
    // here.
    const int before = env.server.requestCount(QStringLiteral("/v1/chats/g1/invites"), "GET");
    h.serverSends(R"({"type":"chat.invite.updated","data":{"chatId":"g2"}})");
    h.serverSends(R"({"type":"workspace.invite.updated","data":{}})");
    // Pending events are handled before the count is compared; otherwise it would match simply
    // because nothing had been processed yet.
    drain();
    EXPECT_EQ(env.server.requestCount(QStringLiteral("/v1/chats/g1/invites"), "GET"), before);
    h.serverSends(R"({"type":"chat.invite.updated","data":{"chatId":"g1"}})");
    ASSERT_TRUE(runUntil([&] {
        return env.server.requestCount(QStringLiteral("/v1/chats/g1/invites"), "GET") == before + 1;
    }));
}
