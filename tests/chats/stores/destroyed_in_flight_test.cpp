// Every chat store disposed and deleted while each kind of its requests is on its way, then the
// answer arrives: the awaiting coroutine must end without touching the store (the sanitizers of
// the test build catch any use of it). The chats client and the realtime connection are real,
// over loopback to the fake workspace server.

#include "api_fixture.h"
#include "core/async/spawn.h"
#include "destroy_in_flight.h"
#include "fake_server_chats.h"
#include "fake_server_realtime.h"
#include "features/chats/data/archived_chats_store.h"
#include "features/chats/data/chat_attachment_store.h"
#include "features/chats/data/chat_list_store.h"
#include "features/chats/data/group_store.h"
#include "features/chats/data/group_threads_store.h"
#include "features/chats/data/http_chats_api.h"
#include "features/realtime/data/network_monitor.h"
#include "features/realtime/data/realtime_connection.h"
#include "features/realtime/data/socket_url.h"
#include "features/realtime/data/ws_ticket_api.h"

using namespace quillora;
using namespace quillora::test;

namespace {

// Holds the client, the fake server's state and the realtime connection. The stores under test are
// locals of each test, because every case destroys one and needs another.
class DestroyedInFlight : public ApiFixture {
protected:
    void SetUp() override
    {
        QList<FakeChatMember> members{{"u1", "Анна", "owner"}, {"u2", "Борис"}};
        // Enough chats that the list does not fit on its first page, which gives the case for the
        // next page a request to hold.
        for (int i = 1; i <= 35; ++i)
            chats.addChat(QStringLiteral("c%1").arg(i), "group", QStringLiteral("Чат %1").arg(i),
                          members);
        // Archived for u1, so the main list does not bring this chat. The title of thread t1's
        // parent then needs its own request to /v1/chats/g1, which one of the cases holds.
        chats.addChat("g1", "group", "Команда", members).archivedBy.insert("u1");
        chats.addThread("g1", "t1", "m1", "u1", "Ветка");
        chats.addChat("old", "group", "Старый", members).archivedBy.insert("u1");
        chats.addAttachment("g1", "media", "a1", "photo.png", "image/png");

        RealtimeEnvironment environment;
        environment.network = std::make_unique<AlwaysOnlineNetworkMonitor>();
        // Always returns the upper bound, so whatever the connection draws from it is the same in
        // each run.
        environment.random = [](qint64 maxInclusive) { return maxInclusive; };
        realtime = std::make_unique<RealtimeConnection>(
            tokenGetter(), [] {}, [] {}, socketUrlFor(server.baseUrl()), false,
            std::make_unique<WsTicketApi>(server.baseUrl(), http, clock), clock,
            std::move(environment));
    }
    void TearDown() override
    {
        // Disposed before the drain, so that work still queued runs while the connection and the
        // rest of the fixture exist.
        realtime->dispose();
        drain();
    }

    std::function<std::optional<QString>()> tokenGetter()
    {
        return [this] { return std::optional<QString>(token); };
    }
    std::function<bool()> settled()
    {
        // True once no HTTP request is in flight. By then the released answer has come back and
        // any use of the deleted store has had its chance to show.
        return [this] { return http.inFlightCount() == 0; };
    }
    // Destroys `store` the way its owner does: disposed first, deleted at once.
    template<typename Store>
    std::function<void()> destroyer(std::unique_ptr<Store> &store)
    {
        // Captures the caller's pointer by reference and not the store itself. The closure can
        // therefore be made before the store exists, acts on whatever the pointer holds when it
        // runs, and must not outlive that variable. The event loop does not run between dispose
        // and reset, so the awaiting coroutine gets no turn to finish first.
        return [&store] {
            store->dispose();
            store.reset();
        };
    }

