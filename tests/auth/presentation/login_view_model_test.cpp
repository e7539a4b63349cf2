// The sign-in screen's rules over the real AuthRepository and the fake server's sign-in routes:
// each step's enable rules, the moves between steps, the resend countdown on the fake clock,
// the mismatch text, failures with their retry-after waits, back and restart, and what is left
// once the screen has gone.

#include "../repository_fixture.h"
#include "features/auth/presentation/login_view_model.h"
#include "counting_auth_actions.h"

#include <gtest/gtest.h>

using namespace quillora;
using namespace quillora::test;
using Step = LoginViewModel::Step;

namespace {

// Has an account in the fake server, so its start leads to the password step. kNewcomer has none
// and is sent a code instead. kTenChars is exactly the shortest password accepted.
const QString kAnn = QStringLiteral("ann@example.com");
const QString kNewcomer = QStringLiteral("new@example.com");
const QString kTenChars = QStringLiteral("0123456789");

// The helpers named at... bring the screen to a step through real submits against the fake server,
// so they expect a screen that starts at the e-mail step. actions is declared before vm because
// the view model is built from it.
struct LoginTest : RepositoryTest {
    CountingAuthActions actions{*repo};
    std::unique_ptr<LoginViewModel> vm = std::make_unique<LoginViewModel>(actions, env.clock);

    ~LoginTest() override { vm.reset(); }

    // Returns at once if nothing is running. It reads vm, so it can't be used after the screen was
    // deleted.
    void settle() { ASSERT_TRUE(runUntil([&] { return !vm->busy(); })); }
    void submitAndSettle()
    {
        vm->submit();
        settle();
    }
    void atPassword()
    {
        vm->email()->setText(kAnn);
        submitAndSettle();
        ASSERT_EQ(vm->step(), Step::Password);
    }
    void atOtp()
    {
        vm->email()->setText(kNewcomer);
        submitAndSettle();
        ASSERT_EQ(vm->step(), Step::Otp);
    }
    // Goes through the code step first, because the details step needs the proof that the right
    // code brings.
    void atDetails()
    {
        atOtp();
        vm->code()->setText(env.auth.lastCodeFor(kNewcomer));
        submitAndSettle();
        ASSERT_EQ(vm->step(), Step::Details);
    }
    // Reaches the reset by way of the password step, where the forgotten-password link is offered.
    void atReset()
    {
        atPassword();
        vm->forgotPassword();
        settle();
        ASSERT_EQ(vm->step(), Step::Reset);
    }
};

// Designated initialisers must follow the declaration order, so a row names password before code
// and code before name. Fields left out stay empty.
struct Inputs {
    QString email, password, repeat, code, name;
};
struct EnableCase {
    const char *what;
    Step step;
    Inputs inputs;
    bool enabled;
};

} // namespace

