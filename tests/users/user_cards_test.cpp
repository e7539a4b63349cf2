// The people cards: the contact card's rules, and the profile card's states over a real user
// directory, the users client and the fake workspace server's users endpoint.

#include "fake_overlays.h"
#include "features/users/data/user_directory_store.h"
#include "features/users/presentation/user_profile_card.h"
#include "features/users/presentation/user_profile_card_model.h"
#include "features/users/presentation/workspace_contact_card_state.h"
#include "realtime/realtime_harness.h"
#include "users_fixture.h"

using namespace quillora;
using namespace quillora::test;

namespace {

TEST(WorkspaceContactCardState, FlagsDecideReactionFillAndLayout)
{
    // Each row sets the flags first, then the expected results. Compact wins over the selected
    // fill and drops presence and separator, while hover still fills a compact card. Busy blocks
    // the tap but not the highlight. The title is muted only for a compact card that is not
    // selected.
    const struct {
        const char *name;
        bool hasTap, busy, selected, compact, flush, hovered;
        bool tappable;
        const char *fill;
        double radius, diameter, fixedHeight, rightInset, verticalInset, gapBelow;
        bool presence, separator, titleMuted;
    } cases[] = {
        {"full, idle", true, false, false, false, false, false, true, "", 12, 44, 0, 12, 4, 4, true,
         true, false},
        {"full, hovered", true, false, false, false, false, true, true, "hover", 12, 44, 0, 12, 4, 4,
         true, true, false},
        {"full, selected (no separator)", true, false, true, false, false, true, true, "selected", 12,
         44, 0, 12, 4, 4, true, false, false},
        {"busy highlights but ignores taps", true, true, false, false, false, true, false, "hover",
         12, 44, 0, 12, 4, 4, true, true, false},
        {"no action: hover fill all the same", false, false, false, false, false, true, false,
         "hover", 12, 44, 0, 12, 4, 4, true, true, false},
        {"flush", true, false, false, false, true, false, true, "", 0, 44, 0, 12, 8, 0, true, true,
         false},
        {"compact", true, false, false, true, false, false, true, "", 12, 28, 40, 24, 0, 0, false,
         false, true},
        {"compact selected: no fill, the check box shows it", true, false, true, true, false, false,
         true, "", 12, 28, 40, 24, 0, 0, false, false, false},
        {"compact selected, hovered", true, false, true, true, false, true, true, "hover", 12, 28, 40,
         24, 0, 0, false, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        WorkspaceContactCardState card;
        // The same size goes to every row, yet compact rows expect a diameter of 28: compact
        // replaces the requested avatar size.
        card.setAvatarSize(44);
        card.setHasTap(c.hasTap);
        card.setBusy(c.busy);
        card.setSelected(c.selected);
        card.setCompact(c.compact);
        card.setFlush(c.flush);
        card.setHovered(c.hovered);
        EXPECT_EQ(card.tappable(), c.tappable);
        // Read by name, as QML would. If the property were missing or renamed, the invalid variant
        // would turn into false and the tappable rows would fail.
        EXPECT_EQ(card.property("pointingCursor").toBool(), c.tappable);
        EXPECT_EQ(card.fill(), QLatin1String(c.fill));
        EXPECT_EQ(card.radius(), c.radius);
        EXPECT_EQ(card.diameter(), c.diameter);
        EXPECT_EQ(card.fixedHeight(), c.fixedHeight);
        EXPECT_EQ(card.leftInset(), 12);
        EXPECT_EQ(card.rightInset(), c.rightInset);
        EXPECT_EQ(card.verticalInset(), c.verticalInset);
        EXPECT_EQ(card.gapBelow(), c.gapBelow);
        EXPECT_EQ(card.showsPresence(), c.presence);
        EXPECT_EQ(card.showsSeparator(), c.separator);
        // The separator starts 24 past the avatar's diameter: 44 + 24 = 68 for a full card, 28 +
        // 24 = 52 for a compact one. The position is defined even in rows that show no separator.
        EXPECT_EQ(card.separatorX(), c.diameter + 24);
        EXPECT_EQ(card.titleMuted(), c.titleMuted);
    }
    WorkspaceContactCardState card;
    EXPECT_FALSE(card.avatarOwnTarget());
    card.setHasAvatarTap(true);
    EXPECT_TRUE(card.avatarOwnTarget());
}

// Puts one person on the fake server and runs cards over a real directory store. Members are
// initialised in declaration order, so `h` and `session` must stay above `directory`, which takes
// the harness's runtime and clock when it is built.
class UserProfileCardTest : public UsersFixture {
protected:
    void SetUp() override
    {
        // `anna` refers to the server's own record, so the fields assigned below become part of
        // what it returns. The spaces around the "about" text are there for the trimming test.
        Json &anna = state.addUser(QStringLiteral("u2"), QStringLiteral("Анна Петрова"),
                                   QStringLiteral("anna@example.com"));
        anna["jobTitle"] = "Дизайнер";
        anna["about"] = "  Рисую интерфейсы  ";
        h.connectReady();
    }
    // What the caller already knew: an older name, no job title.
    static WorkspaceUser known()
    {
        WorkspaceUser user;
        user.id = QStringLiteral("u2");
        user.displayName = QStringLiteral("Анна");
        return user;
    }
    // Returns a card whose read has already been started, so faults and holds must be set on the
    // server before calling this.
    std::unique_ptr<UserProfileCardModel> open(std::optional<WorkspaceUser> user,
                                               const QString &id = QStringLiteral("u2"))
    {
        auto card = std::make_unique<UserProfileCardModel>(directory, h.clock, id, std::move(user),
                                                           false);
        card->start();
        return card;
    }
    // A failed ASSERT leaves only this helper, not the calling test, so the checks after it still
    // run.
    void settle(UserProfileCardModel &card)
    {
        ASSERT_TRUE(runUntil([&] { return !card.loading(); }));
    }

    RealtimeHarness h;
    std::optional<QString> session = token;
    int revalidations = 0;
    // The session is read through a lambda at each call, so a change to `session` is seen by the
    // directory without rebuilding it.
    UserDirectoryStore directory{users, [this] { ++revalidations; }, h.rt(),
                                 [this] { return session; }, h.clock};
};

TEST_F(UserProfileCardTest, StatesForEachKnownPersonAndEachAnswer)
{
    enum class Answer { person, gone, failure, transport };
    // What the caller knew survives a failed read, with a note that it may be stale, but not the
    // answer that the person is gone. Known "Анна" plus a 500 keeps the title "Анна" and an empty
    // job title; a successful read replaces them with "Анна Петрова" and "Дизайнер".
    const struct {
        const char *name;
        bool known;
        Answer answer;
        bool hasUser;
        const char *title;
        const char *jobTitle;
        bool gone;
        const char *unavailable;
        const char *staleNote;
    } cases[] = {
        {"known, read gives the person", true, Answer::person, true, "Анна Петрова", "Дизайнер",
         false, "", ""},
        {"known, the person is gone", true, Answer::gone, false, "", "", true,
         "Этого человека больше нет в рабочем пространстве", ""},
        {"known, the read fails", true, Answer::failure, true, "Анна", "", false, "",
         "Показываем последнее, что знаем — обновить не удалось."},
        {"unknown, read gives the person", false, Answer::person, true, "Анна Петрова", "Дизайнер",
         false, "", ""},
        {"unknown, the person is gone", false, Answer::gone, false, "", "", true,
         "Этого человека больше нет в рабочем пространстве", ""},
        {"unknown, the read fails", false, Answer::failure, false, "", "", false,
         "Не удалось открыть профиль", ""},
        {"unknown, no connection", false, Answer::transport, false, "", "", false, "Нет соединения",
         ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The server is shared by all cases, so leftover faults or counted requests would spoil
        // the next one. The directory is shared too: the first case has already read u2, yet the
        // later "unknown" cases must open without a user, so a card starts from what its caller
        // passes and not from the store.
        server.clearFaults();
        server.clearRequests();
        QString id = QStringLiteral("u2");
        // Asking for an id that was not added to the server is what produces the "gone" answer.
        if (c.answer == Answer::gone)
            id = QStringLiteral("nobody");
        // One failure is enough because the card is not expected to retry: a second request would
        // succeed and also break the count of one below.
        if (c.answer == Answer::failure)
            server.failNext(QStringLiteral("/v1/users/*"), 500);
        if (c.answer == Answer::transport) // Qt sends a dropped GET again by itself
            server.dropAll(QStringLiteral("/v1/users/*"));
        std::optional<WorkspaceUser> user;
        if (c.known) {
            user = known();
            // The known person must carry the id being asked for, which in the "gone" case is not
            // u2.
            user->id = id;
        }
        auto card = open(user, id);
        // What the caller knew shows at once, without the loading line.
        EXPECT_TRUE(card->loading());
        // Checked before the event loop has run, so this is the state the card opens with, not the
        // result of the read.
        EXPECT_EQ(card->hasUser(), c.known);
        if (!c.known)
            EXPECT_EQ(card->unavailableText(), QStringLiteral("Загружаем…"));
        settle(*card);
        const int requests = server.requestCount(QStringLiteral("/v1/users/*"), "GET");
        // Only a lower bound fits here, since the number of resends is up to Qt's network layer.
        if (c.answer == Answer::transport)
            EXPECT_GE(requests, 2);
        else
            EXPECT_EQ(requests, 1);
        EXPECT_EQ(card->hasUser(), c.hasUser);
        EXPECT_EQ(card->gone(), c.gone);
        if (c.hasUser) {
            EXPECT_EQ(card->row().title, QString::fromUtf8(c.title));
            EXPECT_EQ(card->row().jobTitle, QString::fromUtf8(c.jobTitle));
        } else {
            EXPECT_EQ(card->unavailableText(), QString::fromUtf8(c.unavailable));
        }
        EXPECT_EQ(card->staleNote(), QString::fromUtf8(c.staleNote));
        // One read per opening: starting again reads nothing.
        card->start();
        // Gives a stray second read the chance to reach the server before the requests are counted
        // again.
        drain();
        EXPECT_EQ(server.requestCount(QStringLiteral("/v1/users/*"), "GET"), requests);
    }
}

TEST_F(UserProfileCardTest, ARefreshedPersonShowsTrimmedTextsAndTheEmail)
{
    // Opened without a known person, so every text checked below comes from the server's answer.
    auto card = open(std::nullopt);
    settle(*card);
    const UserRow row = card->row();
    EXPECT_EQ(row.about, QStringLiteral("Рисую интерфейсы"));
    EXPECT_EQ(row.email, QStringLiteral("anna@example.com"));
    // First letters of both words in the name: "Анна Петрова" gives "АП".
    EXPECT_EQ(row.initials, QStringLiteral("АП"));
    EXPECT_EQ(row.presenceText, QStringLiteral("Не в сети"));
}

TEST_F(UserProfileCardTest, AReadThatEndsAfterClosingChangesNothing)
{
    // The hold has to be in place before the card opens, or the read could finish before the card
    // is closed.
    server.hold(QStringLiteral("/v1/users/*"));
    auto card = open(known());
    // Waits until the request has arrived, so that closing happens while the read is truly under
    // way.
    ASSERT_TRUE(server.waitForHeld(1));
    card->close();
    int changes = 0;
    // Connected after closing, so the counter sees only changes caused by the late answer.
    QObject::connect(card.get(), &UserProfileCardModel::changed, [&] { ++changes; });
    server.release();
    ASSERT_TRUE(runUntil([&] { return server.heldCount() == 0; }));
    // The directory takes the fresh person; the closed card stays as it was.
    ASSERT_TRUE(runUntil([&] { return directory.user(QStringLiteral("u2")).has_value(); }));
    drain();
    EXPECT_EQ(changes, 0);
    // Closing freezes the card in its state at that moment: still loading, still the caller's
    // "Анна", although the directory now has the full name.
    EXPECT_TRUE(card->loading());
    EXPECT_EQ(card->row().title, QStringLiteral("Анна"));
}

TEST_F(UserProfileCardTest, ShowOpensTheCardAndMessagesOnlyAfterItClosed)
{
    FakeOverlays overlays;
    // Keeps the modal open until `answerModal` is called, which gives the test time to look at the
    // card while `show` is still waiting.
    overlays.holdAnswers(true);
    QStringList events;
    Pending<> shown(UserProfileCard::show(overlays, directory, h.clock, QStringLiteral("u2"),
                                          known(), [&] { events << QStringLiteral("message"); }));
    drain();
    ASSERT_EQ(overlays.modals().size(), 1);
    const ModalRequest &request = overlays.modals().at(0);
    EXPECT_EQ(request.source, UserProfileCard::source());
    // The model travels to the overlay as a plain QObject in the property map. The cast gives null
    // if the property is missing or holds another type, which the next check catches.
    auto *model = qobject_cast<UserProfileCardModel *>(
        request.properties.value(QStringLiteral("model")).value<QObject *>());
    ASSERT_NE(model, nullptr);
    // True because a message action was passed to `show`; the last of the closings below passes
    // none and expects false.
    EXPECT_TRUE(model->canMessage());
    settle(*model);
    EXPECT_EQ(model->row().title, QStringLiteral("Анна Петрова"));
    EXPECT_TRUE(events.isEmpty());

    // This result is the one answer that leads to the action. The event list was still empty just
    // before it, so the message runs after the card has closed and not while it is open.
    overlays.answerModal(QVariant(UserProfileCard::messageResult()));
    ASSERT_TRUE(shown.waitDone());
    EXPECT_EQ(events, QStringList{QStringLiteral("message")});

    // "Закрыть", Escape or the barrier: no action; without an action, no "Написать" either.
    const struct {
        // No answer at all and an empty variant both count as closing without a choice.
        std::optional<QVariant> answer;
        bool withAction;
    } closings[] = {{std::nullopt, true}, {QVariant(), true}, {std::nullopt, false}};
    for (const auto &closing : closings) {
        events.clear();
        // A new overlay host for each round keeps the expected number of modals at one.
        FakeOverlays other;
        other.holdAnswers(true);
        // Left empty when there is no action, which is how `show` learns that the card must not
        // offer a message.
        std::function<void()> onMessage;
        if (closing.withAction)
            onMessage = [&] { events << QStringLiteral("message"); };
        Pending<> card(UserProfileCard::show(other, directory, h.clock, QStringLiteral("u2"),
                                             std::nullopt, onMessage));
        drain();
        ASSERT_EQ(other.modals().size(), 1);
        // A QPointer turns null by itself when the model is deleted, so it does not dangle once
        // the card is gone.
        QPointer<UserProfileCardModel> shownModel = qobject_cast<UserProfileCardModel *>(
            other.modals().at(0).properties.value(QStringLiteral("model")).value<QObject *>());
        ASSERT_TRUE(shownModel);
        EXPECT_EQ(shownModel->canMessage(), closing.withAction);
        other.answerModal(closing.answer);
        ASSERT_TRUE(card.waitDone());
        EXPECT_TRUE(events.isEmpty());
        // The closed card's read still ends (and changes nothing).
        ASSERT_TRUE(runUntil([&] { return http.inFlightCount() == 0; }));
        drain();
    }
}

} // namespace
