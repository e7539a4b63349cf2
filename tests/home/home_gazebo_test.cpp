// The gazebo hand-offs: the switch confirmation and the intent generation noted before it, the
// call operation each place uses, the optimistic participants and presence, the call page of
// narrow windows, the wide calls section's values, and the notice of a call that ended.

#include "home_fixture.h"

#include "features/gazebos/data/gazebo_store.h"

namespace quillora::test {
namespace {

// The id is read as Latin-1 and the title as UTF-8, because the titles in these tests are Cyrillic
// literals. The remaining fields keep their defaults.
Gazebo gazebo(const char *id, const char *title)
{
    Gazebo g;
    g.id = QString::fromLatin1(id);
    g.title = QString::fromUtf8(title);
    return g;
}

// These tests use the scripted call from the fixture, so a test sets the phase and the current
// gazebo directly and then reads which operation the home asked for. The gazebos a and b are plain
// values handed to the home; they are not seeded on the server.
struct HomeGazebos : HomeFixture {
    const Gazebo a = gazebo("gz-a", "Переговорная");
    const Gazebo b = gazebo("gz-b", "Кухня");

    // makeHome creates the view model, so the window width can be set only after it. The default
    // of 1280 is a wide window, where no call page is pushed for a join.
    void open(double windowWidth = 1280)
    {
        signInLive();
        makeHome();
        home->setWindowWidth(windowWidth);
    }
    // Flattens the recorded calls, in order, to texts such as "select:gz-b", so that a table can
    // name the operation and its target in one string. The list covers the whole test, not just
    // the latest step.
    QStringList operations() const
    {
        QStringList names;
        for (const auto &made : call.calls())
            names << made.operation + QLatin1Char(':') + made.gazebo.id;
        return names;
    }
};

// With no call running, both lists only select while the chat card switches at once. During a call
// an accepted question leads to switchTo from each place. A failed call still has A as its gazebo
// but counts as not running, so nothing is asked.
TEST_F(HomeGazebos, EachPlaceHandsTheGazeboOverItsOwnWay)
{
    open(1280);
    using Place = std::function<void(HomeViewModel &, const Gazebo &)>;
    // joinGazebo returns a task while the other two places return nothing. Spawning it gives all
    // three one signature, and the drain after the place is called lets it finish.
    const Place compactList = [](HomeViewModel &m, const Gazebo &g) { spawn(m.joinGazebo(g)); };
    const Place wideList = [](HomeViewModel &m, const Gazebo &g) { m.switchDesktopGazebo(g); };
    const Place chatCard = [](HomeViewModel &m, const Gazebo &g) { m.joinGazeboFromChat(g); };
    struct Case {
        const char *name;
        Place place;
        GazeboCallPhase phase;
        bool inCallWithA;        // the running (or failed) call's gazebo is A
        const char *target;      // "a" or "b"
        // Serves twice: as the scripted answer, and as the expectation that exactly one question
        // is asked. A declined question therefore still counts as one.
        std::optional<bool> confirm; // the answer asked for; none: nothing is asked
        const char *operation;   // "" for none
    };
    const Case cases[] = {
        {"idle, list", compactList, GazeboCallPhase::idle, false, "b", std::nullopt, "select:gz-b"},
        {"idle, wide list", wideList, GazeboCallPhase::idle, false, "b", std::nullopt,
         "select:gz-b"},
        {"idle, chat card", chatCard, GazeboCallPhase::idle, false, "b", std::nullopt,
         "switchTo:gz-b"},
        {"failed, list", compactList, GazeboCallPhase::failed, true, "b", std::nullopt,
         "select:gz-b"},
        {"failed, chat card", chatCard, GazeboCallPhase::failed, true, "b", std::nullopt,
         "switchTo:gz-b"},
        {"in a call, declined", compactList, GazeboCallPhase::connected, true, "b", false, ""},
        {"in a call, accepted", compactList, GazeboCallPhase::connected, true, "b", true,
         "switchTo:gz-b"},
        {"in a call, wide accepted", wideList, GazeboCallPhase::connected, true, "b", true,
         "switchTo:gz-b"},
        {"in a call, card accepted", chatCard, GazeboCallPhase::reconnecting, true, "b", true,
         "switchTo:gz-b"},
        {"the running call, wide list", wideList, GazeboCallPhase::connected, true, "a",
         std::nullopt, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The home keeps using this same object, so assigning a fresh value clears the earlier
        // questions and toasts without making a new home.
        overlays = FakeOverlays();
        // The log of calls is not cleared between cases, so its length is noted here and the
        // earlier entries are cut off below. The first case leaves one entry, so the second starts
        // at 1 and sees only its own.
        const int callsBefore = int(call.calls().size());
        call.setCall(c.phase, c.inCallWithA ? std::optional(a) : std::nullopt);
        // Keeps a gazebo selected in an earlier case from being pending in this one.
        call.setPending(std::nullopt);
        if (c.confirm)
            overlays.scriptConfirm(*c.confirm);
        // Wrapped in QByteArray so that the characters are compared; two const char pointers would
        // be compared by address.
        c.place(*home, QByteArray(c.target) == "a" ? a : b);
        drainEventLoop();
        EXPECT_EQ(overlays.confirms().size(), c.confirm ? 1 : 0);
        const QStringList made = operations().mid(callsBefore);
        // Joining the entries makes a second, unwanted operation fail the comparison too, and an
        // empty text stands for no operation at all.
        EXPECT_EQ(made.join(u','), QString::fromLatin1(c.operation));
        EXPECT_TRUE(overlays.toasts().isEmpty());
        EXPECT_TRUE(pages.pushed().isEmpty()); // a wide window pushes no call page
    }
}

// The message names the running call's gazebo first and the target second, so swapping the two
// would fail here.
TEST_F(HomeGazebos, TheSwitchConfirmationNamesBothGazebos)
{
    open();
    call.setCall(GazeboCallPhase::connected, a);
    // The answer has to be scripted before the join, because waitFor runs the task right through
    // the question.
    overlays.scriptConfirm(false);
    test::waitFor(home->joinGazebo(b));
    ASSERT_EQ(overlays.confirms().size(), 1);
    const ConfirmRequest &asked = overlays.confirms().constFirst();
    EXPECT_EQ(asked.title, QStringLiteral("Сменить звонок?"));
    EXPECT_EQ(asked.message,
              QStringLiteral("Вы сейчас в «Переговорная». Завершить его и подключиться к «Кухня»?"));
    EXPECT_EQ(asked.confirmLabel, QStringLiteral("Выйти и подключиться"));
    EXPECT_EQ(asked.cancelLabel, QStringLiteral("Отмена"));
    EXPECT_TRUE(call.calls().isEmpty()); // declined: the call goes on
}

// The home has to compare the intent from before the question with the one after it. Here the
// person accepts, yet nothing is handed over, because the intent moved while the question was
// open.
TEST_F(HomeGazebos, AnIntentOvertakenWhileAskingIsDropped)
{
    open();
    call.setCall(GazeboCallPhase::connected, a);
    overlays.holdAnswers(true);
    // The task is kept instead of awaited: with answers held it stops at the open question, which
    // leaves room to move the intent before answering. It has already run that far when the call
    // returns, as the next check shows.
    QCoro::Task<> joining = home->joinGazebo(b);
    ASSERT_EQ(overlays.openCount(), 1);
    call.raiseIntent(); // another join started meanwhile
    overlays.answerConfirm(true);
    test::waitFor(std::move(joining));
    EXPECT_TRUE(call.calls().isEmpty());
    ASSERT_EQ(overlays.toasts().size(), 1);
    EXPECT_EQ(overlays.toasts().constFirst().message,
              QStringLiteral("Текущий звонок изменился. Нажмите «Кухня» ещё раз."));
    EXPECT_EQ(overlays.toasts().constFirst().tone, AppToastTone::Failure);
}

// The store's presence for the target becomes the first participant rows of the new call. Names
// are trimmed, and a blank one is replaced by "Участник" rather than dropping its row, so two
// marks give two rows.
TEST_F(HomeGazebos, ASwitchCarriesTheTargetsPresenceAsParticipants)
{
    open();
    GazeboStore &gazebos = h.app->gazebos();
    gazebos.markLocalParticipantJoined(b.id, QStringLiteral("u2"), QStringLiteral("  Борис "));
    gazebos.markLocalParticipantJoined(b.id, QStringLiteral("u3"), QStringLiteral("   "));
    const QList<GazeboCallParticipant> rows = home->participantsFor(b);
    ASSERT_EQ(rows.size(), 2);
    QStringList names;
    for (const GazeboCallParticipant &row : rows) {
        names << row.displayName;
        // Presence only says who is in the gazebo, so no row may claim a media connection, speech
        // or being the local person.
        EXPECT_FALSE(row.connected);
        EXPECT_FALSE(row.speaking);
        EXPECT_FALSE(row.isLocal);
    }
    // Sorted because the order of the rows is not part of what is checked.
    names.sort();
    EXPECT_EQ(names, (QStringList{QStringLiteral("Борис"), QStringLiteral("Участник")}));

    call.setCall(GazeboCallPhase::connected, a);
    overlays.scriptConfirm(true);
    test::waitFor(home->joinGazebo(b));
    ASSERT_EQ(call.calls().size(), 1);
    // The switch must carry the same rows that participantsFor gave before it.
    EXPECT_EQ(call.calls().constFirst().participants, rows);
}

// Ann is marked in A first so that the move can be seen: after the accepted switch she must be
// gone from A and appear exactly once in B, under her own name.
TEST_F(HomeGazebos, AJoinFromAChatMovesTheSidebarPresenceAtOnce)
{
    open();
    GazeboStore &gazebos = h.app->gazebos();
    call.setCall(GazeboCallPhase::connected, a);
    gazebos.markLocalParticipantJoined(a.id, h.ann, QStringLiteral("Анна"));
    overlays.scriptConfirm(true);
    home->joinGazeboFromChat(b);
    drainEventLoop();
    const auto inA = gazebos.activityFor(a.id);
    const auto inB = gazebos.activityFor(b.id);
    EXPECT_TRUE(std::none_of(inA.cbegin(), inA.cend(),
                             [&](const GazeboActivityHint &hint) { return hint.userId == h.ann; }));
    ASSERT_EQ(inB.size(), 1);
    EXPECT_EQ(inB.constFirst().userId, h.ann);
    EXPECT_EQ(inB.constFirst().displayName, QStringLiteral("Анна"));
}

// The limit is exclusive: 599.9 is narrow and pushes the page, 600 is already wide. Joining the
// gazebo of the running call asks nothing, so only the width decides.
TEST_F(HomeGazebos, TheCallPageOpensOnlyInNarrowWindows)
{
    struct Case {
        const char *name;
        double width;
        bool pushed;
    };
    const Case cases[] = {{"599.9", 599.9, true}, {"600", 600, false}, {"1280", 1280, false}};
    open();
    call.setCall(GazeboCallPhase::connected, a);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        home->setWindowWidth(c.width);
        // The pushed pages are a history that popping does not shorten, hence the difference;
        // depth, used below, counts the pages open now.
        const qsizetype before = pages.pushed().size();
        test::waitFor(home->joinGazebo(a)); // the gazebo of the running call
        drainEventLoop();
        EXPECT_EQ(pages.pushed().size() - before, c.pushed ? 1 : 0);
        EXPECT_EQ(home->callPageOpen(), c.pushed);
        if (c.pushed) {
            EXPECT_EQ(pages.openKeys(), QStringList{QStringLiteral("gazebo-call-page")});
            // Asked again while it is open: not pushed twice.
            test::waitFor(home->joinGazebo(a));
            drainEventLoop();
            EXPECT_EQ(pages.depth(), 1);
            pages.pop();
            drainEventLoop();
            EXPECT_FALSE(home->callPageOpen());
        }
    }
    // From a chat card the running call's page opens whatever the width.
    QCoro::Task<> page = home->openActiveCall();
    // No event loop runs between the call and this check, so the page has to be marked open before
    // the task first suspends. The width is still 1280 from the last case.
    EXPECT_TRUE(home->callPageOpen());
    pages.popToFirst();
    test::waitFor(std::move(page));
    EXPECT_FALSE(home->callPageOpen());
}

// A failed push must reach the caller as an exception and also clear the open mark. Were the mark
// left set, later requests would be taken as repeats for an open page and push nothing.
TEST_F(HomeGazebos, ACallPageThatCannotBeShownIsNotLeftOpen)
{
    open();
    call.setCall(GazeboCallPhase::connected, a);
    pages.failNextPush();
    EXPECT_THROW(test::waitFor(home->openActiveCall()), PageStackException);
    EXPECT_FALSE(home->callPageOpen());
    // Without a gazebo nothing is pushed.
    call.setCall(GazeboCallPhase::idle, std::nullopt);
    test::waitFor(home->openActiveCall());
    // The single entry is the failed attempt, which the fake stack records as well; the request
    // without a gazebo added none.
    EXPECT_EQ(pages.pushed().size(), 1);
}

// A pending gazebo wins over the current one: with A running and B pending, B is selected. Either
// alone is enough for the section to show a call.
TEST_F(HomeGazebos, TheWideCallsSectionShowsThePendingElseTheCurrentGazebo)
{
    open();
    struct Case {
        const char *name;
        std::optional<Gazebo> current;
        std::optional<Gazebo> pending;
        const char *selected;
        bool showsCall;
    };
    const Case cases[] = {
        {"nothing", std::nullopt, std::nullopt, "", false},
        {"current", a, std::nullopt, "gz-a", true},
        {"pending", std::nullopt, b, "gz-b", true},
        {"both", a, b, "gz-b", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        call.setCall(c.current ? GazeboCallPhase::connected : GazeboCallPhase::idle, c.current);
        call.setPending(c.pending);
        // A null QString equals an empty one, so the "" in the table stands for no selection.
        EXPECT_EQ(home->desktopGazeboId().value_or(QString()), QString::fromLatin1(c.selected));
        EXPECT_EQ(home->desktopShowsCall(), c.showsCall);
    }
    // Without a call controller the section is empty.
    makeHome(services(false));
    EXPECT_FALSE(home->desktopGazeboId());
    EXPECT_FALSE(home->desktopShowsCall());
    // With no controller the join has to return by itself, without asking about a switch.
    test::waitFor(home->joinGazebo(a));
    EXPECT_TRUE(overlays.confirms().isEmpty());
}

// The notice is tied to one ending: repeating the message while idle adds no toast, but a new call
// in between makes the same text count again.
TEST_F(HomeGazebos, ACallThatEndedOnItsOwnIsToldOncePerMessage)
{
    open();
    const QString deleted = QStringLiteral("Беседка удалена");
    const auto endCall = [&](const QString &message) {
        call.setCall(GazeboCallPhase::idle, std::nullopt, message);
        // The notice is not shown within setCall itself but from the event loop, so each ending is
        // drained before the toasts are read.
        drainEventLoop();
    };
    call.setCall(GazeboCallPhase::connected, a);
    endCall(deleted);
    call.notifyAgain(); // the same message again
    drainEventLoop();
    ASSERT_EQ(overlays.toasts().size(), 1);
    EXPECT_EQ(overlays.toasts().constFirst().message, deleted);
    EXPECT_EQ(overlays.toasts().constFirst().tone, AppToastTone::Failure);

    // A new call that ends with the same message is told again.
    call.setCall(GazeboCallPhase::joining, a);
    endCall(deleted);
    EXPECT_EQ(overlays.toasts().size(), 2);

    struct Case {
        const char *message;
        const char *shown;
    };
    // The text about revoked access is shown as it stands, like the deletion text above, while the
    // other two endings are replaced by one general sentence.
    const Case cases[] = {
        {"Доступ к беседке отозван", "Доступ к беседке отозван"},
        {"Звонок завершён", "Соединение с беседкой завершено"},
        {"Не удалось восстановить соединение с беседкой", "Соединение с беседкой завершено"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message);
        // Connecting again before each ending makes it a new call's ending.
        call.setCall(GazeboCallPhase::connected, a);
        endCall(QString::fromUtf8(c.message));
        EXPECT_EQ(overlays.toasts().constLast().message, QString::fromUtf8(c.shown));
    }

    // A message that changed before the notice was due is not told.
    const qsizetype told = overlays.toasts().size();
    call.setCall(GazeboCallPhase::connected, a);
    call.setCall(GazeboCallPhase::idle, std::nullopt, deleted);
    // No drain runs between the ending and this new join, so by the time the notice is due the
    // message has been replaced and the toast count must stay the same.
    call.setCall(GazeboCallPhase::joining, b);
    drainEventLoop();
    EXPECT_EQ(overlays.toasts().size(), told);
    // Leaving leaves no message: nothing is told.
    call.setCall(GazeboCallPhase::idle, std::nullopt);
    drainEventLoop();
    EXPECT_EQ(overlays.toasts().size(), told);
}

} // namespace
} // namespace quillora::test
