// The snapshot, the catch-up, going live, resuming, next pages and the user's threads.

#include "chat_list_fixture.h"

using namespace quillora;
using namespace quillora::test;

namespace {

using Phases = QList<ChatListPhase>;

class ChatListLoad : public ChatListFixture {};

TEST_F(ChatListLoad, AFullLoadGoesThroughLoadingAndSyncingToLive)
{
    // The page puts the store at cursor a0 and sequence 4. Event 5 of the sync page follows on
    // directly, so the position ends at 5 with cursor a1, and c3 at 10:03 sorts to the top.
    loadWith(listPage({chat("c1", 1), chat("c2", 2)}, std::nullopt, QStringLiteral("a0"), 4),
             syncPage({upserted(5, chatJson("c3", 3))}, QStringLiteral("a1")));

    // The event of the sync page notifies too, while still syncing.
    EXPECT_EQ(phases, (Phases{ChatListPhase::loading, ChatListPhase::syncing,
                              ChatListPhase::syncing, ChatListPhase::live}));
    EXPECT_EQ(ids(), (QStringList{"c3", "c2", "c1"}));
    EXPECT_EQ(baseline(), 5);
    EXPECT_EQ(ChatListStoreProbe::accountCursor(*store), QStringLiteral("a1"));
    const Json listArgs = api.log.argsOf("list").at(0);
    EXPECT_EQ(listArgs["archived"], false);
    EXPECT_TRUE(listArgs["cursor"].is_null());
    EXPECT_EQ(listArgs["token"], "t1");
    EXPECT_EQ(api.log.argsOf("sync").at(0)["cursor"], "a0");
    EXPECT_EQ(api.log.count("myThreads"), 1) << "the user's threads load once live";
    EXPECT_FALSE(store->hasMore());
}

TEST_F(ChatListLoad, AFailedFirstPageKeepsTheRowsAndAsksForRevalidationOnlyForASession)
{
    // Holding the failures as exception_ptr lets one table carry two exception types.
    struct Case {
        const char *name;
        std::exception_ptr failure;
        int revalidations;
    };
    const Case cases[] = {
        {"invalid session", std::make_exception_ptr(ChatsSessionInvalidException()), 1},
        {"no connection", std::make_exception_ptr(ChatsApiException("Нет соединения")), 0},
    };
    // A live list with one row comes first, so that the failed loads have something to keep.
    goLive({chat("c1")});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        revalidations = 0;
        phases.clear();
        // Rethrowing recovers the concrete type, so `fail` is handed the real exception and the
        // store can tell an invalid session from an ordinary error.
        try {
            std::rethrow_exception(c.failure);
        } catch (const ChatsSessionInvalidException &error) {
            api.onList.fail(error);
        } catch (const ChatsApiException &error) {
            api.onList.fail(error);
        }
        test::waitFor(store->load());
        settle();
        EXPECT_EQ(phases, (Phases{ChatListPhase::loading, ChatListPhase::failed}));
        EXPECT_EQ(ids(), QStringList{"c1"});
        EXPECT_EQ(revalidations, c.revalidations);
    }
}

TEST_F(ChatListLoad, AWholeFirstPageReplacesTheRowsAndAPartialOneKeepsLaterRows)
{
    goLive({chat("c1", 1), chat("c2", 2)});

    // The cursor p2 says that more rows exist, so c1 and c2 being absent from this page does not
    // prove they are gone.
    loadWith(listPage({chat("c3", 3)}, QStringLiteral("p2")));
    EXPECT_EQ(ids(), (QStringList{"c3", "c2", "c1"})) << "later pages' rows wait for the reconcile";
    EXPECT_TRUE(store->hasMore());

    // Without a next cursor the page is the complete list, so the absence of c1, c2 and c3 does
    // mean they must go.
    loadWith(listPage({chat("c4", 4)}));
    EXPECT_EQ(ids(), QStringList{"c4"});
    EXPECT_FALSE(store->hasMore());
}

TEST_F(ChatListLoad, WithoutAnAccountCursorTheStoreGoesLiveAtOnce)
{
    // With no account cursor there is no place in the feed to read from, so the syncing step is
    // skipped. The threads are still scripted because they load on going live.
    api.onList.succeed(listPage({chat("c1")}, std::nullopt, std::nullopt, std::nullopt));
    api.onMyThreads.answerAlways([] { return ThreadPage{}; });
    test::waitFor(store->load());
    settle();
    EXPECT_EQ(store->phase(), ChatListPhase::live);
    EXPECT_EQ(api.log.count("sync"), 0);
}

