// The group threads tab's view model over a group's threads on the fake server: the body it
// chooses, the rows in reading order with their labels and badges, and the archive's own
// failure rules.

#include "chat_screens_fixture.h"
#include "features/chats/data/group_threads_store.h"
#include "features/chats/presentation/group_threads_tab_view_model.h"

using namespace quillora;
using namespace quillora::test;
using namespace std::chrono_literals;

namespace {

// Drives GroupThreadsTabViewModel over a GroupThreadsStore that reads group g1 from the fake
// server, and checks the rows it yields. A test adds threads, calls open() to build the store and
// the view model on top of it, then showFirstPage() to start the read and run the event loop until
// the body leaves "loading". Rows are then found by key, or by kind when an index for activate()
// is needed. Server faults and held answers are set before the step they should affect. The
// subtitle rules are checked separately, without a server.
class ThreadsTabTest : public ChatScreensTest {
protected:
    void SetUp() override
    {
        chats.addChat("g1", "group", "Команда", {{"u1", "Анна", "owner"}, {"u2", "Борис"}});
    }
    void TearDown() override
    {
        // The view model goes first because it was built on the store. The store is disposed
        // before it is destroyed, and the base teardown comes last. The store is null until open()
        // has run.
        tab.reset();
        if (store)
            store->dispose();
        store.reset();
        ChatScreensTest::TearDown();
    }
    FakeChatRecord &addThread(const QString &id, qint64 replies, qint64 unread = 0,
                              bool archived = false)
    {
        FakeChatRecord &thread = chats.addThread("g1", id, "m-" + id, "u1", "Ветка " + id);
        thread.members = {{"u1", "Анна", "owner"}, {"u2", "Борис"}};
        thread.threadArchived = archived;
        thread.extra["replyCount"] = replies;
        thread.extra["unreadCount"] = unread;
        return thread;
    }
    GroupThreadsTabViewModel &open()
    {
        store = std::make_unique<GroupThreadsStore>(api, "g1", tokenGetter());
        tab = std::make_unique<GroupThreadsTabViewModel>(*store, clock, QTimeZone::utc());
        return *tab;
    }
    void showFirstPage()
    {
        tab->shown();
        // A failed ASSERT here ends this helper, not the test that called it.
        ASSERT_TRUE(runUntil([&] { return tab->body() != u"loading"; }));
    }
    QStringList kinds() const
    {
        QStringList out;
        for (const GroupThreadsTabRow &row : tab->rowList())
            out << row.kind;
        return out;
    }
    const GroupThreadsTabRow *row(const QString &key) const
    {
        // The result points into the view model's own list, so a row is looked up again after each
        // step that may rebuild it.
        for (const GroupThreadsTabRow &r : tab->rowList())
            if (r.key == key)
                return &r;
        return nullptr;
    }
    // Gives the first row of the kind, or -1 when there is none; tests use -1 to prove that a row
    // is gone.
    int rowIndex(const QString &kind) const { return static_cast<int>(kinds().indexOf(kind)); }

    std::unique_ptr<GroupThreadsStore> store;
    std::unique_ptr<GroupThreadsTabViewModel> tab;
};

} // namespace

TEST(ThreadsTabRules, RepliesAndTheLastReplyMakeTheSubtitle)
{
    const Instant now = *parseIso8601("2026-03-10T12:00:00Z");
    const QTimeZone utc = QTimeZone::utc();
    // The counts pick the Russian plural forms: 21 takes the singular, 12 is a teen and takes the
    // "many" form, 3 takes the "few" form, and 0 has a phrase of its own.
    const std::pair<qint64, const char *> counts[] = {
        {21, "21 ответ"}, {12, "12 ответов"}, {3, "3 ответа"}, {0, "Нет ответов"},
    };
    for (const auto &[count, text] : counts)
        EXPECT_EQ(GroupThreadsTabViewModel::subtitleOf(count, std::nullopt, now, utc),
                  QString::fromUtf8(text));
    EXPECT_EQ(GroupThreadsTabViewModel::subtitleOf(3, now - 5min, now, utc), "3 ответа · 5 мин");
}

TEST_F(ThreadsTabTest, AGroupWithoutThreadsShowsItsEmptyMessageAndTheArchiveButton)
{
    open();
    EXPECT_EQ(tab->body(), "loading");
    showFirstPage();
    // An empty group is still a "list" body; the message is a row in it, above the archive button.
    EXPECT_EQ(tab->body(), "list");
    EXPECT_EQ(kinds(), (QStringList{"empty", "archiveButton"}));
    EXPECT_TRUE(row("group-threads-empty"));
    EXPECT_EQ(row("group-threads-archive")->title, "Архив");
}

