// The invites screen's model over the real invite store against the fake server: the body by
// capability and state, the cards, copying a known link, the action sheet, revoke only after a
// yes, sharing through the mail program, and action errors shown once.

#include "features/workspace/presentation/workspace_invites_model.h"
#include "screens_fixture.h"

#include <QAbstractItemModelTester>

using namespace quillora;
using namespace quillora::test;

namespace {

// Each test signs in with chosen capabilities, opens the model, then alternates a user action with
// a wait for the store and the event loop. Data runs from the fake server through `w.invites` into
// the model's body and cards; effects going outwards are recorded in `w` as modals, confirms,
// toasts, copied texts and opened links. Answers to dialogs are scripted before the action that
// opens them. signIn comes before open(), which builds the model and triggers the first load.
class InvitesModelTest : public ::testing::Test {
protected:
    // Disposes of the model while the store and overlays it refers to still exist. The model is
    // null if a test stops before open().
    void TearDown() override
    {
        if (model)
            model->dispose();
    }
    void open()
    {
        model = std::make_unique<WorkspaceInvitesModel>(
            *w.invites, *w.auth, w.overlays, w.urls, [this](const QString &t) { w.copied << t; },
            w.h.clock);
        // Attached before show(), so the rows inserted by the first load are checked too. In Fatal
        // mode a broken model signal aborts the whole test program.
        tester = std::make_unique<QAbstractItemModelTester>(
            model->cards(), QAbstractItemModelTester::FailureReportingMode::Fatal);
        model->show();
        settle();
    }
    // Drains first so that a load still waiting in the event loop can begin; otherwise the phase
    // might not be `loading` yet and the wait would end at once. The second drain delivers what
    // the finished load has queued. A failed ASSERT leaves only this helper, not the calling test.
    void settle()
    {
        drainEventLoop();
        ASSERT_TRUE(runUntil([&] { return w.invites->phase() != WorkspaceInvitesPhase::loading; }));
        drainEventLoop();
    }
    // Creates a bearer link on this device through the sheet.
    void createThroughSheet(const QVariantMap &result)
    {
        w.overlays.scriptModal(QVariant(result));
        model->createInvitation();
        // isCreating() is also false before the request has started, so the sheet must have been
        // recorded as well.
        ASSERT_TRUE(runUntil([&] { return w.overlays.modals().size() >= 1 && !w.invites->isCreating(); }));
        drainEventLoop();
    }