TEST_F(ChatListLoad, WithoutASessionNothingLoads)
{
    // All three ways of loading are tried without a token; none may leave the idle phase or reach
    // the client, not even with a request that would be refused.
    token.reset();
    test::waitFor(store->load());
    test::waitFor(store->recoverOnResume());
    test::waitFor(store->loadMore());
    EXPECT_EQ(store->phase(), ChatListPhase::idle);
    EXPECT_TRUE(api.log.all().isEmpty());
}

TEST_F(ChatListLoad, SyncPagesAreFollowedAndASequenceBecomesTheBaselineWhenThereIsNone)
{
    // A cursor without a sequence: the store knows where to read from but has no number to compare
    // live events with. The first sync page supplies 7, and event 8 then moves the baseline to 8.
    api.onList.succeed(listPage({chat("c1")}, std::nullopt, QStringLiteral("a0"), std::nullopt));
    api.onSync.succeed(syncPage({upserted(std::nullopt, chatJson("c2", 2))}, QStringLiteral("a1"),
                                true, 7))
        .succeed(syncPage({}, std::nullopt, true))   // more, but no cursor: the same again
        .succeed(syncPage({upserted(8, chatJson("c3", 3))}, QStringLiteral("a2")));
    api.onMyThreads.answerAlways([] { return ThreadPage{}; });
    test::waitFor(store->load());
    settle();

    QStringList cursors;
    for (const Json &args : api.log.argsOf("sync"))
        cursors << QString::fromStdString(args["cursor"].get<std::string>());
    // The second page brought no cursor, so a1 is sent again. Its `hasMore` kept the loop going,
    // and the third page ends it by leaving that flag false.
    EXPECT_EQ(cursors, (QStringList{"a0", "a1", "a1"}));
    EXPECT_EQ(ids(), (QStringList{"c3", "c2", "c1"}));
    EXPECT_EQ(baseline(), 8);
    EXPECT_EQ(store->phase(), ChatListPhase::live);
}

TEST_F(ChatListLoad, ASyncPageThatRepeatsItsCursorEndsTheCatchUp)
{
    api.onList.succeed(listPage({chat("c1")}));
    // The page claims there is more but returns the cursor that was just sent, so following it
    // would go round for ever. Because the script answers any number of calls, a count of 1 shows
    // that the store itself stopped.
    api.onSync.answerAlways([] { return syncPage({}, QStringLiteral("a0"), true); });
    api.onMyThreads.answerAlways([] { return ThreadPage{}; });
    test::waitFor(store->load());
    settle();
    EXPECT_EQ(api.log.count("sync"), 1);
    EXPECT_EQ(store->phase(), ChatListPhase::live);
}

TEST_F(ChatListLoad, AResetDiscardsHeldEventsAndLoadsAnew)
{
    // Two list answers are queued: c1 for the first load and c2 for the one that the reset forces.
    api.onList.succeed(listPage({chat("c1")})).succeed(listPage({chat("c2")}));
    // Holding the first sync open keeps the store in its catch-up, so the event delivered below is
    // buffered instead of applied.
    Completer<ChatSyncPage> sync = api.onSync.hold();
    api.onSync.succeed(syncPage());
    api.onMyThreads.answerAlways([] { return ThreadPage{}; });
    Pending<> load(store->load());
    ASSERT_TRUE(runUntil([&] { return api.log.count("sync") == 1; }));
    deliver(upserted(1, chatJson("c9", 9)));
    EXPECT_EQ(buffered(), 1);

    // After a reset the old position is void, so events held against it cannot be placed either.
    // Had c9 been kept, it would show up beside c2.
    ChatSyncPage reset;
    reset.resetRequired = true;
    sync.complete(reset);
    ASSERT_TRUE(load.waitDone());
    settle();
    EXPECT_EQ(api.log.count("list"), 2);
    EXPECT_EQ(ids(), QStringList{"c2"}) << "the held event is gone with the reset";
    EXPECT_EQ(store->phase(), ChatListPhase::live);
}