TEST_F(LoginTest, EachStepEnablesItsSubmitByItsOwnRule)
{
    const QString ninechars = QStringLiteral("012345678");
    // Keep rows of the same step together, as the loop builds a new screen whenever the step
    // changes. The e-mail rule only looks for an at sign, so "  @  " passes, and a single blank
    // counts as a password at sign-in, while a blank name is refused.
    const EnableCase cases[] = {
        {"empty e-mail", Step::Email, {}, false},
        {"no at sign", Step::Email, {.email = "ann.example.com"}, false},
        {"an at sign between blanks", Step::Email, {.email = "  @  "}, true},
        {"an address", Step::Email, {.email = "ann@example.com"}, true},
        {"empty password", Step::Password, {.email = "ann@example.com"}, false},
        {"a blank password is typed", Step::Password, {.email = "ann@example.com", .password = " "}, true},
        {"five digits", Step::Otp, {.code = "12345"}, false},
        {"six digits", Step::Otp, {.code = "123456"}, true},
        {"six characters, not a number", Step::Otp, {.code = "12a456"}, false},
        {"details complete", Step::Details, {.password = kTenChars, .repeat = kTenChars, .name = "Ann"}, true},
        {"blank name", Step::Details, {.password = kTenChars, .repeat = kTenChars, .name = "   "}, false},
        {"nine characters", Step::Details, {.password = ninechars, .repeat = ninechars, .name = "Ann"}, false},
        {"repeat differs", Step::Details, {.password = kTenChars, .repeat = "0123456788", .name = "Ann"}, false},
        {"reset complete", Step::Reset, {.password = kTenChars, .code = "123456"}, true},
        {"reset with nine characters", Step::Reset, {.password = ninechars, .code = "123456"}, false},
        {"reset without the code", Step::Reset, {.password = kTenChars, .code = "12345"}, false},
    };
    Step reached = Step::Email;
    for (const EnableCase &c : cases) {
        SCOPED_TRACE(c.what);
        // A new screen starts at the e-mail step, so the matching helper can walk it from there.
        // Rows of the same step reuse the screen and overwrite its fields.
        if (c.step != reached) {
            vm = std::make_unique<LoginViewModel>(actions, env.clock);
            if (c.step == Step::Password)
                atPassword();
            else if (c.step == Step::Otp)
                atOtp();
            else if (c.step == Step::Details)
                atDetails();
            else if (c.step == Step::Reset)
                atReset();
            reached = c.step;
        }
        vm->email()->setText(c.inputs.email.isEmpty() && c.step != Step::Email ? vm->email()->text() : c.inputs.email);
        vm->password()->setText(c.inputs.password);
        vm->repeat()->setText(c.inputs.repeat);
        vm->code()->setText(c.inputs.code);
        vm->name()->setText(c.inputs.name);
        EXPECT_EQ(vm->canSubmit(), c.enabled);
    }
}

TEST_F(LoginTest, AKnownAddressAsksForThePasswordAndSignsIn)
{
    vm->email()->setText(QStringLiteral("  ann@example.com "));
    EXPECT_EQ(vm->submitLabel(), QStringLiteral("Продолжить"));
    EXPECT_TRUE(vm->showsLogo());
    atPassword();
    EXPECT_EQ(vm->subtitle(), kAnn);
    EXPECT_EQ(vm->submitLabel(), QStringLiteral("Войти"));
    EXPECT_TRUE(vm->showsForgotPassword());
    EXPECT_FALSE(vm->showsResend());

    vm->password()->setText(QStringLiteral("correct horse"));
    submitAndSettle();
    // The repository's status carries the success, while the view model stays on its step.
    EXPECT_EQ(repo->status(), AuthStatus::Authenticated);
    EXPECT_EQ(vm->step(), Step::Password); // the router, not the screen, moves on
    EXPECT_TRUE(vm->error().isEmpty());
}

TEST_F(LoginTest, AWrongPasswordShowsTheServersWordsAndKeepsTheInputs)
{
    atPassword();
    vm->password()->setText(QStringLiteral("wrong"));
    submitAndSettle();
    EXPECT_EQ(vm->error(), QStringLiteral("Неверная почта или пароль"));
    // errorMessage() can also carry the mismatch text; with no mismatch it is just the server's
    // error.
    EXPECT_EQ(vm->errorMessage(), vm->error());
    EXPECT_EQ(vm->password()->text(), QStringLiteral("wrong"));
    EXPECT_EQ(vm->step(), Step::Password);
    EXPECT_NE(repo->status(), AuthStatus::Authenticated);

    vm->password()->setText(QStringLiteral("wrong2")); // editing clears the error
    EXPECT_TRUE(vm->error().isEmpty());
}

