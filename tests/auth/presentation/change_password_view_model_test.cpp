// The change-password screen's rules over the real AuthRepository and the fake server: the
// field messages and readiness as the person types, the wrong current password, other failures,
// and what a successful change leaves behind in a pushed page and in the detail pane.

#include "../repository_fixture.h"
#include "counting_auth_actions.h"
#include "fake_overlays.h"
#include "features/auth/presentation/change_password_view_model.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace quillora;
using namespace quillora::test;

namespace {

// Has to equal the password of the account that signedIn() uses, otherwise the successful changes
// below would be refused. kFresh has 14 characters, above the minimum of ten.
const QString kCurrent = QStringLiteral("correct horse");
const QString kFresh = QStringLiteral("battery staple");

// The view model is built from actions and overlays, so both are declared before it.
struct ChangePasswordTest : RepositoryTest {
    CountingAuthActions actions{*repo};
    FakeOverlays overlays;
    std::unique_ptr<ChangePasswordViewModel> vm =
        std::make_unique<ChangePasswordViewModel>(actions, overlays);

    // Changing a password needs a session. The member initialisers run before this body, so the
    // view model already exists when the sign-in happens.
    ChangePasswordTest() { signedIn(); }
    // Destroys the view model while the actions and overlays it was given are still alive,
    // whatever members are added later.
    ~ChangePasswordTest() override { vm.reset(); }

    // The fields are set one after another, so messages may pass through in-between states; check
    // them after this returns.
    void type(const QString &current, const QString &fresh, const QString &repeat)
    {
        vm->current()->setText(current);
        vm->newPassword()->setText(fresh);
        vm->repeat()->setText(repeat);
    }
    // A failed ASSERT leaves this helper but not the calling test, which goes on with its own
    // checks.
    void submitAndSettle()
    {
        vm->submit();
        ASSERT_TRUE(runUntil([&] { return !vm->busy(); }));
    }
};

} // namespace

TEST_F(ChangePasswordTest, MessagesAndReadinessFollowTheTyping)
{
    const QString ten(10, QLatin1Char('a'));
    const QString max(1024, QLatin1Char('b'));
    // The limits are inclusive: 10 and 1024 characters pass, 9 and 1025 do not. An empty field
    // shows no message but still holds readiness back. Messages of different fields are
    // independent, so a new password equal to the current one and a wrong repetition are reported
    // together.
    const struct {
        const char *what;
        QString current, fresh, repeat;
        const char *currentMessage, *newMessage, *repeatMessage;
        bool ready;
    } cases[] = {
        {"all empty", "", "", "", "", "", "", false},
        {"ready", kCurrent, kFresh, kFresh, "", "", "", true},
        {"ten characters", kCurrent, ten, ten, "", "", "", true},
        {"1024 characters", kCurrent, max, max, "", "", "", true},
        {"nine characters", kCurrent, ten.left(9), ten.left(9), "", "Не короче 10 символов", "", false},
        {"1025 characters", kCurrent, max + "b", max + "b", "", "Не длиннее 1024 символов", "", false},
        {"same as current", kCurrent, kCurrent, kCurrent, "", "Этот пароль у вас уже стоит", "", false},
        {"same as current, any repeat", kCurrent, kCurrent, "x", "", "Этот пароль у вас уже стоит",
         "Пароли не совпадают", false},
        {"empty repetition", kCurrent, kFresh, "", "", "", "", false},
        {"repetition differs", kCurrent, kFresh, "battery", "", "", "Пароли не совпадают", false},
        {"current too long", max + "x", kFresh, kFresh, "Не длиннее 1024 символов", "", "", false},
        {"no current", "", kFresh, kFresh, "", "", "", false},
        {"passwords are never trimmed", kCurrent, " " + kFresh, kFresh, "", "", "Пароли не совпадают", false},
    };
    // One view model serves all rows, so a message left over from the row before would show up as
    // a failure.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        type(c.current, c.fresh, c.repeat);
        EXPECT_EQ(vm->currentMessage(), QString::fromUtf8(c.currentMessage));
        EXPECT_EQ(vm->newMessage(), QString::fromUtf8(c.newMessage));
        EXPECT_EQ(vm->repeatMessage(), QString::fromUtf8(c.repeatMessage));
        EXPECT_EQ(vm->ready(), c.ready);
    }
}

TEST_F(ChangePasswordTest, APushedPageChangesThePasswordAndCloses)
{
    // The spy must be connected before the submit, or the signal could be missed.
    QSignalSpy closes(vm.get(), &ChangePasswordViewModel::closeRequested);
    type(kCurrent, kFresh, kFresh);
    EXPECT_EQ(vm->submitLabel(), QStringLiteral("Сменить пароль"));
    vm->submit();
    // Busy is already set when submit() returns, before any reply, and it makes a valid form not
    // ready.
    EXPECT_TRUE(vm->busy());
    EXPECT_EQ(vm->submitLabel(), QStringLiteral("Меняем…"));
    EXPECT_FALSE(vm->ready());
    vm->submit(); // a second submit while busy does nothing
    ASSERT_TRUE(runUntil([&] { return !vm->busy(); }));
    // Counted at the server, this proves that the second submit sent nothing.
    EXPECT_EQ(env.server.requestCount(QStringLiteral("/v1/auth/password/change")), 1);
    EXPECT_EQ(env.auth.accountByEmail(QStringLiteral("ann@example.com"))->password, kFresh);
    ASSERT_NE(overlays.lastToast(), nullptr);
    EXPECT_EQ(overlays.lastToast()->message, QStringLiteral("Пароль изменён. Другие устройства вышли из аккаунта."));
    EXPECT_EQ(overlays.lastToast()->tone, AppToastTone::Success);
    EXPECT_EQ(closes.size(), 1);
    EXPECT_TRUE(vm->current()->text().isEmpty());
    // The toast speaks of other devices; this session stays signed in.
    EXPECT_EQ(repo->status(), AuthStatus::Authenticated);
}