TEST_F(ChatListLoad, ACatchUpThatFailsOtherwiseGoesLiveWithWhatItHas)
{
    // An ordinary failure costs the missed events but not the list: the snapshot stays in use, the
    // phase goes to live instead of failed, and no revalidation is asked for.
    api.onSync.fail(ChatsApiException("Нет соединения"));
    api.onList.succeed(listPage({chat("c1")}));
    api.onMyThreads.answerAlways([] { return ThreadPage{}; });
    test::waitFor(store->load());
    settle();
    EXPECT_EQ(store->phase(), ChatListPhase::live);
    EXPECT_EQ(revalidations, 0);
}

// An invalid session during the catch-up: once the session is confirmed the catch-up runs
// again, and the events held back meanwhile are applied.
TEST_F(ChatListLoad, AnInvalidSessionDuringTheCatchUpIsRetriedAfterRevalidation)
{
    // Must be set before load(), or the revalidation would finish before the test could look at
    // the store in between.
    revalidationHold.emplace();
    api.onList.succeed(listPage({chat("c1")}, std::nullopt, QStringLiteral("a0"), 0));
    api.onSync.fail(ChatsSessionInvalidException()).succeed(syncPage({}, QStringLiteral("a1")));
    api.onMyThreads.answerAlways([] { return ThreadPage{}; });
    Pending<> load(store->load());
    ASSERT_TRUE(runUntil([&] { return revalidations == 1; }));
    // Pumping the loop here shows that the store really waits: without the confirmation it stays
    // in syncing and sends no second request.
    settle();
    EXPECT_EQ(store->phase(), ChatListPhase::syncing);
    // The snapshot stands at sequence 0 and the repeated sync brings no events, so the c2 seen at
    // the end can have come just from the buffer.
    deliver(upserted(1, chatJson("c2", 2)));
    EXPECT_EQ(buffered(), 1);

    revalidationHold->complete();
    ASSERT_TRUE(load.waitDone());
    settle();
    EXPECT_EQ(api.log.count("sync"), 2);
    EXPECT_EQ(store->phase(), ChatListPhase::live);
    EXPECT_EQ(ids(), (QStringList{"c2", "c1"}));
}

TEST_F(ChatListLoad, ARejectedSessionLeavesTheCatchUpWhereItIs)
{
    api.onList.succeed(listPage({chat("c1")}));
    api.onSync.fail(ChatsSessionInvalidException());
    revalidationHold.emplace();
    Pending<> load(store->load());
    ASSERT_TRUE(runUntil([&] { return revalidations == 1; }));
    // The token goes before the wait is released, so the store finds no session when it continues.
    // It then neither asks again nor goes live, which is why no answer for the threads is
    // scripted.
    token.reset(); // the sign-in owner dropped the session
    revalidationHold->complete();
    ASSERT_TRUE(load.waitDone());
    settle();
    EXPECT_EQ(api.log.count("sync"), 1);
    EXPECT_EQ(store->phase(), ChatListPhase::syncing);
}

TEST_F(ChatListLoad, ASyncEndpointThatKeepsRefusingAConfirmedSessionEndsLive)
{
    api.onList.succeed(listPage({chat("c1")}));
    api.onSync.answerAlways([]() -> ChatSyncPage { throw ChatsSessionInvalidException(); });
    api.onMyThreads.answerAlways([] { return ThreadPage{}; });
    test::waitFor(store->load());
    settle();
    // The first attempt is not a retry, hence the + 1, and every refusal asks for a revalidation,
    // the last one included. With a limit of 2 there would be three sync calls and three
    // revalidations.
    EXPECT_EQ(api.log.count("sync"), ChatListStore::kCatchUpSessionRetries + 1);
    EXPECT_EQ(revalidations, ChatListStore::kCatchUpSessionRetries + 1);
    EXPECT_EQ(store->phase(), ChatListPhase::live);
}

