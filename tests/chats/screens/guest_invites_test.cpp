// The guest invites panel over the loopback server: the e-mail rule, the note's limit, the
// closed view with the invite created last, revoke only after "Отозвать", the 7-day expiry in
// the request, and a failed refresh as a toast.

#include "group_screens_fixture.h"

#include "features/chats/presentation/guest_invites_view_model.h"
#include "ui/kit/text_input_rules.h"

namespace quillora::test {
namespace {

// Checks GuestInvitesViewModel over a WorkspaceInvitesStore for group g1, and the plain functions
// behind the invite form. openPanel() builds both with the given rights and shows the panel, which
// starts the read if reading is allowed. A dialog's answer is scripted in the overlays before the
// command that asks runs; the server's request counts, the stored invites, the toasts and the
// clipboard then tell what the command did.
class GuestInvitesTest : public GroupScreenFixture {
protected:
    std::unique_ptr<WorkspaceInvitesStore> invites;
    std::unique_ptr<GuestInvitesViewModel> panel;

    void openPanel(bool canRead, bool canInvite)
    {
        invites = std::make_unique<WorkspaceInvitesStore>(
            api.invitesOf(QStringLiteral("g1")), []() -> QCoro::Task<> { co_return; }, *realtime,
            tokens(), clock);
        panel = std::make_unique<GuestInvitesViewModel>(*invites, canRead, canInvite, overlays,
                                                        clipboard, clock);
        panel->show();
        // Without the right to read no list is requested, so waiting for the ready phase would
        // never succeed.
        if (canRead)
            ASSERT_TRUE(runUntil([&] { return invites->phase() == WorkspaceInvitesPhase::ready; }));
        drain();
    }
    // The panel goes before the store it was built on. The last drain lets queued work finish
    // while the base fixture's members still exist.
    ~GuestInvitesTest() override
    {
        panel.reset();
        if (invites)
            invites->dispose();
        invites.reset();
        drain();
    }
};

TEST(GuestInviteRules, TheEmailRule)
{
    // Outer spaces are ignored, something must stand before the "@", and the domain needs a dot
    // that is neither its first nor its last character. A second "@" is let through.
    const struct {
        const char *email;
        bool plausible;
    } cases[] = {
        {"a@b.c", true},       {"  ann@mail.example  ", true}, {"@b.c", false},
        {"a@", false},         {"a@.c", false},                {"a@bc", false},
        {"a@b.c.", false},     {"abc", false},                 {"a@b@c.d", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.email);
        EXPECT_EQ(guestInvitePlausible(QString::fromUtf8(c.email)), c.plausible);
    }
    // Ready is wider than plausible: a blank address is allowed, since it makes a link, while a
    // half-typed one is not.
    EXPECT_TRUE(guestInviteReady(QStringLiteral("   ")));
    EXPECT_FALSE(guestInviteReady(QStringLiteral("a@")));
    // The line depends on whether something other than spaces was typed, so "a" already gets the
    // e-mail wording although it is not yet plausible.
    EXPECT_EQ(guestInviteKindLine(QStringLiteral(" ")), QStringLiteral("Ссылка для любого, у кого она будет"));
    EXPECT_EQ(guestInviteKindLine(QStringLiteral("a")),
              QStringLiteral("Уйдёт письмом и сработает только у этого адреса"));
}

TEST(GuestInviteRules, TheNoteIsCutAt120CodePointsAndAnEmojiCountsOnce)
{
    // The emoji is one code point but two UTF-16 units: 119 letters plus it make 120 code points
    // and 121 units. A cut at 120 units would split it in half.
    const QString emoji = QStringLiteral("\U0001F600");
    const QString note = QString(119, u'а') + emoji + QStringLiteral("хвост");
    const QString kept = guestInviteNoteFitted(note);
    EXPECT_EQ(kept, QString(119, u'а') + emoji);
    EXPECT_EQ(codePointCount(kept), 120);
    EXPECT_EQ(kept.size(), 121) << "UTF-16 units";
}

TEST_F(GuestInvitesTest, AMemberWhoMayInviteButNotReadSeesTheInviteCreatedLast)
{
    // This invite must stay unseen: later the panel shows one card, the one just created.
    chats.addInvite(QStringLiteral("g1"), QStringLiteral("old"), QStringLiteral("x@y.z"));
    openPanel(false, true);
    EXPECT_EQ(panel->body(), QStringLiteral("closed"));
    EXPECT_EQ(panel->closedText(),
              QStringLiteral("Позвать гостя можно, а список приглашений этой группы вам не открыт."));
    EXPECT_EQ(server.requestCount(QStringLiteral("/v1/chats/g1/invites"), "GET"), 0);

    overlays.scriptModal(QVariant(QVariantMap{{"email", "  "}, {"label", " Для Ани "}}));
    test::waitFor(panel->runCreate());
    ASSERT_TRUE(runUntil([&] { return panel->body() == QStringLiteral("list"); }));
    ASSERT_EQ(panel->cardIds().size(), 1);
    const auto card = panel->cardOf(panel->cardIds().first());
    ASSERT_TRUE(card);
    EXPECT_TRUE(card->link.startsWith(QStringLiteral("https://quillora.example/g/")));
    const auto create = server.lastRequest(QStringLiteral("/v1/chats/g1/invites"), "POST");
    ASSERT_TRUE(create);
    // Seven days in seconds: 7 × 24 × 3600 = 604800.
    EXPECT_EQ(create->jsonBody().at("expiresInSeconds"), Json(604800));
    EXPECT_EQ(create->jsonBody().at("label"), Json("Для Ани"));
    // The default makes a missing key and an explicit null pass alike; the blank address must not
    // arrive as text.
    EXPECT_EQ(create->jsonBody().value("email", Json(nullptr)), Json(nullptr));

    panel->copy(panel->cardIds().first());
    ASSERT_TRUE(runUntil([&] { return !clipboard->written().isEmpty(); }));
    drain();
    EXPECT_EQ(overlays.lastToast()->message, QStringLiteral("Ссылка скопирована"));

    // With neither right, the closed text no longer says that inviting is possible.
    openPanel(false, false);
    EXPECT_EQ(panel->closedText(), QStringLiteral("Приглашения этой группы вам не открыты."));
}

TEST_F(GuestInvitesTest, RevokeOnlyAfterTheYes)
{
    chats.addInvite(QStringLiteral("g1"), QStringLiteral("i1"), QStringLiteral("x@y.z"));
    openPanel(true, true);
    EXPECT_EQ(panel->body(), QStringLiteral("list"));
    // Closing the question without an answer and answering no must both send nothing.
    const std::optional<QVariant> noes[] = {std::nullopt, QVariant(false)};
    for (const auto &answer : noes) {
        overlays.scriptModal(answer);
        test::waitFor(panel->runRevoke(QStringLiteral("i1")));
    }
    EXPECT_EQ(server.requestCount(QStringLiteral("/v1/chats/g1/invites/i1/revoke"), "POST"), 0);
    EXPECT_EQ(overlays.modals().last().source, GuestInvitesViewModel::revokeQuestionSource());

    overlays.scriptModal(QVariant(true));
    test::waitFor(panel->runRevoke(QStringLiteral("i1")));
    EXPECT_EQ(server.requestCount(QStringLiteral("/v1/chats/g1/invites/i1/revoke"), "POST"), 1);
    // A revoked invite stays in the group's list with a changed state.
    EXPECT_EQ(lenientString(group().invites.first(), "state"), QStringLiteral("revoked"));
}

TEST_F(GuestInvitesTest, AFailedRefreshWithInvitesShownIsAToastOnce)
{
    chats.addInvite(QStringLiteral("g1"), QStringLiteral("i1"));
    openPanel(true, true);
    // Armed after the first load has succeeded, so the failure meets the reload.
    server.failNext(QStringLiteral("/v1/chats/g1/invites"), 500);
    panel->reload();
    ASSERT_TRUE(runUntil([&] { return !overlays.toasts().isEmpty(); }));
    // Draining before the count gives a second toast, if there were one, time to appear.
    drain();
    EXPECT_TRUE(overlays.lastToast()->message.startsWith(QStringLiteral("Не удалось обновить список: ")));
    EXPECT_EQ(overlays.lastToast()->tone, AppToastTone::Failure);
    EXPECT_EQ(panel->body(), QStringLiteral("list"));
    EXPECT_EQ(overlays.toasts().size(), 1);
}

TEST_F(GuestInvitesTest, EmptyAndFailedFirstLoads)
{
    openPanel(true, true);
    EXPECT_EQ(panel->body(), QStringLiteral("empty"));
    panel.reset();
    invites.reset();
    // openPanel() would wait for the ready phase, which a refused read does not reach, so the
    // parts are built by hand. The refusal is armed before show() starts the read.
    server.failNext(QStringLiteral("/v1/chats/g1/invites"), 403, QStringLiteral("group_action_forbidden"));
    invites = std::make_unique<WorkspaceInvitesStore>(
        api.invitesOf(QStringLiteral("g1")), []() -> QCoro::Task<> { co_return; }, *realtime,
        tokens(), clock);
    panel = std::make_unique<GuestInvitesViewModel>(*invites, true, true, overlays, clipboard, clock);
    panel->show();
    ASSERT_TRUE(runUntil([&] { return panel->body() == QStringLiteral("error"); }));
    EXPECT_EQ(panel->errorText(), QStringLiteral("Приглашать в эту группу вам нельзя"));
}

TEST_F(GuestInvitesTest, AnInvalidAddressIsNotSent)
{
    openPanel(true, true);
    // "a@b" has no dot in its domain. runCreate() applies the address rule to the dialog's answer
    // itself and stops before the request.
    overlays.scriptModal(QVariant(QVariantMap{{"email", "a@b"}, {"label", ""}}));
    test::waitFor(panel->runCreate());
    EXPECT_EQ(server.requestCount(QStringLiteral("/v1/chats/g1/invites"), "POST"), 0);
}

} // namespace
} // namespace quillora::test
