// The new chat screen's and the archive screen's view models over the real composition root on
// the loopback workspace server: the chat list's create path, the directory and the home's
// archive store with its unarchive.

#include "features/chats/presentation/archive_view_model.h"
#include "features/chats/presentation/new_chat_view_model.h"
#include "home_fixture.h"

using namespace quillora;
using namespace quillora::test;
using namespace std::chrono_literals;

namespace {

// Takes the new chat screen from its form through the member page to the create request, and the
// archive screen from its first load through paging to returning a chat. Each fixture builds its
// view model in open(), which also calls shown(), and destroys it before the objects it was given.
// Tests sign in before open(), and the archive tests call makeHome() in between because their
// screen works on the home's archive store. Holds and injected failures on the server make the
// states between request and answer visible.
struct NewChatScreen : HomeFixture {
    std::unique_ptr<NewChatViewModel> screen;
    QStringList created;

    NewChatViewModel &open(int hint = 0)
    {
        // The last argument replaces the choice of the title hint with a fixed index, so the hint
        // is predictable: open(2) shows "Маркетинг".
        screen = std::make_unique<NewChatViewModel>(
            chats(), h.app->directory(), [this] { return h.app->ownUserId(); }, h.clock,
            [hint](int) { return hint; });
        QObject::connect(screen.get(), &NewChatViewModel::created,
                         [this](const QString &id) { created << id; });
        screen->shown();
        return *screen;
    }
    // A failed ASSERT leaves just this helper: the test is marked as failed but its remaining
    // lines still run.
    void waitForPeople()
    {
        ASSERT_TRUE(runUntil([&] { return screen->peopleModel().rowCount() >= 2; }));
    }
    QString lastGroupBody()
    {
        const auto request = h.server.lastRequest(QStringLiteral("/v1/chats/group"));
        return request ? QString::fromUtf8(request->jsonBody().dump()) : QString();
    }
    // Members are destroyed in reverse order, so `created` would go before `screen`. Resetting the
    // screen first makes sure its signal handler cannot write into a destroyed list.
    ~NewChatScreen() override { screen.reset(); }
};

struct ArchiveScreen : HomeFixture {
    std::unique_ptr<ArchiveViewModel> screen;

    // Dereferences home, so makeHome() must have run. The chat is taken by value and moved on into
    // unarchive(), whose result is handed back to the screen.
    ArchiveViewModel &open()
    {
        screen = std::make_unique<ArchiveViewModel>(
            home->archive(),
            [this](ChatListItem chat) { return home->unarchive(std::move(chat)); }, &overlays,
            h.clock);
        screen->shown();
        return *screen;
    }
    void archiveOnServer(int count)
    {
        for (int i = 1; i <= count; ++i) {
            // The number is padded to two digits, so the ids run ar01, ar02 and so on, and tests
            // can name them directly.
            const QString id = QStringLiteral("ar%1").arg(i, 2, 10, QChar(u'0'));
            FakeChatRecord &chat = h.chatsState.addChat(
                id, QStringLiteral("group"), QStringLiteral("Архив %1").arg(i),
                {{h.ann, QStringLiteral("Анна"), QStringLiteral("owner")}});
            chat.archivedBy.insert(h.ann);
        }
    }
    // Reads the home's store and not the screen, so it shows what was really loaded or removed
    // there.
    QStringList ids() const
    {
        QStringList out;
        for (const ChatListItem &item : home->archive().items())
            out << item.id;
        return out;
    }
    ~ArchiveScreen() override { screen.reset(); }
};

} // namespace

TEST_F(NewChatScreen, TheLabelAndTheActionFollowTitleAndType)
{
    signInLive();
    open(2);
    EXPECT_EQ(screen->titleHint(), "Маркетинг");
    struct Case {
        const char *title;
        const char *type;
        const char *label;
        bool enabled;
    };
    // The order matters, because one screen runs through all the cases and an access type stays
    // once it is set. The two cases without a type must therefore come first. A private group
    // leads on to the member page and says "Далее"; a public one is created straight away and says
    // "Создать". A title of spaces counts as empty.
    const Case cases[] = {
        {"", "", "Создать", false},
        {"Маркетинг", "", "Создать", false},
        {"   ", "public", "Создать", false},
        {"Маркетинг", "private", "Далее", true},
        {"Маркетинг", "public", "Создать", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.title + std::string(" / ") + c.type);
        screen->setTitle(QString::fromUtf8(c.title));
        if (*c.type)
            screen->setAccessType(QString::fromLatin1(c.type));
        EXPECT_EQ(screen->submitLabel(), QString::fromUtf8(c.label));
        EXPECT_EQ(screen->actionEnabled(), c.enabled);
    }
    // 600 is the first width that is no longer compact.
    EXPECT_TRUE(NewChatViewModel::compactAt(599));
    EXPECT_FALSE(NewChatViewModel::compactAt(600));
}