TEST_F(ChatListLoad, TooManyHeldEventsAreLetGoAndTheFeedIsReadOnceMore)
{
    api.onList.succeed(listPage({chat("c1")}, std::nullopt, QStringLiteral("a0"), 0));
    Completer<ChatSyncPage> sync = api.onSync.hold();
    // The second read has to bring what the dropped events would have brought. Here it returns
    // event 1 with c2, which the typing events before it could not have put in the list.
    api.onSync.succeed(syncPage({upserted(1, chatJson("c2", 2))}, QStringLiteral("a2")));
    api.onMyThreads.answerAlways([] { return ThreadPage{}; });
    Pending<> load(store->load());
    ASSERT_TRUE(runUntil([&] { return api.log.count("sync") == 1; }));
    // This sends one event more than the buffer holds. Everything held before is let go instead of
    // just the oldest, since a buffer with a gap could not be applied in order; one event remains.
    for (int i = 1; i <= ChatListStore::kBufferLimit + 1; ++i)
        deliver(feedEvent(QStringLiteral("chat.typing"), i, Json::object()));
    EXPECT_EQ(buffered(), 1);

    // This page moves the cursor to a1, so the extra read starts there and not at a0 again.
    sync.complete(syncPage({}, QStringLiteral("a1")));
    ASSERT_TRUE(load.waitDone());
    settle();
    ASSERT_EQ(api.log.count("sync"), 2);
    EXPECT_EQ(api.log.argsOf("sync").at(1)["cursor"], "a1");
    EXPECT_EQ(ids(), (QStringList{"c2", "c1"}));
    EXPECT_EQ(store->phase(), ChatListPhase::live);
}

TEST_F(ChatListLoad, TheConnectionComingBackStartsOneCatchUpOnlyWhenLive)
{
    goLive({chat("c1")});
    forgetHistory();
    // Held open so the catch-up is still running when the connection drops a second time.
    Completer<ChatSyncPage> sync = api.onSync.hold();

    // A drop without a closing handshake. The reconnect waits on a timer of the fake clock, so the
    // test advances exactly to that timer, lets the new socket open and then plays the server's
    // ready message.
    rt.socket().closeFromServer(1006);
    rt.clock.advance(rt.untilNextTimer());
    drain();
    rt.serverSendsReady();
    EXPECT_EQ(store->phase(), ChatListPhase::syncing);
    EXPECT_EQ(notifications, 0) << "the switch to syncing is not announced";
    settle();
    EXPECT_EQ(api.log.count("sync"), 1);

    // The same drop during the catch-up. A second sync would read the feed from the same cursor in
    // parallel, so the count has to stay at 1.
    rt.socket().closeFromServer(1006);
    rt.clock.advance(rt.untilNextTimer());
    drain();
    rt.serverSendsReady();
    settle();
    EXPECT_EQ(api.log.count("sync"), 1) << "already catching up";

    sync.complete(syncPage());
    settle();
    EXPECT_EQ(store->phase(), ChatListPhase::live);
}

TEST_F(ChatListLoad, ResumingActsByPhase)
{
    // idle: a full load
    api.onList.succeed(listPage({chat("c1")}));
    // Answers every later catch-up in this test too, so the further rounds need to script just
    // their lists.
    api.onSync.answerAlways([] { return syncPage(); });
    api.onMyThreads.answerAlways([] { return ThreadPage{}; });
    test::waitFor(store->recoverOnResume());
    settle();
    EXPECT_EQ(api.log.count("list"), 1);
    EXPECT_EQ(store->phase(), ChatListPhase::live);

    // live: syncing once, then live again
    forgetHistory();
    test::waitFor(store->recoverOnResume());
    settle();
    EXPECT_EQ(phases, (Phases{ChatListPhase::syncing, ChatListPhase::live}));
    EXPECT_EQ(api.log.count("sync"), 1);
    EXPECT_EQ(api.log.count("list"), 0);

    // loading: nothing
    forgetHistory();
    Completer<ChatListPage> held = api.onList.hold();
    // The list request of this load is the single one counted below; resuming adds nothing to it.
    Pending<> load(store->load());
    test::waitFor(store->recoverOnResume());
    EXPECT_EQ(api.log.count("list"), 1);
    EXPECT_EQ(api.log.count("sync"), 0);
    // Failing the held load also prepares the next round, which needs the store in the failed
    // phase.
    held.completeError(ChatsApiException("Нет соединения"));
    ASSERT_TRUE(load.waitDone());

    // failed: a full load
    forgetHistory();
    api.onList.succeed(listPage({chat("c2")}));
    test::waitFor(store->recoverOnResume());
    settle();
    EXPECT_EQ(api.log.count("list"), 1);
    EXPECT_EQ(ids(), QStringList{"c2"});
}

