// The invite list store over the real workspace invites client and the fake server, with a
// real invite-link cache in a temporary SQLite file and events on a real realtime connection.

#include "cache/cache_test_support.h"
#include "features/cache/data/invite_link_cache.h"
#include "features/workspace/data/http_workspace_invites_api.h"
#include "features/workspace/data/workspace_invites_store.h"
#include "in_memory_secure_store.h"
#include "realtime/realtime_harness.h"
#include "workspace_fixture.h"

using namespace quillora;
using namespace quillora::test;
using namespace std::chrono_literals;

namespace {

// Drives a real WorkspaceInvitesStore against the fake server and checks its phase, its list, the
// links it remembers and the error it gives out once. The fixture seeds two invites and builds a
// store that is idle and bound to no cache, so a test that is about remembered links calls
// useCache itself. To fix the order of overlapping calls, a test holds a path, starts the call as
// a Pending, waits until the server has the request, acts, and only then releases the answer.
// Failures are queued for the next matching request before the call that should meet them.
const QString kInvites = QStringLiteral("/v1/workspace/invites");

class InvitesStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Everything asynchronous is waited for here, so a test body starts with an open database
        // and a registered account.
        database = test::waitFor(CacheDatabase::open(folder.locator(), env.clock));
        ASSERT_TRUE(database);
        // The cache below is made for "w1:u1", the same pair registered here. The test with a
        // failing cache uses a pair that was not registered.
        test::waitFor(database->registerAccount("w1", "u1"));
        cache = std::make_shared<InviteLinkCache>(database->database(), secrets, "w1:u1", env.clock);
        env.state.addInvite(QStringLiteral("i1"), QStringLiteral("one@example.com"));
        // i1 has an e-mail and i2 has none, so both kinds of invite are in the seeded list.
        env.state.addInvite(QStringLiteral("i2"));
        h.connectReady();
        store = std::make_unique<WorkspaceInvitesStore>(
            api,
            [this]() -> QCoro::Task<> {
                ++sessionChecks;
                co_return;
            },
            h.rt(), [this] { return session; }, env.clock);
        // No context object is given, so this connection ends with the store, which TearDown
        // destroys before the counter goes away.
        QObject::connect(store.get(), &WorkspaceInvitesStore::changed, [this] { ++changes; });
    }
    void TearDown() override
    {
        // The store goes first, then the event loop is drained, so that work it left behind runs
        // while the cache database is still open. Closing the database earlier would pull it from
        // under that work.
        store.reset();
        drain();
        test::waitFor(database->close());
    }

    // Keeps the store's own order, so comparing with a list checks the order of the invites too.
    QStringList ids() const
    {
        QStringList out;
        for (const WorkspaceInvite &invite : store->invites())
            out.append(invite.id);
        return out;
    }
    // A missing id is recorded as a failure and an empty invite is returned, because a function
    // with a return value cannot use a fatal ASSERT.
    WorkspaceInvite listed(const QString &id) const
    {
        for (const WorkspaceInvite &invite : store->invites()) {
            if (invite.id == id)
                return invite;
        }
        ADD_FAILURE() << "not listed: " << id.toStdString();
        return {};
    }
    // Reads the cache itself and not the store's links(), so a test can tell what was persisted
    // from what is only in memory.
    OrderedMap<QString, QString> cached() { return test::waitFor(cache->read()); }
    void load() { test::waitFor(store->load()); }
    // Sends the announcement over the realtime connection. Keys of the envelope are laid over the
    // top level of the frame, so {"version", 2} ends up beside "type" and not inside "data".
    // Nothing is awaited here: the caller drains or runs until the effect shows.
    void updated(Json envelope = Json::object())
    {
        Json frame = {{"type", "workspace.invite.updated"}, {"data", Json::object()}};
        for (auto it = envelope.begin(); it != envelope.end(); ++it)
            frame[it.key()] = it.value();
        h.serverSends(toQString(writeCompact(frame)));
    }
    // Counts GET only, because creations are POSTs to the same path.
    int listRequests() const { return env.server.requestCount(kInvites, "GET"); }

    CacheFolder folder;
    WorkspaceServer env;
    std::shared_ptr<CacheDatabase> database;
    InMemorySecureStore secrets;
    std::shared_ptr<InviteLinkCache> cache;
    RealtimeHarness h;
    // Built from the server address, client and clock of env, so env has to be declared before it.
    // The store is declared last and is therefore destroyed before all it refers to.
    HttpWorkspaceInvitesApi api{env.server.baseUrl(), env.client, env.clock};
    // The store reads this through a callback, so a test can take the session away or give it back
    // after the store was built.
    std::optional<QString> session = env.token;
    int sessionChecks = 0;
    int changes = 0;
    std::unique_ptr<WorkspaceInvitesStore> store;
};

} // namespace