TEST_F(LoginTest, ANewAddressConfirmsTheCodeAndCreatesTheAccount)
{
    atOtp();
    EXPECT_EQ(vm->subtitle(), QStringLiteral("Код отправлен на new@example.com"));
    EXPECT_EQ(vm->topTitle(), QStringLiteral("Подтверждение почты"));
    EXPECT_FALSE(vm->showsLogo());
    EXPECT_EQ(vm->submitLabel(), QStringLiteral("Подтвердить"));
    vm->code()->setText(env.auth.lastCodeFor(kNewcomer));
    submitAndSettle();
    ASSERT_EQ(vm->step(), Step::Details);
    // The accepted code leaves a proof in the view model, which creating the account needs.
    EXPECT_TRUE(vm->hasProof());
    EXPECT_EQ(vm->topTitle(), QStringLiteral("Создание аккаунта"));
    EXPECT_EQ(vm->subtitle(), QStringLiteral("Введите имя и придумайте пароль — минимум 10 символов"));
    EXPECT_EQ(vm->submitLabel(), QStringLiteral("Создать аккаунт"));

    vm->name()->setText(QStringLiteral("Newcomer"));
    vm->password()->setText(kTenChars);
    vm->repeat()->setText(kTenChars);
    submitAndSettle();
    EXPECT_TRUE(vm->error().isEmpty());
    // Requires only that the signed-out state was left, not one particular status.
    EXPECT_NE(repo->status(), AuthStatus::Unauthenticated);
    ASSERT_NE(env.auth.accountByEmail(kNewcomer), nullptr);
    EXPECT_EQ(env.auth.accountByEmail(kNewcomer)->displayName, QStringLiteral("Newcomer"));
}

TEST_F(LoginTest, TheMismatchShowsOnceTheRepeatIsAsLongAsAPasswordOfTen)
{
    atDetails();
    // With the name filled in, a blank name can't be the reason why submitting is refused in the
    // mismatch rows.
    vm->name()->setText(QStringLiteral("Ann"));
    // In these rows the text appears when the repetition differs and has ten or more characters:
    // ten against ten and eleven against ten show it, nine against ten and nine against nine do
    // not.
    const struct {
        const char *password;
        const char *repeat;
        bool mismatch;
    } cases[] = {
        {"0123456789", "", false},
        {"0123456789", "012345678", false},   // shorter: still typing
        {"0123456789", "0123456788", true},
        {"0123456789", "01234567890", true},  // longer and different
        {"012345678", "012345679", false},    // below ten: no message
        {"0123456789", "0123456789", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.repeat);
        vm->password()->setText(QString::fromUtf8(c.password));
        vm->repeat()->setText(QString::fromUtf8(c.repeat));
        EXPECT_EQ(vm->errorMessage(),
                  c.mismatch ? QStringLiteral("Пароли не совпадают. Проверьте оба поля") : QString());
        // Checked for mismatches alone, because a row without a message may be blocked for another
        // reason, such as an empty repetition.
        if (c.mismatch)
            EXPECT_FALSE(vm->canSubmit());
    }
}

TEST_F(LoginTest, TheResendCountdownRunsOnTheClockAndTheLinkWaitsForIt)
{
    atOtp();
    EXPECT_EQ(vm->resendSeconds(), 60); // the fake server's interval
    EXPECT_EQ(vm->resendLabel(), QStringLiteral("Отправить ещё раз через 60 с"));
    EXPECT_FALSE(vm->resendEnabled());
    env.clock.advance(std::chrono::seconds(1));
    EXPECT_EQ(vm->resendLabel(), QStringLiteral("Отправить ещё раз через 59 с"));
    // 1 + 58 seconds have passed, so 60 - 59 = 1 is left and the link is still waiting.
    env.clock.advance(std::chrono::seconds(58));
    EXPECT_EQ(vm->resendSeconds(), 1);
    env.clock.advance(std::chrono::seconds(1));
    EXPECT_EQ(vm->resendSeconds(), 0);
    EXPECT_EQ(vm->resendLabel(), QStringLiteral("Отправить код ещё раз"));
    EXPECT_TRUE(vm->resendEnabled());
    // More time after the end must leave the count at zero, not below it.
    env.clock.advance(std::chrono::seconds(5));
    EXPECT_EQ(vm->resendSeconds(), 0);

    // Taken before the resend, to show afterwards that a new code was issued.
    const QString oldCode = env.auth.lastCodeFor(kNewcomer);
    // A half-typed code belongs to the old message, so a successful resend has to empty the field
    // and start again from 60.
    vm->code()->setText(QStringLiteral("12"));
    vm->resend();
    settle();
    EXPECT_EQ(vm->step(), Step::Otp);
    EXPECT_TRUE(vm->code()->text().isEmpty());
    EXPECT_EQ(vm->resendSeconds(), 60);
    EXPECT_NE(env.auth.lastCodeFor(kNewcomer), oldCode);
}