TEST_F(NewChatScreen, APublicGroupIsSentTrimmedWithAnEmptyMemberList)
{
    signInLive();
    open();
    screen->setTitle("  Новости компании  ");
    screen->setAccessType("public");
    screen->act();
    ASSERT_TRUE(runUntil([&] { return !created.isEmpty(); }));
    const Json body = h.server.lastRequest(QStringLiteral("/v1/chats/group"))->jsonBody();
    EXPECT_EQ(body["title"], "Новости компании");
    EXPECT_EQ(body["accessType"], "public");
    EXPECT_TRUE(body["memberIds"].empty());
    // The id passed to created() must be that of a chat the server really stored.
    EXPECT_TRUE(h.chatsState.chat(created.first()));
}

TEST_F(NewChatScreen, APrivateGroupPicksItsMembersWithTheOwnRowLocked)
{
    signInLive();
    open();
    waitForPeople();
    screen->setTitle("Идеи");
    screen->setAccessType("private");
    // For a private group the first act() opens the member page; sending is left to an act() on
    // that page.
    screen->act();
    ASSERT_EQ(screen->page(), "members");
    // The count includes Ann's own locked row, so it starts at 1, and the action needs at least 2.
    EXPECT_EQ(screen->membersSubtitle(), "Выбрано: 1");
    EXPECT_FALSE(screen->membersActionEnabled());
    screen->toggle(h.ann); // the own row cannot be deselected
    EXPECT_EQ(screen->membersSubtitle(), "Выбрано: 1");
    screen->act(); // nobody else: nothing is sent
    // Lets a wrongly sent request reach the server before the count of zero is checked.
    drainEventLoop();
    EXPECT_EQ(h.server.requestCount(QStringLiteral("/v1/chats/group")), 0);
    screen->toggle("u2");
    EXPECT_EQ(screen->membersSubtitle(), "Выбрано: 2");
    EXPECT_TRUE(screen->membersActionEnabled());
    screen->toggle("u2");
    EXPECT_FALSE(screen->membersActionEnabled());
    screen->toggle("u2");
    // Leaving the member page keeps title and type but not the selection.
    screen->back();
    EXPECT_EQ(screen->page(), "form");
    EXPECT_EQ(screen->title(), "Идеи");
    EXPECT_EQ(screen->accessType(), "private");
    screen->act();
    // Back to 1: u2 was selected before leaving the page and has to be picked again.
    EXPECT_EQ(screen->membersSubtitle(), "Выбрано: 1");
    screen->toggle("u2");
    screen->act();
    ASSERT_TRUE(runUntil([&] { return !created.isEmpty(); }));
    const Json body = h.server.lastRequest(QStringLiteral("/v1/chats/group"))->jsonBody();
    // Ann counts in the subtitle but is not sent, so "Выбрано: 2" becomes a list with u2 alone.
    EXPECT_EQ(body["memberIds"], Json::array({"u2"}));
    EXPECT_EQ(body["accessType"], "private");
    EXPECT_EQ(screen->page(), "form");
}

TEST_F(NewChatScreen, ACreateErrorStaysUntilTheNextCreate)
{
    signInLive();
    open();
    screen->setTitle("Маркетинг");
    screen->setAccessType("public");
    h.server.failNext(QStringLiteral("/v1/chats/group"), 400, QStringLiteral("invalid_request"));
    screen->act();
    ASSERT_TRUE(runUntil([&] { return !screen->errorText().isEmpty(); }));
    EXPECT_EQ(screen->errorText(), "Проверьте название и участников");
    EXPECT_TRUE(created.isEmpty());
    // Keeps the second create open, so the state while it runs can be checked: the old error is
    // cleared at the start, not on success, and the action is disabled so that a second press
    // cannot create another group.
    h.server.hold(QStringLiteral("/v1/chats/group"));
    screen->act();
    ASSERT_TRUE(h.server.waitForHeld(1, QStringLiteral("/v1/chats/group")));
    EXPECT_EQ(screen->errorText(), "");
    EXPECT_TRUE(screen->creating());
    EXPECT_FALSE(screen->actionEnabled());
    h.server.release();
    ASSERT_TRUE(runUntil([&] { return !created.isEmpty(); }));
}

TEST_F(NewChatScreen, AFailedSearchShowsItsErrorInsteadOfAnEmptyResult)
{
    signInLive();
    open();
    waitForPeople();
    screen->setTitle("Идеи");
    screen->setAccessType("private");
    screen->act();
    h.server.dropAll(QStringLiteral("/v1/users"));
    screen->setQuery("Бор");
    // The search after an edit is timed by the test clock, so it has to be moved forward by hand;
    // waiting in real time would not start it.
    h.clock.advance(300ms);
    ASSERT_TRUE(runUntil([&] { return screen->peopleNotice() == u"Нет соединения"; }));
    // Cleared after the error has appeared; clearing it earlier could let the search succeed.
    h.server.clearFaults();
    EXPECT_EQ(screen->peopleModel().rowCount(), 0);
    // The next change of the query searches again.
    screen->setQuery("Бори");
    h.clock.advance(300ms);
    ASSERT_TRUE(runUntil([&] { return screen->peopleModel().rowCount() == 1; }));
    EXPECT_EQ(screen->peopleNotice(), "");
}