TEST_F(ThreadsTabTest, TheFirstReadsFailureNamesItsCause)
{
    struct Case {
        const char *name;
        bool drop;
        const char *detail;
    };
    for (const Case &c : {Case{"server error", false, "Проверьте соединение"},
                          Case{"no connection", true, "Нет соединения"}}) {
        SCOPED_TRACE(c.name);
        open();
        if (c.drop)
            server.dropAll("/v1/chats/g1/threads");
        else
            server.failNext("/v1/chats/g1/threads", 500);
        showFirstPage();
        EXPECT_EQ(tab->body(), "error");
        EXPECT_EQ(tab->errorDetail(), QString::fromUtf8(c.detail));
        // The fault is lifted before refresh() so that the second read can reach the list and the
        // next case starts without it.
        server.clearFaults();
        tab->refresh();
        ASSERT_TRUE(runUntil([&] { return tab->body() == u"list"; }));
    }
}

TEST_F(ThreadsTabTest, ThreadsListWithBadgesAndPageOnShowMore)
{
    // Ids run from t01 to t32. Only t01 has 21 replies and 7 unread, so t02 can show the zero
    // badge.
    for (int i = 1; i <= 32; ++i)
        addThread(QStringLiteral("t%1").arg(i, 2, 10, QChar(u'0')), i == 1 ? 21 : 0, i == 1 ? 7 : 0);
    open();
    showFirstPage();
    // A page holds 30 threads, so 2 of the 32 are left for the "more" row.
    EXPECT_EQ(kinds().count("thread"), 30);
    const GroupThreadsTabRow *first = row("group-thread-t01");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->subtitle, "21 ответ");
    EXPECT_EQ(first->unread, 7);
    EXPECT_EQ(row("group-thread-t02")->unread, 0);
    EXPECT_FALSE(first->archived);
    ASSERT_TRUE(row("group-threads-more"));
    // The held answer keeps the second page in flight, which is the only time the busy state can
    // be seen.
    server.hold("/v1/chats/g1/threads");
    tab->activate(rowIndex("more"));
    ASSERT_TRUE(server.waitForHeld(1, "/v1/chats/g1/threads"));
    EXPECT_TRUE(row("group-threads-more")->busy);
    tab->activate(rowIndex("more")); // busy: nothing more is asked
    server.release();
    ASSERT_TRUE(runUntil([&] { return kinds().count("thread") == 32; }));
    EXPECT_FALSE(row("group-threads-more"));
    EXPECT_EQ(kinds().last(), "archiveButton");
}

TEST_F(ThreadsTabTest, TheArchiveKeepsItsPlainButtonAfterAFirstFailureAndRetriesLaterPagesByName)
{
    addThread("t1", 1);
    // One open thread and 31 archived ones: the archive's first page takes 30 and leaves one for a
    // later page.
    for (int i = 1; i <= 31; ++i)
        addThread(QStringLiteral("z%1").arg(i, 2, 10, QChar(u'0')), 0, 0, true);
    open();
    showFirstPage();
    server.failNext("/v1/chats/g1/threads", 500);
    tab->loadArchive();
    // Asking for the error as well as for the end of loading rules out a moment before the read
    // has started.
    ASSERT_TRUE(runUntil([&] { return !store->archive().loading && store->archive().error; }));
    EXPECT_EQ(kinds(), (QStringList{"thread", "archiveButton"}));

    tab->activate(rowIndex("archiveButton"));
    ASSERT_TRUE(runUntil([&] { return store->archive().loaded; }));
    EXPECT_EQ(kinds().mid(0, 2), (QStringList{"thread", "heading"}));
    // One open thread and the archive's first 30.
    EXPECT_EQ(kinds().count("thread"), 31);
    EXPECT_TRUE(row("group-thread-z01")->archived);

    // A dropped connection, not a 500, because the retry row's title must name the missing
    // connection.
    server.dropAll("/v1/chats/g1/threads");
    tab->activate(rowIndex("archiveMore"));
    ASSERT_TRUE(runUntil([&] { return rowIndex("archiveRetry") >= 0; }));
    server.clearFaults();
    EXPECT_EQ(tab->rowList()[static_cast<std::size_t>(rowIndex("archiveRetry"))].title,
              "Нет соединения. Ещё раз");
    tab->activate(rowIndex("archiveRetry"));
    ASSERT_TRUE(runUntil([&] { return kinds().count("thread") == 32; }));
    EXPECT_EQ(rowIndex("archiveRetry"), -1);
}

TEST_F(ThreadsTabTest, AnEmptyArchiveSaysSo)
{
    addThread("t1", 0);
    open();
    showFirstPage();
    tab->loadArchive();
    ASSERT_TRUE(runUntil([&] { return store->archive().loaded; }));
    // The rows come in this order, so index 2 below is the row for the empty archive.
    EXPECT_EQ(kinds(), (QStringList{"thread", "heading", "archiveEmpty"}));
    EXPECT_EQ(tab->rowList()[2].title, "В архиве пусто");
}

TEST_F(ThreadsTabTest, ATapOpensTheThread)
{
    addThread("t1", 0);
    open();
    showFirstPage();
    QStringList opened;
    QObject::connect(tab.get(), &GroupThreadsTabViewModel::openThread,
                     [&](const QString &id) { opened << id; });
    // Row 0 is the thread, as threads stand above the archive button. The lambda runs during the
    // emit, so the result can be checked at once.
    tab->activate(0);
    EXPECT_EQ(opened, QStringList{"t1"});
}