TEST_F(InvitesStoreTest, LoadsAndRefreshesTheList)
{
    EXPECT_EQ(store->phase(), WorkspaceInvitesPhase::idle);
    env.server.hold(kInvites);
    // Pending starts the load and lets the test go on, which is the only way to see the loading
    // phase before the answer.
    Pending<> loading(store->load());
    ASSERT_TRUE(env.server.waitForHeld(1));
    EXPECT_EQ(store->phase(), WorkspaceInvitesPhase::loading);
    // The hold is lifted as well as the held answer released, since the loads further down are
    // waited for directly.
    env.server.stopHolding(kInvites);
    env.server.release();
    ASSERT_TRUE(loading.waitDone());
    EXPECT_EQ(store->phase(), WorkspaceInvitesPhase::ready);
    EXPECT_EQ(ids(), (QStringList{"i1", "i2"}));

    // A refresh that fails keeps what is shown and says so once.
    env.server.failNext(kInvites, 500, std::nullopt);
    load();
    EXPECT_EQ(store->phase(), WorkspaceInvitesPhase::ready);
    EXPECT_EQ(ids(), (QStringList{"i1", "i2"}));
    // The text has two parts: the refresh failure and, after the colon, the general loading
    // message used when the server gave no code. Taking it clears it, so the second take finds
    // nothing.
    EXPECT_EQ(store->takeActionError(), "Не удалось обновить список: Не удалось загрузить приглашения");
    EXPECT_FALSE(store->takeActionError());

    // A refresh to an empty list stays ready; the next load shows loading again.
    env.state.invites.clear();
    load();
    EXPECT_EQ(store->phase(), WorkspaceInvitesPhase::ready);
    EXPECT_TRUE(ids().isEmpty());
    // With no rows to keep, the failure takes over the phase and lands in error(). The 500 above
    // met two shown rows, left the phase at ready and went to the action error instead.
    env.server.failNext(kInvites, 403, QStringLiteral("invite_forbidden"));
    load();
    EXPECT_EQ(store->phase(), WorkspaceInvitesPhase::failed);
    EXPECT_EQ(store->error(), "У вас нет прав на приглашения");
    load();
    EXPECT_EQ(store->phase(), WorkspaceInvitesPhase::ready);
    EXPECT_FALSE(store->error());
}

// A 401 is met in three places: a first load, a refresh and a revoke. Each asks once for a session
// check and leaves no error text.
TEST_F(InvitesStoreTest, AnInvalidSessionRevalidatesAndShowsNothing)
{
    env.server.failNext(kInvites, 401, std::nullopt);
    load();
    EXPECT_EQ(sessionChecks, 1);
    EXPECT_EQ(store->phase(), WorkspaceInvitesPhase::idle); // not loading for ever
    EXPECT_FALSE(store->error());

    // This load succeeds, so the next 401 meets a list already shown and must leave it ready, not
    // send it back to idle.
    load();
    env.server.failNext(kInvites, 401, std::nullopt);
    load();
    EXPECT_EQ(sessionChecks, 2);
    EXPECT_EQ(store->phase(), WorkspaceInvitesPhase::ready);
    EXPECT_FALSE(store->takeActionError());

    env.server.failNext(QStringLiteral("/v1/workspace/invites/*"), 401, std::nullopt);
    test::waitFor(store->revoke(listed("i1")));
    EXPECT_EQ(sessionChecks, 3);
    EXPECT_FALSE(store->takeActionError());
    // The busy mark has to go on this path too, or the invite could not be revoked again.
    EXPECT_FALSE(store->isRevoking("i1"));
}

