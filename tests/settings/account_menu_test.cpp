// The account menu over the composition root's sign-in state and the loopback server: signing
// out at once, and the account deletion with its confirmation, the server's demand for a fresh
// sign-in, the one password prompt and the failures it shows.

#include "core/async/spawn.h"
#include "fake_overlays.h"
#include "features/settings/presentation/account_menu.h"
#include "root_harness.h"

#include <gtest/gtest.h>

namespace quillora::test {
namespace {

const QString kAccount = QStringLiteral("/v1/account");
const QString kSignIn = QStringLiteral("/v1/auth/email/password");

// The menu holds on to the harness's auth state and the overlays, so it is declared last and
// destroyed before them.
class AccountMenuTest : public ::testing::Test {
protected:
    RootHarness h;
    FakeOverlays overlays;
    std::unique_ptr<AccountMenu> menu;

    // Signs in before the menu is built, so each test starts with a live session. Tests that count
    // sign-ins clear the request log first, which keeps this one out of the count.
    void SetUp() override
    {
        h.signIn();
        menu = std::make_unique<AccountMenu>(h.app->auth(), overlays);
    }
    // Counts from the server's log, so a refused request is included. The log goes back to the
    // last clearRequests().
    int deletions() const { return h.server.requestCount(kAccount, "DELETE"); }
    int signIns() const { return h.server.requestCount(kSignIn, "POST"); }
    // Looks at the server's accounts, not at what the app believes, so it shows whether the
    // deletion really took place.
    bool accountExists() const { return h.authState.accounts.size() == 1; }
};

TEST_F(AccountMenuTest, TheMenuOffersTwoDangerEntriesAndSignsOutAtOnce)
{
    // No answer is scripted, so the fake menu records what it was shown and closes without a
    // choice.
    test::waitFor(menu->openMenu(QPointF(320, 64)));
    ASSERT_EQ(overlays.contextMenus().size(), 1);
    const auto &shown = overlays.contextMenus().first();
    EXPECT_EQ(shown.position, QPointF(320, 64));
    ASSERT_EQ(shown.entries.size(), 2);
    EXPECT_EQ(shown.entries[0].label, QStringLiteral("Выйти"));
    EXPECT_EQ(shown.entries[0].value, QVariant(QStringLiteral("logout")));
    EXPECT_EQ(shown.entries[1].label, QStringLiteral("Удалить аккаунт"));
    EXPECT_TRUE(shown.entries[0].destructive && shown.entries[1].destructive);
    EXPECT_EQ(h.status(), AuthStatus::Authenticated) << "dismissed: nothing happens";

    // The script answers with the entry's value, not its label.
    overlays.scriptContextMenu(QVariant(QStringLiteral("logout")));
    test::waitFor(menu->openMenu(QPointF(320, 64)));
    EXPECT_TRUE(overlays.confirms().isEmpty()) << "no confirmation for signing out";
    // The sign-out may still be running when openMenu() returns, so the status is waited for.
    ASSERT_TRUE(runUntil([&] { return h.status() == AuthStatus::Unauthenticated; }));
    EXPECT_EQ(deletions(), 0);
}

TEST_F(AccountMenuTest, ACancelledConfirmationSendsNothing)
{
    overlays.scriptContextMenu(QVariant(QStringLiteral("delete")));
    // Answers the question with a refusal; the menu entry alone must not be enough to delete
    // anything.
    overlays.scriptConfirm(false);
    test::waitFor(menu->openMenu(QPointF(320, 64)));
    ASSERT_EQ(overlays.confirms().size(), 1);
    const ConfirmRequest &asked = overlays.confirms().first();
    EXPECT_EQ(asked.title, QStringLiteral("Удалить аккаунт?"));
    EXPECT_EQ(asked.message,
              QStringLiteral("Ваш профиль и доступ к Quillora будут удалены. Ранее отправленные "
                             "сообщения останутся в истории переписки."));
    EXPECT_EQ(asked.confirmLabel, QStringLiteral("Удалить"));
    EXPECT_EQ(asked.cancelLabel, QStringLiteral("Отмена"));
    EXPECT_TRUE(asked.destructive);
    EXPECT_EQ(deletions(), 0);
    EXPECT_TRUE(overlays.toasts().isEmpty());
    EXPECT_EQ(h.status(), AuthStatus::Authenticated);
}

TEST_F(AccountMenuTest, AConfirmedDeletionEndsTheSession)
{
    overlays.scriptConfirm(true);
    // Called directly, without the menu; the confirmation still comes first.
    test::waitFor(menu->deleteAccount());
    // When the server does not ask for a fresh sign-in, a single DELETE does the job.
    EXPECT_EQ(deletions(), 1);
    EXPECT_FALSE(accountExists());
    // Read without a wait: the session must have ended by the time deleteAccount() completes.
    EXPECT_EQ(h.status(), AuthStatus::Unauthenticated);
    EXPECT_TRUE(overlays.modals().isEmpty());
}

TEST_F(AccountMenuTest, ARefusalWithAnotherCodeShowsItsMessageAndNeverAsksForThePassword)
{
    // Only the code reauthentication_required leads to the password prompt. Any other refusal,
    // like this one, ends in a toast.
    h.server.failNext(kAccount, 400, QStringLiteral("invalid_request"));
    overlays.scriptConfirm(true);
    test::waitFor(menu->deleteAccount());
    // Must stop the test on a null pointer, because the next lines read through it.
    ASSERT_NE(overlays.lastToast(), nullptr);
    EXPECT_EQ(overlays.lastToast()->message, QStringLiteral("Проверьте введённые данные"));
    EXPECT_EQ(overlays.lastToast()->tone, AppToastTone::Failure);
    EXPECT_TRUE(overlays.modals().isEmpty());
    EXPECT_TRUE(accountExists());
}

TEST_F(AccountMenuTest, AFreshSignInIsAskedForOnce)
{
    struct Case {
        const char *what;
        std::optional<QVariant> prompt; // none: the prompt cancelled
        int signIns;
        const char *toast; // none: silent
        bool deleted;
    };
    // The right password has to come last: it deletes the account that the other rows need. An
    // empty answer differs from a cancelled prompt, but neither may reach the server as a sign-in.
    const Case cases[] = {
        {"cancelled", std::nullopt, 0, nullptr, false},
        {"empty", QVariant(QString()), 0, nullptr, false},
        {"wrong password", QVariant(QStringLiteral("не тот")), 1, "Неверная почта или пароль", false},
        {"right password", QVariant(QString::fromUtf8(RootHarness::kPassword)), 1, nullptr, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Makes the request counts start at zero in each round. Toasts and dialogs pile up across
        // rounds, so they are compared with the sizes taken here.
        h.server.clearRequests();
        const auto toasts = overlays.toasts().size();
        const auto modals = overlays.modals().size();
        // Refuses only the next request, so a second DELETE after a good sign-in gets through to
        // the real route.
        h.server.failNext(kAccount, 403, QStringLiteral("reauthentication_required"));
        overlays.scriptConfirm(true);
        overlays.scriptModal(c.prompt);
        test::waitFor(menu->deleteAccount());
        EXPECT_EQ(overlays.modals().size(), modals + 1) << "one prompt, never a second";
        EXPECT_EQ(overlays.modals().last().source.toString(), passwordPromptSource());
        EXPECT_EQ(signIns(), c.signIns);
        EXPECT_EQ(overlays.toasts().size(), toasts + (c.toast ? 1 : 0));
        if (c.toast)
            EXPECT_EQ(overlays.lastToast()->message, QString::fromUtf8(c.toast));
        EXPECT_EQ(accountExists(), !c.deleted);
        // With the right password the DELETE is refused, the sign-in succeeds and the DELETE is
        // repeated: two in all. In the other rows nothing follows the first one.
        EXPECT_EQ(deletions(), c.deleted ? 2 : 1);
    }
}

TEST_F(AccountMenuTest, APasswordOfSpacesGoesAsTypedAndNowhereElse)
{
    QStringList lines;
    // A Qt message handler is a plain function pointer, so the lambda cannot capture `lines` and
    // reaches it through this static pointer.
    static QStringList *sink = nullptr;
    sink = &lines;
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext &, const QString &message) {
            if (sink)
                sink->append(message);
        });
    // Spaces can be a real password, so unlike the empty answer they must be sent, and sent
    // untrimmed.
    const QString spaces = QStringLiteral("   ");
    h.server.clearRequests();
    h.server.failNext(kAccount, 403, QStringLiteral("reauthentication_required"));
    overlays.scriptConfirm(true);
    overlays.scriptModal(QVariant(spaces));
    test::waitFor(menu->deleteAccount());
    // Restored before the first ASSERT, which may leave the test early, and before `lines` goes
    // out of scope; no later message can then write to a dead list.
    qInstallMessageHandler(previous);
    sink = nullptr;

    ASSERT_EQ(signIns(), 1);
    const FakeRequest *sent = nullptr;
    for (const FakeRequest &request : h.server.requests())
        if (request.path == kSignIn)
            sent = &request;
    ASSERT_NE(sent, nullptr);
    EXPECT_EQ(sent->jsonBody().value("password", std::string()), "   ");
    EXPECT_EQ(sent->jsonBody().value("email", std::string()), RootHarness::kEmail);
    EXPECT_EQ(overlays.lastToast()->message, QStringLiteral("Неверная почта или пароль"));
    // Runs of spaces are common in log lines, so a line counts as a leak only if it also mentions
    // a password.
    for (const QString &line : lines)
        EXPECT_FALSE(line.contains(QStringLiteral("password"), Qt::CaseInsensitive)
                     && line.contains(spaces))
            << line.toStdString();
}

} // namespace
} // namespace quillora::test