TEST_F(ChatListLoad, ALoadAfterClearDoesNotJoinTheOldCatchUp)
{
    api.onList.succeed(listPage({chat("c1")})).succeed(listPage({chat("c2")}));
    Completer<ChatSyncPage> oldSync = api.onSync.hold();
    api.onSync.succeed(syncPage());
    api.onMyThreads.answerAlways([] { return ThreadPage{}; });
    // The first load is left waiting in its catch-up, so that its answer can arrive after the list
    // has been cleared.
    Pending<> first(store->load());
    ASSERT_TRUE(runUntil([&] { return api.log.count("sync") == 1; }));

    store->clear();
    EXPECT_EQ(store->phase(), ChatListPhase::idle);
    EXPECT_TRUE(ids().isEmpty());
    // This load must run a catch-up of its own. If it waited for the old one, which is still held,
    // it could not finish.
    test::waitFor(store->load());
    settle();
    EXPECT_EQ(store->phase(), ChatListPhase::live);
    EXPECT_EQ(ids(), QStringList{"c2"});

    // The late answer carries c9, a chat found nowhere else, so its absence shows that the answer
    // was ignored. The first load still has to finish, or its caller would wait for ever.
    oldSync.complete(syncPage({upserted(1, chatJson("c9"))}));
    ASSERT_TRUE(first.waitDone());
    settle();
    EXPECT_EQ(ids(), QStringList{"c2"}) << "the old answer is dropped";
}

// --- next pages

TEST_F(ChatListLoad, NextPagesAreSharedWhileOneRunsAndKeepNewerRows)
{
    // Neither account cursor nor sequence, so the store goes live without one and the a7 of the
    // next page is the first it receives.
    loadWith(listPage({chat("c1", 1, Json{{"lastSequence", 9}})}, QStringLiteral("p2"),
                      std::nullopt, std::nullopt));
    forgetHistory();
    Completer<ChatListPage> next = api.onList.hold();
    Pending<> first(store->loadMore());
    // The second call joins the request under way; two requests with the same cursor would fetch
    // the same page twice.
    Pending<> second(store->loadMore());
    settle();
    EXPECT_EQ(api.log.count("list"), 1);
    EXPECT_TRUE(store->loadingMore());
    EXPECT_EQ(api.log.argsOf("list").at(0)["cursor"], "p2");

    // This c1 looks newer by activity (10:05) but has lastSequence 3 against the 9 already held,
    // so it is the older copy. Had it been taken, c1 would stand above c2 at 10:02; with its own
    // 10:01 it stays below.
    next.complete(listPage({chat("c1", 5, Json{{"lastSequence", 3}}), chat("c2", 2)},
                           std::nullopt, QStringLiteral("a7")));
    ASSERT_TRUE(first.waitDone() && second.waitDone());
    EXPECT_FALSE(store->loadingMore());
    EXPECT_FALSE(store->hasMore());
    EXPECT_EQ(ids(), (QStringList{"c2", "c1"})) << "the older c1 of the page is skipped";
    EXPECT_EQ(store->byId("c1")->lastSequence, 9);
    EXPECT_EQ(ChatListStoreProbe::accountCursor(*store), QStringLiteral("a7"));
}

TEST_F(ChatListLoad, ANextPageFailureIsSilentButAnInvalidSessionRevalidates)
{
    loadWith(listPage({chat("c1")}, QStringLiteral("p2")));
    // Both failures leave the cursor p2 in place, so `hasMore` stays true and the same page can be
    // asked for again.
    api.onList.fail(ChatsApiException("Нет соединения")).fail(ChatsSessionInvalidException());
    test::waitFor(store->loadMore());
    EXPECT_EQ(revalidations, 0);
    test::waitFor(store->loadMore());
    settle();
    EXPECT_EQ(revalidations, 1);
    EXPECT_TRUE(store->hasMore());
    EXPECT_FALSE(store->loadingMore());
}

TEST_F(ChatListLoad, AllPagesAreLoadedUntilNoneIsLeftOrTheCursorStands)
{
    loadWith(listPage({chat("c1")}, QStringLiteral("p2")));
    api.onList.succeed(listPage({chat("c2")}, QStringLiteral("p3")))
        .succeed(listPage({chat("c3")}, std::nullopt));
    test::waitFor(store->loadAllPages());
    EXPECT_EQ(ids().size(), 3);
    EXPECT_FALSE(store->hasMore());

    // The answer to p2 names p2 again, so another request would return the same page without end.
    loadWith(listPage({chat("c1")}, QStringLiteral("p2")));
    api.onList.answerAlways([] { return listPage({chat("c2")}, QStringLiteral("p2")); });
    test::waitFor(store->loadAllPages());
    // The log was not cleared in between: one first page and two next pages above, then one first
    // page and one next page here, make 5.
    EXPECT_EQ(api.log.count("list"), 5) << "stops when the cursor does not move";
}