TEST_F(InvitesStoreTest, CreationRemembersTheLinkAndKeepsItsCommandIdForARetry)
{
    test::waitFor(store->useCache(cache));
    // Only the next request fails, as the retry below gets through without a reset. The client
    // still records the command id of the failed attempt.
    env.client.offline = 1;
    test::waitFor(store->create(QStringLiteral(" new@example.com "), QStringLiteral("Подрядчик")));
    EXPECT_EQ(store->takeActionError(), "Нет соединения");
    EXPECT_FALSE(store->isCreating());
    EXPECT_EQ(store->phase(), WorkspaceInvitesPhase::idle);

    // The same e-mail and label (trimmed) are the same command.
    test::waitFor(store->create(QStringLiteral("new@example.com"), QStringLiteral(" Подрядчик ")));
    const QStringList sent = env.client.commandIds();
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent[0], sent[1]);
    // A creation is enough to make the list ready, although nothing was loaded yet.
    EXPECT_EQ(store->phase(), WorkspaceInvitesPhase::ready);
    ASSERT_TRUE(store->lastCreated());
    const QString createdId = store->lastCreated()->invite.id;
    EXPECT_EQ(ids(), QStringList{createdId}); // inserted at the front of an unloaded list
    EXPECT_TRUE(store->links().find(createdId)->startsWith("https://quillora.example/invite#"));
    EXPECT_EQ(cached().value(createdId), store->lastCreated()->url);

    // After a success, and after a refusal with a code, the next creation is a new command.
    env.server.failNext(kInvites, 400, QStringLiteral("invalid_request"));
    test::waitFor(store->create(QStringLiteral("new@example.com"), QStringLiteral("Подрядчик")));
    EXPECT_EQ(store->takeActionError(), "Проверьте адрес и заметку");
    test::waitFor(store->create(QStringLiteral("new@example.com"), QStringLiteral("Подрядчик")));
    const QStringList all = env.client.commandIds();
    ASSERT_EQ(all.size(), 4);
    EXPECT_NE(all[2], all[1]);
    EXPECT_NE(all[3], all[2]);

    load();
    EXPECT_EQ(ids().size(), 4); // two seeded, two created, none twice
}

TEST_F(InvitesStoreTest, TheExpiryIsPartOfTheCreationKey)
{
    // All three attempts fail offline, so their ids are kept. The third, again with seven days,
    // gets the id of the first even though a 24-hour attempt came between them.
    env.client.offline = 1;
    test::waitFor(store->create(std::nullopt, std::nullopt, std::chrono::hours(24 * 7)));
    env.client.offline = 1;
    test::waitFor(store->create(std::nullopt, std::nullopt, std::chrono::hours(24)));
    env.client.offline = 1;
    test::waitFor(store->create(std::nullopt, std::nullopt, std::chrono::hours(24 * 7)));
    const QStringList sent = env.client.commandIds();
    ASSERT_EQ(sent.size(), 3);
    EXPECT_NE(sent[0], sent[1]);
    EXPECT_EQ(sent[0], sent[2]);
}

TEST_F(InvitesStoreTest, OneCreationAtATimeAndLateAnswersAfterACacheSwitchChangeNothing)
{
    load();
    // The hold covers the whole path, so it catches the POST of the creation as well.
    env.server.hold(kInvites);
    Pending<> creating(store->create(std::nullopt, QStringLiteral("a")));
    ASSERT_TRUE(env.server.waitForHeld(1));
    EXPECT_TRUE(store->isCreating());
    // Returns at once while the first creation is still held; had it sent a request, the wait
    // would hang on the held path.
    test::waitFor(store->create(std::nullopt, QStringLiteral("b"))); // ignored
    EXPECT_EQ(env.server.requestCount(kInvites, "POST"), 1);

    // Rebinding makes the running creation stale. Its link must reach neither the list nor the new
    // cache, as it belongs to the account before, yet the creating flag must still be reset.
    test::waitFor(store->useCache(cache)); // another account's cache now
    env.server.release();
    ASSERT_TRUE(creating.waitDone());
    EXPECT_EQ(ids(), (QStringList{"i1", "i2"}));
    EXPECT_FALSE(store->lastCreated());
    EXPECT_FALSE(store->takeActionError());
    EXPECT_FALSE(store->isCreating());
    EXPECT_TRUE(cached().isEmpty());
}

TEST_F(InvitesStoreTest, AFailingCacheOnlyMeansTheLinkIsNotRemembered)
{
    // No account was registered for "w9:u9". The new link must stay usable in memory, and the user
    // is told of no error because the invite itself was created.
    auto broken = std::make_shared<InviteLinkCache>(database->database(), secrets, "w9:u9", env.clock);
    test::waitFor(store->useCache(broken));
    test::waitFor(store->create(QStringLiteral("x@example.com"), std::nullopt));
    ASSERT_TRUE(store->lastCreated());
    EXPECT_TRUE(store->links().contains(store->lastCreated()->invite.id));
    EXPECT_FALSE(store->takeActionError());
}