TEST_F(LoginTest, AChallengeWithoutAWaitCountsDownFromSixty)
{
    vm->email()->setText(kNewcomer);
    // A complete challenge except for the waiting time, so the 60 s in the label can only be the
    // default.
    Json body = Json::object();
    body["next"] = "otp";
    body["challengeId"] = "c-plain";
    body["expiresAt"] = "2030-01-01T00:00:00Z";
    env.server.respondNext(QStringLiteral("/v1/auth/email/start"), FakeResponse::json(body));
    submitAndSettle();
    ASSERT_EQ(vm->step(), Step::Otp);
    EXPECT_EQ(vm->resendLabel(), QStringLiteral("Отправить ещё раз через 60 с"));
}

TEST_F(LoginTest, ARetryAfterInAFailureStartsTheCountdown)
{
    atOtp();
    // Lets the first countdown run out, so that the 42 s checked later come from the failure and
    // not from the old wait.
    env.clock.advance(std::chrono::seconds(60));
    ASSERT_TRUE(vm->resendEnabled());
    Json body = Json::parse(R"({"error":{"code":"rate_limited"}})");
    // 42 differs from the default of 60, which shows that the header's value reaches both the text
    // and the countdown.
    env.server.respondNext(QStringLiteral("/v1/auth/email/otp/resend"),
                           FakeResponse::json(body, 429).withHeader("Retry-After", "42"));
    vm->resend();
    settle();
    EXPECT_EQ(vm->error(), QStringLiteral("Слишком много попыток. Повторите через 42 с"));
    EXPECT_EQ(vm->resendSeconds(), 42);
    EXPECT_FALSE(vm->resendEnabled());
    EXPECT_EQ(vm->step(), Step::Otp);
}