TEST_F(ChangePasswordTest, InTheDetailPaneASuccessClearsThePasswordsAndClosesToo)
{
    QSignalSpy closes(vm.get(), &ChangePasswordViewModel::closeRequested);
    // Only this setting differs from the pushed page, and the outcome is the same: cleared fields,
    // one toast, one close request.
    vm->setInDetailPane(true);
    type(kCurrent, kFresh, kFresh);
    submitAndSettle();
    EXPECT_FALSE(vm->busy());
    EXPECT_TRUE(vm->current()->text().isEmpty());
    EXPECT_TRUE(vm->newPassword()->text().isEmpty());
    EXPECT_TRUE(vm->repeat()->text().isEmpty());
    EXPECT_TRUE(vm->error().isEmpty());
    EXPECT_EQ(vm->submitLabel(), QStringLiteral("Сменить пароль"));
    EXPECT_EQ(overlays.toasts().size(), 1);
    EXPECT_EQ(closes.size(), 1);
}

TEST_F(ChangePasswordTest, AWrongCurrentPasswordShowsUnderItsFieldUntilItIsEdited)
{
    type(QStringLiteral("not my password"), kFresh, kFresh);
    submitAndSettle();
    EXPECT_TRUE(vm->wrongCurrent());
    EXPECT_EQ(vm->currentMessage(), QStringLiteral("Неверный пароль"));
    EXPECT_TRUE(vm->error().isEmpty());
    EXPECT_EQ(vm->newPassword()->text(), kFresh); // the typed texts stay
    EXPECT_TRUE(overlays.toasts().isEmpty());

    // Editing the other two fields leaves the refusal in place; changing the current password
    // removes it at once, without a new submit.
    vm->newPassword()->setText(kFresh + "!");
    vm->repeat()->setText(kFresh + "!");
    EXPECT_EQ(vm->currentMessage(), QStringLiteral("Неверный пароль"));
    vm->current()->setText(kCurrent);
    EXPECT_TRUE(vm->currentMessage().isEmpty());
    EXPECT_FALSE(vm->wrongCurrent());
}

// Failures that are not about the current password go to error() and leave wrongCurrent() false.
TEST_F(ChangePasswordTest, OtherFailuresGoToTheErrorBoxUntilTheNextSubmit)
{
    const struct {
        const char *what;
        FakeResponse response;
        const char *text;
    } cases[] = {
        {"rate limit", FakeResponse::json(Json::parse(R"({"error":{"code":"rate_limited"}})"), 429)
                           .withHeader("Retry-After", "30"),
         "Слишком много попыток. Повторите через 30 с"},
        {"refused request", FakeResponse::error(400, QStringLiteral("invalid_request")),
         "Проверьте введённые данные"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        type(kCurrent, kFresh, kFresh);
        env.server.respondNext(QStringLiteral("/v1/auth/password/change"), c.response);
        submitAndSettle();
        EXPECT_EQ(vm->error(), QString::fromUtf8(c.text));
        EXPECT_FALSE(vm->wrongCurrent());
        vm->repeat()->setText(kFresh + "x");
        EXPECT_EQ(vm->error(), QString::fromUtf8(c.text)); // typing does not clear it
        // Restores the matching repetition, since a form with a mismatch is not ready to be
        // submitted.
        vm->repeat()->setText(kFresh);
    }
    // No reply is planted this time, so the fake server's own route answers, the change succeeds
    // and the last error goes.
    submitAndSettle();
    EXPECT_TRUE(vm->error().isEmpty());
}

TEST_F(ChangePasswordTest, AResultAfterTheScreenWentAwayChangesNothing)
{
    QSignalSpy closes(vm.get(), &ChangePasswordViewModel::closeRequested);
    type(kCurrent, kFresh, kFresh);
    // Holding the reply opens a window in which the screen can go away while its request is still
    // running.
    env.server.hold(QStringLiteral("/v1/auth/password/change"));
    vm->submit();
    ASSERT_TRUE(env.server.waitForHeld(1));
    vm->dispose();
    EXPECT_TRUE(vm->current()->text().isEmpty());
    EXPECT_TRUE(vm->newPassword()->text().isEmpty());
    env.server.release();
    // Waits on the counter because the disposed screen can't be relied on to report the end. One
    // is the full count: the fixture's sign-in does not go through these actions.
    ASSERT_TRUE(runUntil([&] { return actions.finished() == 1; }));
    // The server did carry out the change; only the screen's reaction, the toast and the close
    // request, is dropped.
    EXPECT_EQ(env.auth.accountByEmail(QStringLiteral("ann@example.com"))->password, kFresh);
    EXPECT_TRUE(overlays.toasts().isEmpty());
    EXPECT_EQ(closes.size(), 0);
}