    FakeChatsState &chats = installChatsRoutes(server, clock);
    FakeRealtimeState &socketState = installRealtimeRoutes(server, clock);
    HttpChatsApi api{server.baseUrl(), client, clock};
    std::unique_ptr<RealtimeConnection> realtime;
};

// The store is deleted while this coroutine is suspended, so it holds a QPointer, which turns
// null, where a raw pointer would dangle. Taken by value, it lives in the coroutine's own frame.
QCoro::Task<> loadThenMore(QPointer<GroupStore> store)
{
    co_await store->load();
    if (store)
        co_await store->loadMore();
}

} // namespace

TEST_F(DestroyedInFlight, TheChatListEndsEachRequestWithoutTouchingTheStore)
{
    std::unique_ptr<ChatListStore> store;
    const auto make = [&] {
        store = std::make_unique<ChatListStore>(
            api, []() -> QCoro::Task<> { co_return; }, *realtime, tokenGetter(), clock);
    };
    const auto loaded = [&] {
        // Cleared first so that the wait for /v1/chats/g1 below counts only this load. The wait
        // for live, for the parent's title and for an idle client leaves no background request
        // that could be held in place of the one under test. A failed ASSERT here leaves only the
        // lambda, not the test.
        server.clearRequests();
        test::waitFor(store->load());
        ASSERT_TRUE(runUntil([&] { return store->phase() == ChatListPhase::live; }));
        ASSERT_TRUE(server.waitForRequests(1, "/v1/chats/g1", 10'000));
        ASSERT_TRUE(runUntil(settled()));
    };
    const QString reset = QStringLiteral("/v1/chats/sync");
    // Each row gives a label, the path to hold, how many earlier requests to that path pass first,
    // the action and, where needed, a preparation. The reload after a reset uses 1 because the
    // load's own first page goes to the same path. Rows prepared with loaded can use 0, since
    // their first page is already over. The draft rows match a path pattern because the chat id is
    // known only once the list is there.
    const InFlightCase cases[] = {
        {"the first page", "/v1/chats", 0, [&] { spawn(store->load()); }},
        {"the catch-up", "/v1/chats/sync", 0, [&] { spawn(store->load()); }},
        {"the reload after a feed reset", "/v1/chats", 1,
         [&] {
             // The sync answer tells the store to start over, which produces the second request to
             // /v1/chats that this row holds.
             server.respondNext(reset, FakeResponse::json(Json{{"resetRequired", true}}));
             spawn(store->load());
         }},
        {"the user's threads", "/v1/threads/mine", 0, [&] { spawn(store->load()); }},
        {"a thread's parent title", "/v1/chats/g1", 0, [&] { spawn(store->load()); }},
        {"the next page", "/v1/chats", 0,
         [&] { spawn(store->loadMore()); }, loaded},
        {"a resume", "/v1/chats/sync", 0,
         [&] { spawn(store->recoverOnResume()); }, loaded},
        {"a pin", "/v1/chats/c1/pin", 0,
         [&] { spawn(store->setPinned("c1", true)); }, loaded},
        {"a mute", "/v1/chats/c1/mute", 0,
         [&] { spawn(store->setMuted("c1", true)); }, loaded},
        {"an archive", "/v1/chats/c1/archive", 0,
         [&] { spawn(store->setArchived("c1", true)); }, loaded},
        {"a deletion", "/v1/chats/c1", 0,
         [&] { spawn(store->deleteChat("c1")); }, loaded},
        {"leaving", "/v1/chats/c1/leave", 0,
         [&] { spawn(store->leave("c1")); }, loaded},
        {"a new direct chat", "/v1/chats/direct", 0,
         [&] { spawn(store->createDirect("u2")); }, loaded},
        {"a new group", "/v1/chats/group", 0,
         [&] { spawn(store->createGroup("Новая", {"u2"}, "private")); }, loaded},
        // A draft is written only for a chat the list shows.
        {"a draft", "/v1/chats/:chatId/draft", 0,
         [&] { spawn(store->saveDraft(store->items().front()->id, std::nullopt, "черновик")); },
         loaded},
        {"a cleared draft", "/v1/chats/:chatId/draft", 0,
         [&] { spawn(store->clearDraft(store->items().front()->id)); }, loaded},
        {"the standing in a group", "/v1/chats/c1", 0,
         [&] { spawn(store->standingIn("c1")); }, loaded},
        {"a members page", "/v1/chats/c1/members", 0,
         [&] { spawn(store->membersOf("c1", std::nullopt)); }, loaded},
    };
    for (const InFlightCase &c : cases) {
        SCOPED_TRACE(c.what);
        // Needed in every round: the previous one left the pointer null, and the row's action
        // dereferences it.
        make();
        destroyWhileHeld(server, c, destroyer(store), settled());
    }
}

TEST_F(DestroyedInFlight, TheGroupPaneStoresEndEachRequestWithoutTouchingTheirStore)
{
    // Leaves "old" as the only archived chat, so the archive page still has something to return.
    chats.chat("g1")->archivedBy.clear();
    // Brings the group to 60 members, more than one roster page, so that loadMore has a page to
    // ask for.
    for (int i = 3; i <= 60; ++i)
        chats.chat("g1")->members.append(
            {QStringLiteral("u%1").arg(i), QStringLiteral("Участник %1").arg(i)});

    std::unique_ptr<GroupStore> group;
    const auto makeGroup = [&] {
        group = std::make_unique<GroupStore>(api, "g1", "u1", [] {}, GroupStore::Revalidate(),
                                             *realtime, tokenGetter());
    };
    // The commands run on a store that was never loaded. That matters where a path is shared: with
    // no load before it, the first request to /v1/chats/g1/members is the addition itself, and the
    // first to /v1/chats/g1 is the save. Only the next members page needs a load, and it lets that
    // first roster request pass.
    const InFlightCase groupCases[] = {
        {"the group's details", "/v1/chats/g1", 0, [&] { spawn(group->load()); }},
        {"the first members page", "/v1/chats/g1/members", 0, [&] { spawn(group->load()); }},
        {"the next members page", "/v1/chats/g1/members", 1,
         [&] { spawn(loadThenMore(group.get())); }},
        {"a role change", "/v1/chats/g1/members/u2/role", 0,
         [&] { spawn(group->setRole("u2", "admin")); }},
        {"a removal", "/v1/chats/g1/members/u2", 0, [&] { spawn(group->removeMember("u2")); }},
        {"new members", "/v1/chats/g1/members", 0, [&] { spawn(group->addMembers({"u3"})); }},
        {"the group's title", "/v1/chats/g1", 0,
         [&] { spawn(group->save("Команда 2", "описание", std::nullopt, false)); }},
    };
    for (const InFlightCase &c : groupCases) {
        SCOPED_TRACE(c.what);
        makeGroup();
        destroyWhileHeld(server, c, destroyer(group), settled());
    }

    std::unique_ptr<ChatAttachmentStore> attachments;
    std::unique_ptr<ArchivedChatsStore> archive;
    std::unique_ptr<GroupThreadsStore> threads;
    const InFlightCase paneCases[] = {
        {"a catalogue page", "/v1/chats/g1/attachments", 0,
         [&] {
             attachments = std::make_unique<ChatAttachmentStore>(
                 "g1", api, [] {}, ChatAttachmentStore::Revalidate(), *realtime, tokenGetter());
             spawn(attachments->open(ChatAttachmentCategory::media));
         }},
        {"an archive page", "/v1/chats", 0,
         [&] {
             archive = std::make_unique<ArchivedChatsStore>(api, tokenGetter());
             spawn(archive->refresh());
         }},
        {"a threads page", "/v1/chats/g1/threads", 0,
         [&] {
             threads = std::make_unique<GroupThreadsStore>(api, "g1", tokenGetter());
             spawn(threads->load());
         }},
    };
    for (const InFlightCase &c : paneCases) {
        SCOPED_TRACE(c.what);
        destroyWhileHeld(
            server, c,
            [&] {
                // One closure serves all three rows. Only the current row's store exists, and the
                // others are null, either not yet made or already reset, so each needs a check
                // before dispose is called through it.
                if (attachments)
                    destroyer(attachments)();
                if (archive)
                    destroyer(archive)();
                if (threads)
                    destroyer(threads)();
            },
            settled());
    }
}
