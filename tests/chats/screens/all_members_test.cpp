// The all-members dialog over the loopback server: the server's count in its title while a
// filter narrows the rows, its empty texts, paging near the end, and a removal through the
// screen's command that drops the row and the count.

#include "group_screens_fixture.h"

#include "features/chats/presentation/all_members_view_model.h"

namespace quillora::test {
namespace {

// Adds a chat larger than one page to the fixture's server. The base class is constructed first,
// so chats is ready when the constructor below uses it, and the chat exists before a test opens
// it.
class AllMembersTest : public GroupScreenFixture {
protected:
    AllMembersTest()
    {
        // 57 people: Anna, then "Участник 02".."Участник 54", and three named "Маша ...".
        QList<FakeChatMember> members{{"u1", "Анна", "owner"}};
        // 2 to 54 is 53 people, which with Анна and the three below makes 57: one page of 50 and a
        // second of 7.
        for (int i = 2; i <= 54; ++i)
            members.append(FakeChatMember{QStringLiteral("m%1").arg(i), QStringLiteral("Участник %1").arg(i, 2, 10, QChar(u'0'))});
        members.append(FakeChatMember{"x1", "Маша Белова"});
        members.append(FakeChatMember{"x2", "маша Серова"});
        members.append(FakeChatMember{"x3", "Мария Машина"});
        chats.addChat("big", "group", "Большая", members);
    }
};

TEST_F(AllMembersTest, TheTitleKeepsTheServersCountWhileFiltering)
{
    open(QStringLiteral("big"));
    AllMembersViewModel dialog(*screen);
    EXPECT_EQ(dialog.title(), QStringLiteral("Все участники (57)"));
    EXPECT_EQ(dialog.shownCount(), 50) << "the first page";
    EXPECT_TRUE(dialog.hasNextPage());

    // The argument is the distance left to the end of the list. 500 is too far to load more, and
    // drain() lets a wrongly sent request reach the server before the count is checked; the one
    // GET is the first page.
    dialog.scrolled(500);
    drain();
    EXPECT_EQ(server.requestCount(QStringLiteral("/v1/chats/big/members"), "GET"), 1);
    dialog.scrolled(150);
    ASSERT_TRUE(runUntil([&] { return store->members().size() == 57; }));
    EXPECT_FALSE(dialog.hasNextPage());

    // The three hits cover a capitalised name, a lower-case one and a match inside a surname.
    dialog.setQuery(QStringLiteral("  МАШ "));
    EXPECT_EQ(dialog.shownCount(), 3);
    EXPECT_EQ(dialog.title(), QStringLiteral("Все участники (57)"));
    dialog.setQuery(QStringLiteral(" "));
    EXPECT_EQ(dialog.shownCount(), 57);
}

TEST_F(AllMembersTest, NobodyFoundOrStillLoading)
{
    open(QStringLiteral("big"));
    AllMembersViewModel dialog(*screen);
    dialog.setQuery(QStringLiteral("Щука"));
    EXPECT_EQ(dialog.shownCount(), 0);
    EXPECT_EQ(dialog.emptyText(), QStringLiteral("Никого не найдено"));
    // Holding starts only after open() has fetched the first page. The next request then hangs,
    // which keeps the loading state in place long enough to check.
    server.hold(QStringLiteral("/v1/chats/big/members"));
    dialog.scrolled(0);
    ASSERT_TRUE(runUntil([&] { return store->isLoadingMore(); }));
    // Loading takes precedence: the query still matches nobody, yet the text no longer says so.
    EXPECT_EQ(dialog.emptyText(), QStringLiteral("Загружается…"));
    server.release();
    // Waits for the released reply, so it is handled while the dialog still exists.
    ASSERT_TRUE(runUntil([&] { return !store->isLoadingMore(); }));
}

TEST_F(AllMembersTest, ARemovalDropsTheRowAndTheCount)
{
    open(QStringLiteral("g1"));
    AllMembersViewModel dialog(*screen);
    QAbstractItemModelTester tester(dialog.rowsModel(),
                                    QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(dialog.title(), QStringLiteral("Все участники (4)"));
    // The confirmation is scripted before the action starts, because the removal asks for it while
    // waitFor is blocking the test.
    overlays.scriptConfirm(true);
    test::waitFor(screen->runMemberAction(QStringLiteral("u3"), GroupMemberAction::remove));
    // The title goes from 4 to 3 together with the rows, with no reopening of the dialog.
    EXPECT_EQ(dialog.title(), QStringLiteral("Все участники (3)"));
    EXPECT_FALSE(dialog.shownIds().contains(QStringLiteral("u3")));
    EXPECT_EQ(dialog.shownIds().size(), 3);
}

} // namespace
} // namespace quillora::test
