// The chat invite offer's model over the real inbox, the chat-invites client and the fake
// workspace server: what each phase shows, the actions it allows, the workspace rows, and
// nothing at all while idle or hidden.

#include "features/chats/data/chat_invite_inbox.h"
#include "features/chats/presentation/chat_invite_offer_model.h"
#include "features/workspace/data/http_chat_invites_api.h"
#include "workspace/workspace_fixture.h"

using namespace quillora;
using namespace quillora::test;

namespace {

// Runs the invite offer's model over a real inbox that talks to the fake workspace server. seed()
// stores the outcome the server gives for a new token, inbox->offer() takes that token, and the
// model turns the inbox's phase into the texts, keys and flags that look() copies. Presses and the
// choice of a workspace go the other way, from the model to the inbox. `session` decides whether
// the inbox asks for a sign-in, so a test sets it before it offers a token. The path below is the
// one the tests hold, fail and count.
const QString kAccept = QStringLiteral("/v1/chat-invites/accept");

class OfferTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        inbox = std::make_unique<ChatInviteInbox>(
            api, [this] { return session; },
            [] {
                // One name with spaces around it and one of spaces only, so the trimming and the
                // fallback label show up in the model's rows.
                return QList<ChatInviteHome>{{QStringLiteral("w1"), QStringLiteral("  работа  ")},
                                             {QStringLiteral("w2"), QStringLiteral("   ")}};
            },
            [](ChatInviteOutcome) -> QCoro::Task<> { co_return; }, env.clock);
        offer = std::make_unique<ChatInviteOfferModel>(inbox.get());
    }
    // The model holds a plain pointer to the inbox, so it goes first; the inbox is disposed before
    // it is freed.
    void TearDown() override
    {
        offer.reset();
        inbox->dispose();
        inbox.reset();
        drain();
    }
    // The outcome is kept by token, and the server gives it when that token is accepted, not when
    // it is offered.
    QString seed(const Json &outcome)
    {
        const QString token = env.state.newToken();
        env.state.chatInvites.insert(token, outcome);
        return token;
    }
    struct Look {
        QString phase, title, text, main, key, dismiss;
        int icon;
        bool muted;
    };
    Look look() const
    {
        // In the order of Look's fields. The first six are all strings, so a swapped pair would
        // still compile.
        return {offer->phase(), offer->title(), offer->text(), offer->mainLabel(),
                offer->mainKey(), offer->dismissLabel(), offer->badgeIcon(), offer->badgeMuted()};
    }

    // Declared first, because `api` and `session` below are initialised from it.
    WorkspaceServer env;
    HttpChatInvitesApi api{env.server.baseUrl(), env.client, env.clock};
    // Signed in by default. The inbox reads it through a callback, so resetting or restoring it
    // takes effect without building the inbox again.
    std::optional<QString> session = env.token;
    std::unique_ptr<ChatInviteInbox> inbox;
    std::unique_ptr<ChatInviteOfferModel> offer;
};

} // namespace

TEST(ChatInviteHomeRows, ABlankNameAndAnEmojiFirstName)
{
    // U+FEFF is not a space to QChar, so trimming by QChar's spaces alone would leave it behind
    // and the name would not count as blank.
    const ChatInviteHomeRow blank = chatInviteHomeRow("w2", " \u00A0\uFEFF");
    EXPECT_EQ(blank.label, "Рабочее пространство");
    EXPECT_EQ(blank.initial, "?");
    const ChatInviteHomeRow named = chatInviteHomeRow("w1", "  работа ");
    EXPECT_EQ(named.label, "работа");
    // The initial is taken after trimming and raised to upper case: "работа" gives "Р".
    EXPECT_EQ(named.initial, "Р");
    // A family emoji is one grapheme of several code points.
    const QString family = QString::fromUtf8("👨‍👩‍👧 Семья");
    EXPECT_EQ(chatInviteHomeRow("w3", family).initial, QString::fromUtf8("👨‍👩‍👧"));
    EXPECT_NE(named.color, blank.color);
}

TEST(ChatInviteOfferText, AFailureWithoutATextAsksToTryAgain)
{
    EXPECT_EQ(ChatInviteOfferModel::failureText(std::nullopt), "Попробуйте ещё раз.");
    // A text of spaces only counts as no text.
    EXPECT_EQ(ChatInviteOfferModel::failureText(QStringLiteral(" ")), "Попробуйте ещё раз.");
    EXPECT_EQ(ChatInviteOfferModel::failureText(QStringLiteral("Нет соединения")), "Нет соединения");
}

TEST_F(OfferTest, IdleOrHiddenShowsNothing)
{
    EXPECT_FALSE(offer->isShown());
    EXPECT_EQ(offer->phase(), "idle");
    session.reset();
    test::waitFor(inbox->offer(seed(Json{{"accepted", true}, {"chatId", "g1"}, {"homeWorkspaceId", "w1"}})));
    EXPECT_TRUE(offer->isShown());
    offer->pressMain(); // "Войти" steps aside
    EXPECT_FALSE(offer->isShown());
    EXPECT_EQ(offer->phase(), "idle");
    // Only the model has stepped aside: it reports "idle" while the inbox keeps its phase and
    // waits for the sign-in.
    EXPECT_EQ(inbox->phase(), ChatInvitePhase::needsSignIn);
}