TEST_F(ArchiveScreen, TheBodyFollowsTheStore)
{
    signInLive();
    makeHome();
    open();
    // Checked before the event loop runs, so the first answer cannot have arrived yet.
    EXPECT_EQ(screen->body(), "loading");
    ASSERT_TRUE(runUntil([&] { return screen->body() != u"loading"; }));
    EXPECT_EQ(screen->body(), "empty");
    EXPECT_EQ(screen->noticeText(), "В архиве пока пусто");

    // The store is still empty here, so the failure takes over the whole body. With rows loaded, a
    // refresh leaves them in place, as the last step shows.
    h.server.failNext(QStringLiteral("/v1/chats"), 500);
    screen->retry();
    ASSERT_TRUE(runUntil([&] { return screen->body() == u"failed"; }));
    EXPECT_FALSE(screen->noticeText().isEmpty());

    archiveOnServer(3);
    screen->retry();
    ASSERT_TRUE(runUntil([&] { return screen->body() == u"rows"; }));
    // A refresh keeps the rows on screen.
    h.server.hold(QStringLiteral("/v1/chats"));
    screen->shown();
    ASSERT_TRUE(h.server.waitForHeld(1, QStringLiteral("/v1/chats")));
    // The refresh is held open at this point; falling back to "loading" would make the list vanish
    // on each return to the screen.
    EXPECT_EQ(screen->body(), "rows");
    h.server.release();
}

TEST_F(ArchiveScreen, PagingNearTheEndOnceWhileBusyAndEachChatListedOnce)
{
    archiveOnServer(35);
    signInLive();
    makeHome();
    open();
    ASSERT_TRUE(runUntil([&] { return screen->body() == u"rows"; }));
    // The first page brings 30 of the 35 chats, which leaves 5 for the second.
    ASSERT_EQ(ids().size(), 30);
    const int before = h.server.requestCount(QStringLiteral("/v1/chats"));
    screen->scrolled(0, 2000); // far from the end
    drainEventLoop();
    EXPECT_EQ(h.server.requestCount(QStringLiteral("/v1/chats")), before);
    // Keeps the next page in flight while both scroll reports arrive. They lie 150 and 100 short
    // of 2000, near enough to ask for more, and the second must find the load already running.
    h.server.hold(QStringLiteral("/v1/chats"));
    screen->scrolled(1850, 2000);
    screen->scrolled(1900, 2000);
    ASSERT_TRUE(h.server.waitForHeld(1, QStringLiteral("/v1/chats")));
    h.server.release();
    ASSERT_TRUE(runUntil([&] { return ids().size() == 35; }));
    EXPECT_EQ(h.server.requestCount(QStringLiteral("/v1/chats")), before + 1);
    // removeDuplicates() returns how many entries it removed, so 0 means the two pages did not
    // overlap.
    EXPECT_EQ(ids().removeDuplicates(), 0);
}

TEST_F(ArchiveScreen, TwoQuickReturnsSendOneRequestAndAFailureBringsTheRowBack)
{
    archiveOnServer(2);
    signInLive();
    makeHome();
    open();
    ASSERT_TRUE(runUntil([&] { return screen->body() == u"rows"; }));
    const QString preferences = QStringLiteral("/v1/chats/ar01/archive");
    // Without the hold the first return could finish before the second call, and the guard against
    // a repeated request would not be tested.
    h.server.hold(preferences);
    screen->returnChat("ar01");
    screen->returnChat("ar01");
    ASSERT_TRUE(h.server.waitForHeld(1, preferences));
    EXPECT_TRUE(screen->isReturning("ar01"));
    h.server.release();
    ASSERT_TRUE(runUntil([&] { return !ids().contains("ar01"); }));
    EXPECT_FALSE(screen->isReturning("ar01"));
    EXPECT_EQ(h.server.requestCount(preferences), 1);
    // The server's own record is checked too, since a row missing from the list does not prove the
    // chat was unarchived.
    EXPECT_FALSE(h.chatsState.chat("ar01")->archivedBy.contains(h.ann));

    h.server.failNext(QStringLiteral("/v1/chats/ar02/archive"), 500);
    screen->returnChat("ar02");
    ASSERT_TRUE(runUntil([&] { return !screen->isReturning("ar02"); }));
    // A failed return must leave the chat in the archive, where the user can try again, and the
    // toast is what tells them about it.
    EXPECT_TRUE(ids().contains("ar02"));
    // Stops the test here if there is no toast, because the next line dereferences the last one.
    ASSERT_FALSE(overlays.toasts().isEmpty());
    EXPECT_EQ(overlays.lastToast()->tone, AppToastTone::Failure);
}
