// The places `--open` reaches: the registry's names and forms, and each of the home's targets
// run on a home over the loopback server, down to the state that the screenshot waits for.

#include "home_fixture.h"

#include "app/open/open_target.h"
#include "app/open/open_target_runner.h"
#include "features/messages/data/message_search_store.h"
#include "features/workspace/data/invite_inbox.h"
#include "features/users/presentation/user_profile_card.h"
#include "features/users/presentation/user_profile_card_model.h"

#include <QTimer>

namespace quillora::test {
namespace {

TEST(OpenTargets, ResolvesNamesAndForms)
{
    struct Case {
        const char *text;
        const char *target;   // empty: refused
        const char *argument;
        const char *error;    // a part of the refusal
    };
    const Case cases[] = {
        {"chat:Команда", "chat", "Команда", ""},
        {"chat:Релиз: 1.0", "chat", "Релиз: 1.0", ""}, // titles may hold colons
        {"info:Борис", "info", "Борис", ""},
        {"gifs:Команда", "gifs", "Команда", ""},
        {"archive", "archive", "", ""},
        {"new-chat", "new-chat", "", ""},
        {"user-card", "user-card", "", ""},
        {"user-card:Вера Кузнецова", "user-card", "Вера Кузнецова", ""},
        {"search:Вер", "search", "Вер", ""},
        {"members", "members", "", ""},
        {"invites", "invites", "", ""},
        {"invite-offer", "invite-offer", "", ""},
        {"workspaces", "workspaces", "", ""},
        {"workspace-create", "workspace-create", "", ""},
        {"workspace-delete", "workspace-delete", "", ""},
        {"onboarding", "onboarding", "", ""},
        {"onboarding:x", "", "", "takes no value"},
        {"chat", "", "", "needs a value: chat:<title>"},
        {"archive:x", "", "", "takes no value"},
        {"gifs", "", "", "needs a value: gifs:<title>"},
        {"chats:Команда", "", "", "unknown target \"chats:Команда\"; known: archive"},
        {"", "", "", "unknown target"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        QString error;
        const auto resolved = OpenTargets::resolve(QString::fromUtf8(c.text), &error);
        if (*c.target) {
            ASSERT_TRUE(resolved) << error.toStdString();
            EXPECT_EQ(resolved->target->name, QString::fromUtf8(c.target));
            EXPECT_EQ(resolved->argument, QString::fromUtf8(c.argument));
        } else {
            EXPECT_FALSE(resolved);
            EXPECT_TRUE(error.contains(QString::fromUtf8(c.error))) << error.toStdString();
        }
    }
}

TEST(OpenTargets, RefusesATakenNameAndForm)
{
    const auto noop = [](OpenTargetContext &) { return OpenResult::showing({}); };
    EXPECT_FALSE(OpenTargets::add({QStringLiteral("chat"), QStringLiteral("x"), {}, noop}));
    EXPECT_FALSE(OpenTargets::add({QStringLiteral("a:b"), {}, {}, noop}));
    // The other form of a known name is free ("settings" and "settings:<section>"). The
    // registry lives as long as the process, so a run repeated in it takes a name of its own.
    static int run = 0;
    const QString probe = QStringLiteral("zz-probe-%1").arg(++run, 4, 10, QLatin1Char('0'));
    EXPECT_TRUE(OpenTargets::add({probe, {}, {}, noop}));
    EXPECT_TRUE(OpenTargets::add({probe, QStringLiteral("kind"), {}, noop}));
    EXPECT_TRUE(OpenTargets::usageList().endsWith(probe + QStringLiteral(", ") + probe
                                                  + QStringLiteral(":<kind>")))
        << OpenTargets::usageList().toStdString();
}

struct OpenTargetsOnHome : HomeFixture {
    bool withOverlays = true;
    // Runs `text` on a home made after the runner (as the page makes it after sign-in), and
    // returns the failure text, or none once the target is shown.
    std::optional<QString> open(const QString &text)
    {
        QString error;
        const auto target = OpenTargets::resolve(text, &error);
        EXPECT_TRUE(target) << error.toStdString();
        if (!target)
            return error;
        OpenTargetRunner runner(*target, chats(), h.app->directory(), h.clock,
                                withOverlays ? &overlays : nullptr, &pages, h.app.get());
        std::optional<QString> failure;
        bool shown = false;
        QObject::connect(&runner, &OpenTargetRunner::failed,
                         [&](const QString &why) { failure = why; });
        QObject::connect(&runner, &OpenTargetRunner::shown, [&] { shown = true; });
        runner.follow(&makeHome());
        // The runner also polls (a timeline's first page tells nobody): its timer moves with
        // the fake clock, well inside the runner's limit. The clock keeps moving for as long as
        // the real work (the server, the cache) may take on a loaded machine: a runner whose
        // polls stopped would never look again.
        const int pollsInsideTheLimit = int(OpenTargetRunner::kLimit / OpenTargetRunner::kPoll) - 20;
        int polls = 0;
        EXPECT_TRUE(runUntil(
            [&] {
                if (polls++ < pollsInsideTheLimit)
                    h.clock.advance(OpenTargetRunner::kPoll);
                return shown || failure.has_value();
            },
            30'000));
        return failure;
    }
};

TEST_F(OpenTargetsOnHome, ChatOpensTheConversation)
{
    signInLive();
    EXPECT_EQ(open(QStringLiteral("chat:Команда")), std::nullopt);
    EXPECT_EQ(home->selectedChatId(), g1());
    EXPECT_EQ(home->pane(), HomePane::conversation);
}

TEST_F(OpenTargetsOnHome, GifsNeedTheRootsGifSearch)
{
    // A home without GIF search (no root gave it one) has no picker to open: said, not hung.
    signInLive();
    const std::optional<QString> failure = open(QStringLiteral("gifs:Команда"));
    ASSERT_TRUE(failure);
    EXPECT_TRUE(failure->contains(QStringLiteral("GIF search"))) << failure->toStdString();
}

TEST_F(OpenTargetsOnHome, InfoOpensThePaneOfTheChatsKind)
{
    signInLive();
    EXPECT_EQ(open(QStringLiteral("info:Команда")), std::nullopt);
    EXPECT_EQ(home->selectedChatId(), g1());
    EXPECT_EQ(home->pane(), HomePane::groupInfo);

    home.reset();
    EXPECT_EQ(open(QStringLiteral("info:Борис")), std::nullopt);
    EXPECT_EQ(home->selectedChatId(), d1());
    EXPECT_EQ(home->pane(), HomePane::directInfo);
}

TEST_F(OpenTargetsOnHome, DirectInfoAndTheProfilePage)
{
    signInLive();
    const std::optional<QString> group = open(QStringLiteral("direct-info:Команда"));
    ASSERT_TRUE(group);
    EXPECT_TRUE(group->contains(QStringLiteral("not a direct chat"))) << group->toStdString();

    home.reset();
    EXPECT_EQ(open(QStringLiteral("direct-info:Борис")), std::nullopt);
    EXPECT_EQ(home->selectedChatId(), d1());
    EXPECT_EQ(home->pane(), HomePane::directInfo);

    // The profile is a page of its own over the home.
    home.reset();
    EXPECT_EQ(open(QStringLiteral("profile")), std::nullopt);
    EXPECT_EQ(pages.openKeys(), QStringList{QStringLiteral("profile-page")});
}

TEST_F(OpenTargetsOnHome, AThreadOpensOnceTheThreadsAreRead)
{
    h.messagesState.addText(g1(), QStringLiteral("u2"), QStringLiteral("Корень"),
                            QStringLiteral("m-root"));
    h.chatsState.addThread(g1(), QStringLiteral("t1"), QStringLiteral("m-root"), h.ann,
                           QStringLiteral("План на квартал"));
    h.messagesState.addChat(QStringLiteral("t1"), {h.ann, QStringLiteral("u2")});
    // The person's threads come after the list is live: the target waits for them.
    h.server.hold(QStringLiteral("/v1/threads/mine"));
    signInLive();
    bool released = false;
    QTimer releaser;
    QObject::connect(&releaser, &QTimer::timeout, [&] {
        if (!released && h.server.heldCount(QStringLiteral("/v1/threads/mine")) > 0) {
            h.server.release(QStringLiteral("/v1/threads/mine"));
            released = true;
        }
    });
    releaser.start(20);
    EXPECT_EQ(open(QStringLiteral("thread:План на квартал")), std::nullopt);
    EXPECT_TRUE(released);
    releaser.stop();
    EXPECT_EQ(home->selectedChatId(), QStringLiteral("t1"));
    EXPECT_EQ(home->pane(), HomePane::conversation);
    EXPECT_EQ(home->section(), RailItem::threads);
    // Held open, so the pane finds the thread's row (it is no row of the chat list).
    ASSERT_TRUE(home->selectedRow());
    EXPECT_EQ(home->selectedRow()->kind, ChatKind::thread);

    // Once they are read, a title among none of them fails naming those there are.
    home.reset();
    const std::optional<QString> failure = open(QStringLiteral("thread:Нет такой"));
    ASSERT_TRUE(failure);
    EXPECT_TRUE(failure->contains(QStringLiteral("\"План на квартал\""))) << failure->toStdString();
}

TEST_F(OpenTargetsOnHome, ArchiveWaitsForItsRows)
{
    h.chatsState.chat(c1())->archivedBy.insert(h.ann);
    signInLive();
    EXPECT_EQ(open(QStringLiteral("archive")), std::nullopt);
    EXPECT_EQ(home->pane(), HomePane::archive);
    // A chat-list event of the live sign-in may start another refresh once the first has been
    // shown; the archive must still settle on its rows.
    EXPECT_TRUE(runUntil([&] { return home->archive().phase() == ArchivePhase::ready; }));
}

TEST_F(OpenTargetsOnHome, SectionsAreSelectedAsTheRailDoes)
{
    signInLive();
    const std::pair<const char *, RailItem> sections[] = {
        {"settings", RailItem::settings},
        {"threads", RailItem::threads},
        {"calls", RailItem::calls},
    };
    for (const auto &[name, section] : sections) {
        SCOPED_TRACE(name);
        home.reset();
        EXPECT_EQ(open(QString::fromLatin1(name)), std::nullopt);
        EXPECT_EQ(home->section(), section);
    }
}

TEST_F(OpenTargetsOnHome, SearchTypesTheTextAndWaitsForTheAnswers)
{
    signInLive();
    EXPECT_EQ(open(QStringLiteral("search:Вер")), std::nullopt);
    EXPECT_EQ(home->section(), RailItem::chats);
    EXPECT_EQ(h.app->directory().query(), QStringLiteral("Вер"));
}

TEST_F(OpenTargetsOnHome, NewChat)
{
    signInLive();
    EXPECT_EQ(open(QStringLiteral("new-chat")), std::nullopt);
    EXPECT_EQ(home->pane(), HomePane::newChat);
}

TEST_F(OpenTargetsOnHome, UserCardOpensTheProfileCardOfAColleague)
{
    signInLive();
    overlays.holdAnswers(true);
    const char *const forms[] = {"user-card", "user-card:Борис"};
    for (const char *form : forms) {
        SCOPED_TRACE(form);
        home.reset();
        EXPECT_EQ(open(QString::fromUtf8(form)), std::nullopt);
        ASSERT_FALSE(overlays.modals().isEmpty());
        const ModalRequest &card = overlays.modals().last();
        EXPECT_EQ(card.source, UserProfileCard::source());
        auto *model = qobject_cast<UserProfileCardModel *>(
            card.properties.value(QStringLiteral("model")).value<QObject *>());
        ASSERT_NE(model, nullptr);
        EXPECT_EQ(model->userId(), QStringLiteral("u2"));
        EXPECT_FALSE(model->loading());
        EXPECT_TRUE(model->hasUser());
        overlays.answerModal(std::nullopt);
        drainEventLoop();
    }

    // Without an overlay layer there is nothing to open the card on.
    withOverlays = false;
    home.reset();
    const auto failure = open(QStringLiteral("user-card"));
    ASSERT_TRUE(failure);
    EXPECT_TRUE(failure->contains(QStringLiteral("no overlay layer")));
}

TEST_F(OpenTargetsOnHome, WorkspaceScreensArePushedOverTheHome)
{
    signInLive();
    EXPECT_EQ(open(QStringLiteral("workspaces")), std::nullopt);
    ASSERT_EQ(pages.depth(), 1);
    const PageRequest &switcher = pages.pushed().last();
    EXPECT_TRUE(switcher.source.toString().endsWith(u"/WorkspaceSwitcherScreen.qml"));
    EXPECT_EQ(switcher.key, QStringLiteral("workspace-switcher"));
    EXPECT_TRUE(switcher.properties.isEmpty());
    pages.pop();

    // The delete dialog is drawn by the window's overlay layer: none here, said at once.
    home.reset();
    const auto failure = open(QStringLiteral("workspace-delete"));
    ASSERT_TRUE(failure);
    EXPECT_TRUE(failure->contains(QStringLiteral("no overlay layer"))) << failure->toStdString();
    EXPECT_EQ(pages.depth(), 0);

    // The offer of the demo's link shows once the inbox has read it (here: a link it does not
    // know).
    home.reset();
    EXPECT_EQ(open(QStringLiteral("invite-offer")), std::nullopt);
    EXPECT_TRUE(h.app->inviteInbox().isShown());
    EXPECT_NE(h.app->inviteInbox().phase(), InviteInboxPhase::idle);
    h.app->inviteInbox().dismiss();
}

TEST_F(OpenTargetsOnHome, AnUnknownTitleFailsNamingTheTitlesThereAre)
{
    signInLive();
    const auto failure = open(QStringLiteral("chat:Команды"));
    ASSERT_TRUE(failure);
    EXPECT_TRUE(failure->contains(QStringLiteral("no chat titled \"Команды\"")))
        << failure->toStdString();
    EXPECT_TRUE(failure->contains(QStringLiteral("\"Команда\""))) << failure->toStdString();
    EXPECT_EQ(home->selectedChatId(), std::nullopt);
}

TEST_F(OpenTargetsOnHome, WithoutAHomeItFailsAtTheLimit)
{
    signInLive();
    QString error;
    const auto target = OpenTargets::resolve(QStringLiteral("chat:Команда"), &error);
    ASSERT_TRUE(target);
    OpenTargetRunner runner(*target, chats(), h.app->directory(), h.clock);
    std::optional<QString> failure;
    QObject::connect(&runner, &OpenTargetRunner::failed, [&](const QString &why) { failure = why; });
    h.clock.advance(OpenTargetRunner::kLimit);
    ASSERT_TRUE(failure);
    EXPECT_TRUE(failure->contains(QStringLiteral("did not appear")));
    EXPECT_FALSE(runner.hasRun());
}

} // namespace
} // namespace quillora::test
