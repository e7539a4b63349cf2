// The archived chats store and the group threads store against the scriptable chats client:
// paging (archive pages without repeats, thread pages with them), failures, late answers,
// disposal, and the two list models over them.

#include "features/chats/data/archived_chats_store.h"
#include "features/chats/data/group_threads_store.h"
#include "features/chats/presentation/archived_chats_model.h"
#include "features/chats/presentation/group_threads_model.h"
#include "stores_fixture.h"

using namespace quillora;
using namespace quillora::test;

namespace {

// Reads the archived chats and a group's threads from queued page answers and checks the resulting
// rows, cursors, errors and logged requests. The two stores treat pages differently: the archive
// skips chats it already lists and reports a phase, while threads keep repeats and split into two
// sections, each with its own loading flag, error and cursor. An answer is queued before the read
// that takes it, and a held one keeps a read in flight so that another read or a disposal can
// overtake it. The models are watched through their row signals, which tell a move from a reset.
class ArchiveTest : public StoresTest {
protected:
    void SetUp() override
    {
        store = std::make_unique<ArchivedChatsStore>(api, tokenGetter());
        QObject::connect(store.get(), &ArchivedChatsStore::changed, [this] { ++changes; });
    }
    void TearDown() override
    {
        model.reset();
        if (store)
            store->dispose();
        drain();
    }

    std::unique_ptr<ArchivedChatsStore> store;
    std::unique_ptr<ArchivedChatsModel> model;
    int changes = 0;
};

// One store for group g1 with an active and an archived section. Both report to the same counter,
// so changes shows that something was announced, not which section moved.
class ThreadsTest : public StoresTest {
protected:
    void SetUp() override
    {
        store = std::make_unique<GroupThreadsStore>(api, QStringLiteral("g1"), tokenGetter());
        QObject::connect(store.get(), &GroupThreadsStore::changed, [this] { ++changes; });
    }
    void TearDown() override
    {
        if (store)
            store->dispose();
        drain();
    }

    std::unique_ptr<GroupThreadsStore> store;
    int changes = 0;
};

} // namespace

// --- archive

TEST_F(ArchiveTest, PagesAreAppendedWithoutChatsAlreadyListed)
{
    api.onList.succeed(chatPage({"c1", "c2"}, QStringLiteral("c:2")))
        .succeed(chatPage({"c2", "c3"}, QStringLiteral("c:4")))
        .succeed(chatPage({"c4"}, QStringLiteral("c:2")));
    EXPECT_EQ(store->phase(), ArchivePhase::idle);
    Pending<> refreshing(store->refresh());
    EXPECT_EQ(store->phase(), ArchivePhase::loading);
    EXPECT_TRUE(store->isBusy());
    ASSERT_TRUE(refreshing.waitDone());
    EXPECT_EQ(store->phase(), ArchivePhase::ready);
    EXPECT_FALSE(store->isBusy());
    EXPECT_EQ(api.log.argsOf("list").at(0),
              (Json{{"token", "s1"}, {"archived", true}, {"cursor", nullptr}}));

    // This page brings c2 again with c3; c2 keeps its first place and just c3 is added.
    test::waitFor(store->loadMore());
    EXPECT_EQ(api.log.argsOf("list").at(1)["cursor"], "c:2");
    EXPECT_EQ(idsOf(store->items()), (QStringList{"c1", "c2", "c3"}));
    EXPECT_EQ(store->nextCursor(), "c:4");
    test::waitFor(store->loadMore());
    EXPECT_EQ(idsOf(store->items()), (QStringList{"c1", "c2", "c3", "c4"}));
    EXPECT_FALSE(store->nextCursor()); // "c:2" again: the archive ends there
    // Going on from c:2 would read the second page again, so the cursor was dropped and this call
    // sends no request.
    test::waitFor(store->loadMore());
    EXPECT_EQ(api.log.count("list"), 3);
    EXPECT_EQ(store->phase(), ArchivePhase::ready);
}

TEST_F(ArchiveTest, ItemsAreACopy)
{
    api.onList.succeed(chatPage({"c1", "c2"}));
    test::waitFor(store->refresh());
    const std::vector<ChatListItem> kept = store->items();
    store->forget(QStringLiteral("c1"));
    EXPECT_EQ(idsOf(kept), (QStringList{"c1", "c2"}));
    EXPECT_EQ(idsOf(store->items()), QStringList{"c2"});
}