    // Members are destroyed in reverse order: the tester, then the model whose cards it watches,
    // then the world they depend on.
    ScreensWorld w;
    std::unique_ptr<WorkspaceInvitesModel> model;
    std::unique_ptr<QAbstractItemModelTester> tester;
};

TEST_F(InvitesModelTest, TheBodyByCapabilityLoadAndList)
{
    w.signIn({QStringLiteral("workspace.members.read")});
    open();
    EXPECT_EQ(model->body(), QStringLiteral("forbidden"));
    // Without the right to read invites the model must not even ask the server.
    EXPECT_EQ(w.env.server.requestCount(QStringLiteral("/v1/workspace/invites")), 0);

    w.changeCapabilities({QStringLiteral("workspace.invites.read")});
    model->show();
    settle();
    EXPECT_EQ(model->body(), QStringLiteral("empty"));
    EXPECT_FALSE(model->canWrite());

    w.workspace.addInvite(QStringLiteral("i1"), QStringLiteral("boris@example.com"));
    // Fails a single request, so the reload() further down succeeds without any reset.
    w.env.server.failNext(QStringLiteral("/v1/workspace/invites"), 500);
    w.invites->clear();
    model->show();
    settle();
    EXPECT_EQ(model->body(), QStringLiteral("error"));
    EXPECT_FALSE(model->errorText().isEmpty());

    model->reload();
    settle();
    EXPECT_EQ(model->body(), QStringLiteral("list"));
    EXPECT_EQ(model->cards()->rowCount(), 1);
    // Each showing reads the list again.
    const int reads = w.env.server.requestCount(QStringLiteral("/v1/workspace/invites"));
    model->show();
    EXPECT_TRUE(runUntil([&] {
        return w.env.server.requestCount(QStringLiteral("/v1/workspace/invites")) == reads + 1;
    }));
    // The wait above ends once the server has counted the request; this lets the load finish
    // before TearDown.
    settle();
}

TEST_F(InvitesModelTest, ReadWithoutWriteOffersOnlySharingOfKnownLinks)
{
    w.signIn({QStringLiteral("workspace.invites.read")});
    // Put straight on the server, so the store learns of the invite from the list but never has
    // its link.
    w.workspace.addInvite(QStringLiteral("i1"), QStringLiteral("boris@example.com"));
    open();
    const auto card = model->cardOf(QStringLiteral("i1"));
    ASSERT_TRUE(card);
    EXPECT_FALSE(card->resend);
    EXPECT_FALSE(card->revoke);
    EXPECT_FALSE(card->share) << "made on another device: no link here";
    EXPECT_FALSE(card->sheetOpens);
    // Calls the actions although the card offers neither: the model itself has to ignore them,
    // with no sheet, no copied text and no toast.
    model->openActions(QStringLiteral("i1"));
    model->copy(QStringLiteral("i1"));
    drainEventLoop();
    EXPECT_TRUE(w.overlays.modals().isEmpty());
    EXPECT_TRUE(w.copied.isEmpty());
    EXPECT_TRUE(w.overlays.toasts().isEmpty());
}

TEST_F(InvitesModelTest, ACreatedLinkIsCopiedSharedAndRevokedOnlyAfterYes)
{
    w.signIn(kAllCapabilities);
    open();
    createThroughSheet({{QStringLiteral("email"), QVariant()}, {QStringLiteral("label"), QVariant()}});
    ASSERT_EQ(model->cards()->rowCount(), 1);
    const QString id = w.invites->invites().front().id;
    const QString link = w.invites->links().find(id) ? *w.invites->links().find(id) : QString();
    ASSERT_FALSE(link.isEmpty());
    EXPECT_EQ(model->cards()->rows().front().value(QStringLiteral("link")).toString(), link);

    model->copy(id);
    EXPECT_EQ(w.copied, QStringList{link});
    ASSERT_EQ(w.overlays.toasts().size(), 1);
    EXPECT_EQ(w.overlays.toasts().last().message, QStringLiteral("Ссылка скопирована"));

    // Share: the sheet answers "share", the mail program gets the link as the body.
    w.overlays.scriptModal(QVariant(QStringLiteral("share")));
    model->openActions(id);
    ASSERT_TRUE(runUntil([&] { return !w.urls.opened.isEmpty(); }));
    EXPECT_EQ(w.urls.opened.first(), inviteShareMailUrl(link));
    const ModalRequest &sheet = w.overlays.modals().last();
    EXPECT_EQ(sheet.source, WorkspaceInvitesModel::actionSheetSource());
    EXPECT_EQ(sheet.placement, PaneModalPlacement::Bottom);
    EXPECT_TRUE(sheet.properties.value(QStringLiteral("share")).toBool());
    EXPECT_FALSE(sheet.properties.value(QStringLiteral("resend")).toBool()) << "no e-mail";
    EXPECT_TRUE(sheet.properties.value(QStringLiteral("revoke")).toBool());

    // Revoke: "no" keeps the invite, "yes" revokes it.
    w.overlays.scriptModal(QVariant(QStringLiteral("revoke")));
    // Two answers are lined up: the sheet picks revoke, then the confirmation says no.
    w.overlays.scriptConfirm(false);
    model->openActions(id);
    ASSERT_TRUE(runUntil([&] { return w.overlays.confirms().size() == 1; }));
    // Gives a revoke sent by mistake the chance to reach the server before the count of 0 is
    // taken.
    drainEventLoop();
    EXPECT_EQ(w.env.server.requestCount(QStringLiteral("/v1/workspace/invites/*/revoke")), 0);
    EXPECT_EQ(w.overlays.confirms().first().title, QStringLiteral("Отозвать ссылку?"));
    EXPECT_EQ(w.overlays.confirms().first().confirmLabel, QStringLiteral("Отозвать"));

    w.overlays.scriptModal(QVariant(QStringLiteral("revoke")));
    w.overlays.scriptConfirm(true);
    model->openActions(id);
    ASSERT_TRUE(runUntil([&] {
        return w.invites->invites().front().state == WorkspaceInviteState::revoked;
    }));
    drainEventLoop();
    EXPECT_TRUE(model->cards()->rows().front().value(QStringLiteral("dimmed")).toBool());
    EXPECT_FALSE(model->cardOf(id)->sheetOpens);
}

TEST_F(InvitesModelTest, TheSheetsResultCreatesAndADismissalCreatesNothing)
{
    w.signIn(kAllCapabilities);
    open();
    // No value stands for a dismissed sheet, unlike the empty map used in the error test, which is
    // a submitted form with nothing filled in.
    w.overlays.scriptModal(std::nullopt);
    model->createInvitation();
    drainEventLoop();
    // Counts POST alone, because reading the list uses the same path.
    EXPECT_EQ(w.env.server.requestCount(QStringLiteral("/v1/workspace/invites"), "POST"), 0);

    createThroughSheet({{QStringLiteral("email"), QStringLiteral(" boris@example.com ")},
                        {QStringLiteral("label"), QStringLiteral("  Борис ")}});
    // Holds only while creation is the last request to this path; a list read after it would be
    // picked up instead.
    const auto body = w.env.server.lastRequest(QStringLiteral("/v1/workspace/invites"))->jsonBody();
    EXPECT_EQ(lenientString(body, "email"), QStringLiteral("boris@example.com"));
    EXPECT_EQ(lenientString(body, "label"), QStringLiteral("Борис"));
    const auto card = model->cardOf(w.invites->invites().front().id);
    ASSERT_TRUE(card);
    EXPECT_TRUE(card->resend) << "an invite with an e-mail can be sent again";
    EXPECT_EQ(card->emailLine, QStringLiteral("boris@example.com"));
}

TEST_F(InvitesModelTest, AnActionErrorIsShownOnceAcrossTwoNotifications)
{
    w.signIn(kAllCapabilities);
    open();
    // Set after open(), since the first list read uses the same path and would take the 429
    // itself.
    w.env.server.failNext(QStringLiteral("/v1/workspace/invites"), 429, QStringLiteral("rate_limited"));
    createThroughSheet({});
    ASSERT_EQ(w.overlays.toasts().size(), 1);
    EXPECT_EQ(w.overlays.toasts().first().tone, AppToastTone::Failure);
    // Announces a change twice while nothing new has failed; the toast count has to stay at 1.
    emit w.invites->changed();
    emit w.invites->changed();
    EXPECT_EQ(w.overlays.toasts().size(), 1);
}

} // namespace