TEST_F(OfferTest, EachPhaseShowsItsRowOfTheTable)
{
    session.reset();
    test::waitFor(inbox->offer(seed(Json{{"accepted", true}, {"chatId", "g1"}, {"homeWorkspaceId", "w1"}})));
    const Look signIn = look();
    EXPECT_EQ(signIn.title, "Приглашение в группу");
    EXPECT_EQ(signIn.text, "Войдите или зарегистрируйтесь — и сразу окажетесь в группе.");
    EXPECT_EQ(signIn.main, "Войти");
    EXPECT_EQ(signIn.key, "sign-in-for-chat-invite");
    EXPECT_EQ(signIn.dismiss, "Не сейчас");
    EXPECT_EQ(signIn.icon, ChatInviteOfferModel::kPeopleGlyph);
    offer->pressDismiss();
    // Unlike the main button, which keeps the invitation waiting, dismissing gives up its token.
    EXPECT_FALSE(inbox->hasToken());

    session = env.token;
    // Offering while signed in stops at "ready"; the seeded answer is met only once the main
    // button sends the acceptance.
    test::waitFor(inbox->offer(seed(Json{{"accepted", false}, {"next", "choose_home_workspace"}})));
    EXPECT_EQ(offer->phase(), "ready");
    EXPECT_EQ(offer->mainKey(), "join-chat-invite");
    // Without the hold the answer could arrive before the accepting phase is looked at.
    env.server.hold(kAccept);
    offer->pressMain();
    ASSERT_TRUE(env.server.waitForHeld(1, kAccept));
    const Look accepting = look();
    EXPECT_EQ(accepting.phase, "accepting");
    EXPECT_EQ(accepting.text, "Входим в группу…");
    // Both labels are empty, so this phase offers no button at all.
    EXPECT_EQ(accepting.main, "");
    EXPECT_EQ(accepting.dismiss, "");
    offer->pressDismiss(); // nothing while the acceptance runs
    EXPECT_EQ(inbox->phase(), ChatInvitePhase::accepting);
    env.server.release();
    ASSERT_TRUE(runUntil([&] { return offer->phase() == u"chooseHome"; }));
    const Look choose = look();
    EXPECT_EQ(choose.title, "Куда добавить группу?");
    EXPECT_EQ(choose.dismiss, "Отмена");
    const auto &homes = offer->homesModel().rows();
    ASSERT_EQ(homes.size(), 2u);
    EXPECT_EQ(homes[0].label, "работа");
    EXPECT_EQ(homes[0].initial, "Р");
    EXPECT_EQ(homes[1].label, "Рабочее пространство");
    EXPECT_EQ(homes[1].initial, "?");
    offer->chooseHome("w2");
    ASSERT_TRUE(runUntil([&] { return !offer->isShown(); }));
    // The last request is the second acceptance, sent by the choice and carrying the chosen
    // workspace.
    EXPECT_EQ(env.server.lastRequest(kAccept)->jsonBody()["homeWorkspaceId"], "w2");
}

TEST_F(OfferTest, InvalidAndFailedLinks)
{
    // The token was never seeded, and that shows only after the join, when the server is asked.
    test::waitFor(inbox->offer("unknown-token"));
    offer->pressMain(); // join
    ASSERT_TRUE(runUntil([&] { return offer->phase() == u"invalid"; }));
    const Look invalid = look();
    EXPECT_EQ(invalid.title, "Ссылка не работает");
    EXPECT_EQ(invalid.main, "Закрыть");
    EXPECT_EQ(invalid.key, "dismiss-chat-invite");
    EXPECT_EQ(invalid.dismiss, "");
    EXPECT_TRUE(invalid.muted);
    offer->pressDismiss(); // Escape does what "Закрыть" does
    EXPECT_FALSE(offer->isShown());

    test::waitFor(inbox->offer(seed(Json{{"accepted", true}, {"chatId", "g1"}, {"homeWorkspaceId", "w1"}})));
    // Fails one request only; the seeded outcome stays, so the retry below succeeds with the same
    // token.
    env.server.failNext(kAccept, 500);
    offer->pressMain();
    ASSERT_TRUE(runUntil([&] { return offer->phase() == u"failed"; }));
    const Look failed = look();
    EXPECT_EQ(failed.title, "Не получилось");
    EXPECT_EQ(failed.main, "Повторить");
    EXPECT_EQ(failed.key, "retry-chat-invite");
    EXPECT_EQ(failed.dismiss, "Закрыть");
    EXPECT_FALSE(failed.text.isEmpty());
    offer->pressMain();
    ASSERT_TRUE(runUntil([&] { return !offer->isShown(); }));
    EXPECT_EQ(env.server.requestCount(kAccept), 3); // the invalid link, the failure, the retry
}