TEST_F(ArchiveTest, Failures)
{
    // A failed first read: failed with the text, rows kept.
    api.onList.succeed(chatPage({"c1"}, QStringLiteral("c:1")))
        .fail(chatsFailure("Нет соединения"))
        .fail(chatsFailure("Не удалось загрузить чаты", "forbidden"));
    test::waitFor(store->refresh());
    test::waitFor(store->refresh());
    EXPECT_EQ(store->phase(), ArchivePhase::failed);
    EXPECT_EQ(store->error(), "Нет соединения");
    EXPECT_EQ(idsOf(store->items()), QStringList{"c1"});
    EXPECT_FALSE(store->isBusy());
    // The failure now carries a code too, and the error is still its text.
    test::waitFor(store->refresh());
    EXPECT_EQ(store->error(), "Не удалось загрузить чаты");

    // A failed next page keeps the phase and only sets the error.
    api.onList.succeed(chatPage({"c1"}, QStringLiteral("c:1")));
    test::waitFor(store->refresh());
    EXPECT_FALSE(store->error());
    // An expired session becomes an ordinary error text here, and the cursor c:1 stays, so the
    // same page can be asked for again.
    api.onList.fail(ChatsSessionInvalidException());
    test::waitFor(store->loadMore());
    EXPECT_EQ(store->phase(), ArchivePhase::ready);
    EXPECT_EQ(store->error(), "Сессия истекла");
    EXPECT_EQ(store->nextCursor(), "c:1");
    EXPECT_EQ(revalidations, 0); // the archive does not revalidate
}

TEST_F(ArchiveTest, OtherFailuresPassThroughAfterTheCleanUp)
{
    // A logic_error is no chats failure, so it comes out of the returned task and has to be met by
    // the caller.
    api.onList.fail(std::logic_error("unexpected"));
    Pending<> refreshing(store->refresh());
    ASSERT_TRUE(refreshing.waitDone());
    EXPECT_TRUE(refreshing.errorAs<std::logic_error>());
    EXPECT_FALSE(store->isBusy());
    // The phase is settled neither as ready nor as failed for such an error, so it stays at
    // loading after the read has ended; isBusy is what tells that no read runs.
    EXPECT_EQ(store->phase(), ArchivePhase::loading);
}

TEST_F(ArchiveTest, ARefreshDropsARunningNextPageAndAnOlderRefresh)
{
    api.onList.succeed(chatPage({"c1"}, QStringLiteral("c:1")));
    test::waitFor(store->refresh());
    Completer<ChatListPage> page = api.onList.hold();
    Pending<> more(store->loadMore());
    test::waitFor(store->loadMore()); // busy: refused
    Completer<ChatListPage> older = api.onList.hold();
    // A running next page refuses another loadMore but not a refresh, which starts a request of
    // its own.
    Pending<> first(store->refresh());
    api.onList.succeed(chatPage({"c7"}));
    test::waitFor(store->refresh());
    EXPECT_EQ(idsOf(store->items()), QStringList{"c7"});

    // Both late answers arrive after the newest refresh has finished. Taken in, they would add c2
    // with cursor c:9 or replace the list with c8.
    page.complete(chatPage({"c2"}, QStringLiteral("c:9")));
    older.complete(chatPage({"c8"}));
    ASSERT_TRUE(more.waitDone());
    ASSERT_TRUE(first.waitDone());
    EXPECT_EQ(idsOf(store->items()), QStringList{"c7"});
    EXPECT_FALSE(store->nextCursor());
    EXPECT_FALSE(store->isBusy());
    // The first refresh, the held page and two more refreshes make 4; the refused loadMore sent
    // nothing.
    EXPECT_EQ(api.log.count("list"), 4);
}

TEST_F(ArchiveTest, NoSessionOrDisposed)
{
    session.reset();
    // Without a token the refresh returns before it touches the phase, and the count at the end
    // shows it sent no request.
    test::waitFor(store->refresh());
    EXPECT_EQ(store->phase(), ArchivePhase::idle);
    session = QStringLiteral("s1");
    Completer<ChatListPage> held = api.onList.hold();
    Pending<> refreshing(store->refresh());
    store->dispose();
    const int notified = changes;
    held.complete(chatPage({"c1"}));
    ASSERT_TRUE(refreshing.waitDone());
    EXPECT_TRUE(store->items().empty());
    EXPECT_EQ(changes, notified);
    test::waitFor(store->refresh());
    EXPECT_EQ(api.log.count("list"), 1);
}