TEST_F(InvitesStoreTest, RevokesAndResendsOncePerInvite)
{
    test::waitFor(store->useCache(cache));
    test::waitFor(store->create(QStringLiteral("x@example.com"), std::nullopt));
    // A copy, because a successful revoke empties lastCreated().
    const WorkspaceInvite created = store->lastCreated()->invite;
    // Loads the seeded invites too, since i2 is looked up in the list below.
    load();

    // The pattern matches any invite id, so both revokes are held together and the second wait
    // expects two. The ignored repeat adds none.
    env.server.hold(QStringLiteral("/v1/workspace/invites/:id/revoke"));
    Pending<> first(store->revoke(created));
    ASSERT_TRUE(env.server.waitForHeld(1));
    EXPECT_TRUE(store->isRevoking(created.id));
    test::waitFor(store->revoke(created)); // the same invite: ignored
    Pending<> other(store->revoke(listed("i2")));
    ASSERT_TRUE(env.server.waitForHeld(2));
    env.server.release();
    ASSERT_TRUE(first.waitDone());
    ASSERT_TRUE(other.waitDone());
    EXPECT_EQ(env.server.requestCount(QStringLiteral("/v1/workspace/invites/:id/revoke")), 2);
    EXPECT_EQ(listed(created.id).state, WorkspaceInviteState::revoked);
    // A revoked link is forgotten in three places: the last created invite, the links in memory
    // and the cache.
    EXPECT_FALSE(store->lastCreated());
    EXPECT_FALSE(store->links().contains(created.id));
    EXPECT_FALSE(cached().contains(created.id));
    EXPECT_TRUE(store->revoking().isEmpty());

    test::waitFor(store->resend(listed("i1")));
    EXPECT_TRUE(store->wasResent("i1"));
    env.server.failNext(QStringLiteral("/v1/workspace/invites/*"), 400, QStringLiteral("invalid_request"));
    test::waitFor(store->resend(listed("i2")));
    EXPECT_EQ(store->takeActionError(), "Проверьте адрес и заметку");
    EXPECT_FALSE(store->wasResent("i2"));
    EXPECT_TRUE(store->resending().isEmpty());
}

TEST_F(InvitesStoreTest, ARevokeForAnInviteNoLongerListedStillForgetsItsLink)
{
    test::waitFor(store->useCache(cache));
    test::waitFor(store->create(std::nullopt, QStringLiteral("gone")));
    const WorkspaceInvite created = store->lastCreated()->invite;
    env.server.hold(QStringLiteral("/v1/workspace/invites/:id/revoke"));
    Pending<> revoking(store->revoke(created));
    ASSERT_TRUE(env.server.waitForHeld(1));
    // The invite disappears from the server while its revoke is held, so the reload drops the row
    // before the answer comes.
    env.state.invites.removeIf([&](const Json &invite) { return invite["id"] == toStd(created.id); });
    load();
    EXPECT_FALSE(ids().contains(created.id));
    // The answer is supplied by hand, as the server's list no longer has the invite. It must not
    // bring the row back, but the link still has to go.
    env.server.respondNext(QStringLiteral("/v1/workspace/invites/:id/revoke"),
                           FakeResponse::json({{"invite", {{"id", toStd(created.id)},
                                                           {"state", "revoked"},
                                                           {"expiresAt", "2030-01-01T00:00:00Z"}}}}));
    env.server.release();
    ASSERT_TRUE(revoking.waitDone());
    EXPECT_FALSE(ids().contains(created.id));
    EXPECT_FALSE(store->links().contains(created.id));
    EXPECT_FALSE(cached().contains(created.id));
}

TEST_F(InvitesStoreTest, LinksOfInvitesNoLongerActiveAreForgotten)
{
    test::waitFor(store->useCache(cache));
    test::waitFor(store->create(std::nullopt, QStringLiteral("revoked elsewhere")));
    // The id is copied now because the next creation replaces lastCreated().
    const QString revokedId = store->lastCreated()->invite.id;
    test::waitFor(store->create(std::nullopt, QStringLiteral("expires soon")));
    const QString expiringId = store->lastCreated()->invite.id;
    // One hour ahead: still active at the load below, expired once the clock has moved two hours.
    env.state.invite(expiringId)->operator[]("expiresAt") =
        toStd(formatIso8601(env.clock.now() + std::chrono::hours(1)));
    // Written past the store, so the store has neither this link in memory nor an invite for it in
    // its list.
    test::waitFor(cache->write(QStringLiteral("other-list"), QStringLiteral("https://q/x")));

    (*env.state.invite(revokedId))["state"] = "revoked";
    load();
    EXPECT_FALSE(store->links().contains(revokedId));
    EXPECT_TRUE(store->links().contains(expiringId));
    // The load does not wait for the cache removal, so the test runs the loop until it shows.
    ASSERT_TRUE(runUntil([&] { return !cached().contains(revokedId); }));
    EXPECT_TRUE(cached().contains(expiringId));
    EXPECT_TRUE(cached().contains("other-list")) << "links of another list are not this list's to judge";

    // Leaving the workspace: what expired meanwhile leaves the cache, the rest only memory.
    env.clock.advance(std::chrono::hours(2));
    // After this, memory holds no links, while the cache loses only the one whose invite expired
    // in the meantime.
    store->clear();
    EXPECT_TRUE(store->links().isEmpty());
    ASSERT_TRUE(runUntil([&] { return !cached().contains(expiringId); }));
    EXPECT_TRUE(cached().contains("other-list"));

    // Bound again, the cache gives back what it still holds.
    test::waitFor(store->useCache(cache));
    EXPECT_EQ(store->links().keys(), std::vector<QString>{"other-list"});
}