// --- the user's threads

Json threadJson(const QString &id, const QString &parent, int minute, bool joined = true)
{
    // The type is replaced through `extra`, while the title stays the default one made from the
    // thread's id.
    return chatJson(id, minute,
                    Json{{"type", "thread"}, {"parentChatId", toStd(parent)}, {"joined", joined}});
}

TEST_F(ChatListLoad, TheUsersThreadsLoadPageByPageWithTheirParentsTitles)
{
    api.onList.succeed(listPage({chat("g1")}));
    api.onSync.succeed(syncPage());
    // The first page leads to the second through m2; the threads are then sorted together by
    // activity, which puts t3 of the second page first.
    api.onMyThreads
        .succeed(ThreadPage{{ChatListItem::fromJson(threadJson("t1", "g1", 1))}, "m2"})
        .succeed(ThreadPage{{ChatListItem::fromJson(threadJson("t2", "g2", 2)),
                             ChatListItem::fromJson(threadJson("t3", "g3", 3))},
                            std::nullopt});
    // Parents are read in the order of the threads: g3, then g2.
    api.onGroupTitle.succeed(QStringLiteral("  ")).succeed(QStringLiteral("Вторая"));
    test::waitFor(store->load());
    settle();

    QStringList threads;
    for (const ChatListItemPtr &thread : store->threads())
        threads << thread->id;
    EXPECT_EQ(threads, (QStringList{"t3", "t2", "t1"}));
    EXPECT_EQ(api.log.argsOf("myThreads").at(1)["cursor"], "m2");
    QStringList asked;
    for (const Json &args : api.log.argsOf("groupTitle"))
        asked << QString::fromStdString(args["chatId"].get<std::string>());
    // The parent g1 is a row of the chat list, so its title is taken from there and no request is
    // spent on it.
    EXPECT_EQ(asked, (QStringList{"g3", "g2"})) << "a parent in the list is not read";
    EXPECT_EQ(store->parentTitleOf("g1"), QStringLiteral("Группа g1"));
    EXPECT_EQ(store->parentTitleOf("g2"), QStringLiteral("Вторая"));
    EXPECT_EQ(store->parentTitleOf("g3"), std::nullopt) << "a blank title is not kept";
}

TEST_F(ChatListLoad, AThreadPageThatRepeatsACursorChangesNothing)
{
    api.onList.succeed(listPage({chat("g1")}));
    api.onSync.succeed(syncPage());
    // The first answer leads to m2, and the request with m2 is answered with m2 again, so the
    // reading stops after two calls. Its result counts as a whole: t1 is left out although it
    // arrived on a proper first page.
    api.onMyThreads.answerAlways([] {
        return ThreadPage{{ChatListItem::fromJson(threadJson("t1", "g1", 1))}, "m2"};
    });
    test::waitFor(store->load());
    settle();
    EXPECT_EQ(api.log.count("myThreads"), 2);
    EXPECT_TRUE(store->threads().isEmpty());
}

TEST_F(ChatListLoad, ThreadChangesSeenDuringTheThreadLoadWin)
{
    goLive({chat("g1")});
    Completer<ThreadPage> mine = api.onMyThreads.hold();
    api.onSync.succeed(syncPage());
    Pending<> resume(store->recoverOnResume());
    // The first of the two calls was made by goLive(); the second belongs to this resume and is
    // held.
    ASSERT_TRUE(runUntil([&] { return api.log.count("myThreads") == 2; }));
    deliver(feedEvent(QStringLiteral("thread.state.updated"), 1,
                      Json{{"thread", threadJson("t1", "g1", 1, false)}}));
    deliver(feedEvent(QStringLiteral("thread.state.updated"), 2,
                      Json{{"thread", threadJson("t2", "g1", 2)}}));
    // The held answer is older than the two events: it still lists t1, which was left meanwhile,
    // and lacks t2, which was joined. Taking it as it stands would undo both changes.
    mine.complete(ThreadPage{{ChatListItem::fromJson(threadJson("t1", "g1", 1))}, std::nullopt});
    ASSERT_TRUE(resume.waitDone());
    settle();
    QStringList threads;
    for (const ChatListItemPtr &thread : store->threads())
        threads << thread->id;
    EXPECT_EQ(threads, QStringList{"t2"});
}

} // namespace