TEST_F(ArchiveTest, TheArchiveModelListsEachChatOnce)
{
    model = std::make_unique<ArchivedChatsModel>(*store, clock);
    // Attached while the model is empty, so the counts below cover the rows from the first one on.
    ModelWatch watch(model.get());
    ChatListPage first = chatPage({"c1", "c2"}, QStringLiteral("c:2"));
    first.items[0] = ChatListItem::fromJson(Json{{"id", "c1"}, {"type", "group"}, {"title", "Дизайн"},
                                                 {"lastActivityAt", "2025-12-31T23:30:00Z"},
                                                 {"lastMessage", {{"id", "m1"}, {"senderId", "u2"}, {"text", "Привет"}}}});
    api.onList.succeed(first).succeed(chatPage({"c2", "c3"}));
    test::waitFor(store->refresh());
    test::waitFor(store->loadMore());
    EXPECT_EQ(column(*model, ChatRowsModel::IdRole), (QStringList{"c1", "c2", "c3"}));
    EXPECT_EQ(model->data(model->index(0), ChatRowsModel::TitleRole).toString(), "Дизайн");
    EXPECT_EQ(model->data(model->index(0), ChatRowsModel::InitialsRole).toString(), "ДИ");
    EXPECT_EQ(model->idAt(2), "c3");

    store->forget(QStringLiteral("c2"));
    EXPECT_EQ(column(*model, ChatRowsModel::IdRole), (QStringList{"c1", "c3"}));
    api.onList.succeed(chatPage({"c3", "c1"}));
    test::waitFor(store->refresh()); // the same chats in another order: a move
    EXPECT_EQ(column(*model, ChatRowsModel::IdRole), (QStringList{"c3", "c1"}));
    // Two rows and then c3 make 3 insertions, forgetting c2 is the removal, and the swap of c1 and
    // c3 is one move. A reset would make a view lose its selection and position, so none is
    // allowed.
    EXPECT_EQ(watch.inserted, 3);
    EXPECT_EQ(watch.removed, 1);
    EXPECT_EQ(watch.moved, 1);
    EXPECT_EQ(watch.resets, 0);
}

// --- group threads

TEST_F(ThreadsTest, ActiveThreadsPageWithRepeatsKept)
{
    api.onThreads.succeed(threadPage({"t1", "t2"}, QStringLiteral("t:2")))
        .succeed(threadPage({"t2", "t3"}, QStringLiteral("t:4")));
    Pending<> loading(store->load());
    EXPECT_TRUE(store->active().loading);
    // Refused while the first read runs, which leaves the second queued answer for loadMore below.
    test::waitFor(store->load()); // one read at a time
    ASSERT_TRUE(loading.waitDone());
    EXPECT_EQ(api.log.argsOf("threads").at(0),
              (Json{{"archived", false}, {"cursor", nullptr}, {"chatId", "g1"}, {"token", "s1"}}));
    EXPECT_TRUE(store->active().loaded);
    EXPECT_FALSE(store->active().loading);

    test::waitFor(store->loadMore());
    EXPECT_EQ(api.log.argsOf("threads").at(1)["cursor"], "t:2");
    // t2 stands on both pages and is listed twice: a section appends what the server sends.
    EXPECT_EQ(idsOf(store->active().items), (QStringList{"t1", "t2", "t2", "t3"}));
    EXPECT_EQ(store->active().cursor, "t:4");
    EXPECT_FALSE(store->archive().loaded); // unread until asked

    // load reads from the start again and replaces the rows.
    api.onThreads.succeed(threadPage({"t9"}));
    test::waitFor(store->load());
    EXPECT_EQ(idsOf(store->active().items), QStringList{"t9"});
    test::waitFor(store->loadMore()); // no cursor: nothing
    EXPECT_EQ(api.log.count("threads"), 3);
}

TEST_F(ThreadsTest, TheArchivedSectionReadsItsFirstPageThenTheNext)
{
    api.onThreads.succeed(threadPage({"t5"}, QStringLiteral("t:1"))).succeed(threadPage({"t6"}));
    test::waitFor(store->loadArchive());
    // The same call goes on from the cursor t:1 once a page is loaded, unlike load, which starts
    // again.
    test::waitFor(store->loadArchive());
    const QList<Json> calls = api.log.argsOf("threads");
    EXPECT_EQ(calls.at(0)["archived"], true);
    EXPECT_EQ(calls.at(0)["cursor"], nullptr);
    EXPECT_EQ(calls.at(1)["cursor"], "t:1");
    EXPECT_EQ(idsOf(store->archive().items), (QStringList{"t5", "t6"}));
    test::waitFor(store->loadArchive()); // no cursor left: nothing
    EXPECT_EQ(api.log.count("threads"), 2);
    EXPECT_TRUE(store->active().items.empty());
}