TEST_F(InvitesStoreTest, UseCacheReadsTheLinksBackAndReplacesThem)
{
    // Put into the cache before binding, so the link can only reach the store through the read in
    // useCache.
    test::waitFor(cache->write(QStringLiteral("i1"), QStringLiteral("https://q/1")));
    load();
    test::waitFor(store->useCache(cache));
    EXPECT_EQ(store->links().value("i1"), "https://q/1");
    // A null cache unbinds: the links go and the list stays.
    test::waitFor(store->useCache(nullptr));
    EXPECT_TRUE(store->links().isEmpty());
    EXPECT_EQ(ids(), (QStringList{"i1", "i2"})); // the list is not the cache's
}

TEST_F(InvitesStoreTest, AnnouncementsReloadAShownListOnly)
{
    updated();
    drain();
    EXPECT_EQ(listRequests(), 0); // idle
    load();
    // Envelope versions other than 1 are ignored, both the number 2 and the text "2". The count
    // stays at the one load above.
    updated({{"version", 2}});
    updated({{"version", "2"}});
    drain();
    EXPECT_EQ(listRequests(), 1);
    h.serverSends(R"({"type":"chat.invite.updated","data":{"chatId":"g1"}})");
    drain();
    EXPECT_EQ(listRequests(), 1);
    // Version 1 is treated like a frame with no version: both cause one reload.
    updated({{"version", 1}});
    ASSERT_TRUE(runUntil([&] { return listRequests() == 2; }));
    // The count rises when the request arrives, so this lets its answer come in before the next
    // announcement.
    drain();
    updated();
    ASSERT_TRUE(runUntil([&] { return listRequests() == 3; }));

    env.server.hold(kInvites);
    env.state.invites.clear();
    // Back to idle, so that the next load goes through the loading phase and is not a refresh of a
    // shown list.
    store->clear();
    Pending<> loading(store->load());
    ASSERT_TRUE(env.server.waitForHeld(1));
    updated(); // while loading: nothing
    drain();
    EXPECT_EQ(listRequests(), 4);
    env.server.release();
    ASSERT_TRUE(loading.waitDone());
}

TEST_F(InvitesStoreTest, ClearDropsALoadAndEveryActionState)
{
    test::waitFor(store->useCache(cache));
    load();
    // Gives clear() a last created invite and a link to drop.
    test::waitFor(store->create(std::nullopt, QStringLiteral("mine")));
    env.server.hold(kInvites);
    Pending<> loading(store->load());
    ASSERT_TRUE(env.server.waitForHeld(1));
    store->clear();
    EXPECT_EQ(store->phase(), WorkspaceInvitesPhase::idle);
    EXPECT_TRUE(ids().isEmpty());
    EXPECT_FALSE(store->lastCreated());
    EXPECT_TRUE(store->links().isEmpty());
    // The answer held since before clear() arrives now and must not fill the list again.
    env.server.release();
    ASSERT_TRUE(loading.waitDone());
    EXPECT_TRUE(ids().isEmpty());
    EXPECT_EQ(store->phase(), WorkspaceInvitesPhase::idle);
}

TEST_F(InvitesStoreTest, NothingWithoutASessionAndNothingAfterDispose)
{
    session.reset();
    load();
    test::waitFor(store->create(std::nullopt, std::nullopt));
    // The request log covers all paths, and no change is signalled either: without a session both
    // calls end before touching any state.
    EXPECT_TRUE(env.server.requests().isEmpty());
    EXPECT_EQ(changes, 0);

    // The session is given back, so only dispose() can explain the silence that follows.
    session = env.token;
    store->dispose();
    load();
    updated();
    drain();
    EXPECT_TRUE(env.server.requests().isEmpty());
    EXPECT_EQ(changes, 0);
}