TEST_F(LoginTest, FailuresOfTheServerAreShownInItsWordsOrAsSomethingWentWrong)
{
    // The first row is a successful reply with a step the app does not know, which asks for an
    // update; the second is a plain refusal. Both leave the screen at the e-mail step, so the next
    // row can submit again.
    const struct {
        const char *what;
        FakeResponse response;
        const char *text;
    } cases[] = {
        {"unknown next step", FakeResponse::json(Json::parse(R"({"next":"sso"})")),
         "Обновите приложение, чтобы продолжить"},
        {"a refused request", FakeResponse::error(400, QStringLiteral("invalid_request")),
         "Проверьте введённые данные"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        vm->email()->setText(kAnn);
        env.server.respondNext(QStringLiteral("/v1/auth/email/start"), c.response);
        submitAndSettle();
        EXPECT_EQ(vm->error(), QString::fromUtf8(c.text));
        EXPECT_EQ(vm->step(), Step::Email);
        EXPECT_EQ(vm->email()->text(), kAnn);
    }
}

TEST_F(LoginTest, AWrongCodeKeepsTheStepAndTheChallenge)
{
    atOtp();
    // Six digits satisfy the enable rule, so the code goes to the server and is refused there.
    vm->code()->setText(QStringLiteral("000000"));
    submitAndSettle();
    EXPECT_EQ(vm->error(), QStringLiteral("Код не подошёл. Проверьте цифры"));
    EXPECT_EQ(vm->step(), Step::Otp);
    // The challenge must survive the error, or the person could not try another code without
    // starting again.
    EXPECT_TRUE(vm->hasChallenge());
    EXPECT_EQ(vm->code()->text(), QStringLiteral("000000"));
}

TEST_F(LoginTest, AForgottenPasswordIsResetByCode)
{
    atPassword();
    vm->password()->setText(QStringLiteral("forgotten"));
    // atReset() calls atPassword() again. As the screen is already at the password step, the
    // submit in there tries to sign in with "forgotten", and the step is still Password
    // afterwards. Only then is the reset requested.
    atReset();
    // The reset reuses the password field for the new password, so the old attempt must not be
    // left in it.
    EXPECT_TRUE(vm->password()->text().isEmpty());
    EXPECT_EQ(vm->resendSeconds(), 60);
    EXPECT_EQ(vm->subtitle(), QStringLiteral("Код отправлен на ann@example.com"));
    EXPECT_TRUE(vm->showsLogo());
    EXPECT_EQ(vm->submitLabel(), QStringLiteral("Сохранить пароль"));

    vm->code()->setText(env.auth.lastCodeFor(kAnn));
    vm->password()->setText(QStringLiteral("a new password"));
    submitAndSettle();
    EXPECT_TRUE(vm->error().isEmpty());
    EXPECT_EQ(env.auth.accountByEmail(kAnn)->password, QStringLiteral("a new password"));
    EXPECT_NE(repo->status(), AuthStatus::Unauthenticated);
}

TEST_F(LoginTest, OnlyOneOperationRunsAtATime)
{
    vm->email()->setText(kAnn);
    // The held reply keeps the first operation running while the busy state and the second submit
    // are checked.
    env.server.hold(QStringLiteral("/v1/auth/email/start"));
    vm->submit();
    EXPECT_TRUE(vm->busy());
    EXPECT_FALSE(vm->canSubmit());
    EXPECT_FALSE(vm->linksEnabled());
    vm->submit();
    ASSERT_TRUE(env.server.waitForHeld(1));
    env.server.release();
    settle();
    // One request in total, so the second submit was ignored rather than queued for later.
    EXPECT_EQ(env.server.requestCount(QStringLiteral("/v1/auth/email/start")), 1);
    EXPECT_EQ(vm->step(), Step::Password);
}

TEST_F(LoginTest, GoingBackKeepsTheAddressAndForgetsTheRest)
{
    atDetails();
    vm->name()->setText(QStringLiteral("Ann"));
    vm->password()->setText(kTenChars);
    vm->repeat()->setText(kTenChars);
    // Both toggles are switched on so that the checks below can see them fall back to hidden.
    vm->togglePasswordVisible();
    vm->toggleConfirmVisible();
    EXPECT_EQ(vm->passwordToggleTooltip(), QStringLiteral("Скрыть пароль"));
    ASSERT_TRUE(vm->backEnabled());
    vm->back(); // no step page on screen: restarts at once
    EXPECT_EQ(vm->step(), Step::Email);
    EXPECT_EQ(vm->email()->text(), kNewcomer);
    // The name stays along with the address; passwords, code, challenge and proof are dropped.
    EXPECT_EQ(vm->name()->text(), QStringLiteral("Ann"));
    EXPECT_TRUE(vm->password()->text().isEmpty());
    EXPECT_TRUE(vm->repeat()->text().isEmpty());
    EXPECT_TRUE(vm->code()->text().isEmpty());
    EXPECT_FALSE(vm->hasChallenge());
    EXPECT_FALSE(vm->hasProof());
    EXPECT_FALSE(vm->passwordVisible());
    EXPECT_FALSE(vm->confirmVisible());
    EXPECT_EQ(vm->passwordToggleTooltip(), QStringLiteral("Показать пароль"));
    EXPECT_TRUE(vm->error().isEmpty());
}

TEST_F(LoginTest, GoingBackFromTheCodeStopsTheCountdown)
{
    atOtp();
    vm->code()->setText(QStringLiteral("123"));
    vm->restart();
    EXPECT_EQ(vm->resendSeconds(), 0);
    // The timer itself has to be cancelled: a label at zero would not reveal one that is still
    // running.
    EXPECT_EQ(env.clock.pendingTimers(), 0);
    EXPECT_EQ(vm->email()->text(), kNewcomer);
    EXPECT_TRUE(vm->code()->text().isEmpty());
    EXPECT_FALSE(vm->hasChallenge());
    EXPECT_FALSE(vm->backEnabled());
}

TEST_F(LoginTest, AResultForAStepThePersonLeftIsDropped)
{
    atPassword();
    env.server.hold(QStringLiteral("/v1/auth/password/forgot"));
    vm->forgotPassword();
    ASSERT_TRUE(env.server.waitForHeld(1));
    // The held reply belongs to the password step. When it arrives after the restart, it must
    // neither open the reset step nor bring back a challenge or a countdown.
    vm->restart(); // the swipe gesture while the request runs
    env.server.release();
    settle();
    EXPECT_EQ(vm->step(), Step::Email);
    EXPECT_FALSE(vm->hasChallenge());
    EXPECT_EQ(env.clock.pendingTimers(), 0);
}

TEST_F(LoginTest, AScreenThatWentAwayKeepsNothingAndNoTimerRuns)
{
    atOtp();
    // Complete enough to be submitted, but wrong, so the late reply is a failure that must not
    // show up as an error.
    vm->code()->setText(QStringLiteral("000000"));
    env.server.hold(QStringLiteral("/v1/auth/email/otp/verify"));
    vm->submit();
    ASSERT_TRUE(env.server.waitForHeld(1));
    vm->dispose();
    EXPECT_TRUE(vm->email()->text().isEmpty());
    EXPECT_TRUE(vm->code()->text().isEmpty());
    // Read after dispose() and compared after 3 more seconds; a live countdown would have dropped
    // by three.
    const int secondsLeft = vm->resendSeconds();
    env.clock.advance(std::chrono::seconds(3));
    EXPECT_EQ(vm->resendSeconds(), secondsLeft); // the countdown stopped with the screen
    env.server.release();
    // The baseline is not zero, because reaching the code step already finished an operation.
    const int before = actions.finished();
    ASSERT_TRUE(runUntil([&] { return actions.finished() == before + 1; }));
    EXPECT_TRUE(vm->error().isEmpty());
    EXPECT_EQ(vm->step(), Step::Otp);
    vm.reset(); // and deleting it while nothing runs is fine
    // Runs past the full 60 s, so a countdown timer left behind would come due after the view
    // model is gone.
    env.clock.advance(std::chrono::seconds(61));
}

TEST_F(LoginTest, DeletingTheScreenMidRequestLeavesNothingBehind)
{
    atPassword();
    vm->password()->setText(QStringLiteral("wrong"));
    env.server.hold(QStringLiteral("/v1/auth/email/password"));
    vm->submit();
    ASSERT_TRUE(env.server.waitForHeld(1));
    // Waits on the counter again, since vm is null after the reset and settle() would read it.
    const int before = actions.finished();
    vm.reset();
    env.server.release();
    ASSERT_TRUE(runUntil([&] { return actions.finished() == before + 1; }));
    // Neither the screen nor the finished request may leave a timer on the clock.
    EXPECT_EQ(env.clock.pendingTimers(), 0);
}

// A plain TEST, as the rule needs no server or screen. Leading zeros are fine, so "000000" passes;
// five or seven digits fail on length, and "12 456" has six characters but does not read as a
// number.
TEST(OtpRule, SixCharactersThatReadAsAnInteger)
{
    EXPECT_TRUE(isCompleteOtp(QStringLiteral("000000")));
    EXPECT_TRUE(isCompleteOtp(QStringLiteral("123456")));
    EXPECT_FALSE(isCompleteOtp(QStringLiteral("12345")));
    EXPECT_FALSE(isCompleteOtp(QStringLiteral("1234567")));
    EXPECT_FALSE(isCompleteOtp(QStringLiteral("12 456")));
    EXPECT_FALSE(isCompleteOtp(QString()));
}