TEST_F(ThreadsTest, ARepeatedCursorEndsTheSection)
{
    api.onThreads.succeed(threadPage({"t1"}, QStringLiteral("t:1")))
        .succeed(threadPage({"t1"}, QStringLiteral("t:1")));
    test::waitFor(store->load());
    test::waitFor(store->loadMore());
    EXPECT_EQ(idsOf(store->active().items), (QStringList{"t1", "t1"}));
    // The repeated page's rows are still added, but following a cursor equal to the one just asked
    // for would loop, so none is kept.
    EXPECT_FALSE(store->active().cursor);
}

TEST_F(ThreadsTest, FailuresKeepTheRows)
{
    api.onThreads.succeed(threadPage({"t1"}, QStringLiteral("t:1")))
        .fail(chatsFailure("Нет соединения"))
        .fail(std::logic_error("unexpected"));
    test::waitFor(store->load());
    // The failed read takes nothing away: the row and t:1 stay, so loadMore can ask for the same
    // page again.
    test::waitFor(store->loadMore());
    EXPECT_EQ(store->active().error, "Нет соединения");
    EXPECT_FALSE(store->active().loading);
    EXPECT_EQ(idsOf(store->active().items), QStringList{"t1"});
    EXPECT_EQ(store->active().cursor, "t:1");

    Pending<> failing(store->loadMore());
    EXPECT_FALSE(store->active().error); // cleared when a read starts
    ASSERT_TRUE(failing.waitDone());
    EXPECT_TRUE(failing.errorAs<std::logic_error>());
    // The flag falls even when an unexpected error leaves the task; left up, it would refuse later
    // reads of the section.
    EXPECT_FALSE(store->active().loading);
}

TEST_F(ThreadsTest, SectionsReadIndependentlyAndDisposalDropsLateAnswers)
{
    Completer<ThreadPage> active = api.onThreads.hold();
    Pending<> loading(store->load());
    api.onThreads.succeed(threadPage({"t5"}));
    test::waitFor(store->loadArchive()); // not blocked by the active read
    EXPECT_EQ(idsOf(store->archive().items), QStringList{"t5"});
    store->dispose();
    const int notified = changes;
    active.complete(threadPage({"t1"}));
    ASSERT_TRUE(loading.waitDone());
    // The late answer ends the read quietly: the flag falls, but no row is taken in and no change
    // is announced.
    EXPECT_FALSE(store->active().loading);
    EXPECT_TRUE(store->active().items.empty());
    EXPECT_EQ(changes, notified);
    session.reset();
    test::waitFor(store->loadArchive());
    EXPECT_EQ(api.log.count("threads"), 2);
}

TEST_F(ThreadsTest, TheThreadsModelFollowsItsSectionByPosition)
{
    // The flag picks the section, so both models sit on one store and must react just to their own
    // part of it.
    GroupThreadsModel activeModel(*store, false, clock);
    GroupThreadsModel archivedModel(*store, true, clock);
    ModelWatch watch(&activeModel);
    ModelWatch archivedWatch(&archivedModel);
    ThreadPage first = threadPage({"t1", "t2"}, QStringLiteral("t:2"));
    first.items[0] = ChatListItem::fromJson(Json{{"id", "t1"}, {"type", "thread"}, {"title", "Релиз"},
                                                 {"rootMessageId", "m1"}, {"replyCount", 4},
                                                 {"joined", true}});
    api.onThreads.succeed(first).succeed(threadPage({"t2", "t3"})).succeed(threadPage({"t3"}));
    test::waitFor(store->load());
    test::waitFor(store->loadMore());
    // t2 appears twice, so an id cannot name a row; the model compares rows by position.
    EXPECT_EQ(column(activeModel, ChatRowsModel::IdRole), (QStringList{"t1", "t2", "t2", "t3"}));
    EXPECT_EQ(activeModel.data(activeModel.index(0), ChatRowsModel::ThreadReplyCountRole).toLongLong(), 4);
    EXPECT_EQ(activeModel.data(activeModel.index(0), ChatRowsModel::RootMessageIdRole).toString(), "m1");
    EXPECT_EQ(watch.inserted, 4);
    EXPECT_EQ(archivedModel.rowCount(), 0);
    EXPECT_EQ(archivedWatch.inserted + archivedWatch.changed, 0);
    EXPECT_FALSE(activeModel.hasMore());
    EXPECT_TRUE(activeModel.isLoaded());

    test::waitFor(store->load()); // a first page again: rows change in place, the tail goes
    EXPECT_EQ(column(activeModel, ChatRowsModel::IdRole), QStringList{"t3"});
    // From four rows to one: row 0 turns from t1 into t3, which is the one change, and rows 1 to 3
    // are removed.
    EXPECT_EQ(watch.removed, 3);
    EXPECT_EQ(watch.changed, 1);
    EXPECT_EQ(watch.resets, 0);
}
