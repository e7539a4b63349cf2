/*
 * Drives the sign-in screen as a state machine over one current step. submit, forgotPassword and
 * resend wrap their AuthActions call in a lambda and hand it to run, which holds the busy flag,
 * turns exceptions into the error text and passes on the fence generation current at the start. A
 * lambda that changes state after its call does so only while that generation holds, so restart
 * and dispose drop late results by moving the fence on. The challenge and the proof carry what one
 * step received to the next, and the changed signal makes the view read the properties again.
 */
#include "features/auth/presentation/login_view_model.h"

#include "core/async/spawn.h"
#include "core/util/trim_unicode.h"
#include "features/auth/data/credentials_exception.h"
#include "features/auth/presentation/auth_actions.h"

#include <QPointer>

#include <chrono>

namespace quillora {

namespace {

const QString kSomethingWentWrong = QStringLiteral("Что-то пошло не так");
const QString kUpdateTheApp = QStringLiteral("Обновите приложение, чтобы продолжить");
const QString kPasswordsDiffer = QStringLiteral("Пароли не совпадают. Проверьте оба поля");

// Any fraction of a second is dropped by the cast: 1500 ms would count as 1.
int waitSeconds(const OtpChallenge &challenge)
{
    return int(std::chrono::duration_cast<std::chrono::seconds>(challenge.retryAfter).count());
}

} // namespace

// "012345" passes, as leading zeros still parse; "12a456" and "12345" do not.
bool isCompleteOtp(const QString &code)
{
    if (code.size() != 6)
        return false;
    bool ok = false;
    code.toLongLong(&ok);
    return ok;
}

LoginViewModel::LoginViewModel(AuthActions &actions, Clock &clock, QObject *parent)
    : QObject(parent), m_actions(actions), m_clock(clock)
{
    for (TextEditingController *input : {&m_email, &m_password, &m_repeat, &m_code, &m_name})
        watch(*input);
}

LoginViewModel::~LoginViewModel()
{
    dispose();
}

void LoginViewModel::watch(TextEditingController &input)
{
    // Editing any field clears the error; the controller also reports caret moves, which do not.
    auto last = std::make_shared<QString>(input.text());
    // The text is compared through a shared copy that lives as long as the connection. changed()
    // goes out even without an error to clear, because canSubmit and errorMessage depend on the
    // text.
    connect(&input, &TextEditingController::changed, this, [this, &input, last] {
        if (input.text() == *last)
            return;
        *last = input.text();
        if (!m_error.isEmpty())
            m_error.clear();
        emit changed();
    });
}

QString LoginViewModel::stepName() const
{
    switch (m_step) {
    case Step::Email: return QStringLiteral("email");
    case Step::Password: return QStringLiteral("password");
    case Step::Otp: return QStringLiteral("otp");
    case Step::Details: return QStringLiteral("details");
    case Step::Reset: return QStringLiteral("reset");
    }
    return {};
}

QString LoginViewModel::errorMessage() const
{
    if (!m_error.isEmpty())
        return m_error;
    if (m_step == Step::Details) {
        const QString password = m_password.text();
        const QString repeat = m_repeat.text();
        // Waits until the repetition is as long as the password, so the mismatch does not show
        // during typing. With a password of 10 characters, a wrong repetition is reported from its
        // tenth character on.
        if (password.size() >= kMinNewPasswordLength && repeat.size() >= password.size()
            && repeat != password)
            return kPasswordsDiffer;
    }
    return {};
}

QString LoginViewModel::subtitle() const
{
    switch (m_step) {
    case Step::Email: return {};
    case Step::Password: return trimUnicode(m_email.text());
    case Step::Otp:
    case Step::Reset: return QStringLiteral("Код отправлен на ") + trimUnicode(m_email.text());
    case Step::Details: return QStringLiteral("Введите имя и придумайте пароль — минимум 10 символов");
    }
    return {};
}

QString LoginViewModel::topTitle() const
{
    switch (m_step) {
    case Step::Otp: return QStringLiteral("Подтверждение почты");
    case Step::Details: return QStringLiteral("Создание аккаунта");
    default: return {};
    }
}

bool LoginViewModel::showsLogo() const
{
    return m_step == Step::Email || m_step == Step::Password || m_step == Step::Reset;
}

QString LoginViewModel::submitLabel() const
{
    switch (m_step) {
    case Step::Email: return QStringLiteral("Продолжить");
    case Step::Password: return QStringLiteral("Войти");
    case Step::Otp: return QStringLiteral("Подтвердить");
    case Step::Details: return QStringLiteral("Создать аккаунт");
    case Step::Reset: return QStringLiteral("Сохранить пароль");
    }
    return {};
}

bool LoginViewModel::canSubmit() const
{
    if (m_busy)
        return false;
    switch (m_step) {
    case Step::Email: return trimUnicode(m_email.text()).contains(QLatin1Char('@'));
    // No minimum length here: the limit of 10 applies to passwords being set, not to one that
    // already exists.
    case Step::Password: return !m_password.text().isEmpty();
    case Step::Otp: return isCompleteOtp(m_code.text());
    case Step::Details:
        return !trimUnicode(m_name.text()).isEmpty()
               && m_password.text().size() >= kMinNewPasswordLength
               && m_repeat.text() == m_password.text();
    case Step::Reset:
        return isCompleteOtp(m_code.text()) && m_password.text().size() >= kMinNewPasswordLength;
    }
    return false;
}

QString LoginViewModel::resendLabel() const
{
    if (m_resendSeconds > 0)
        return QStringLiteral("Отправить ещё раз через %1 с").arg(m_resendSeconds);
    return QStringLiteral("Отправить код ещё раз");
}

QString LoginViewModel::passwordToggleTooltip() const
{
    return m_passwordVisible ? QStringLiteral("Скрыть пароль") : QStringLiteral("Показать пароль");
}

QString LoginViewModel::confirmToggleTooltip() const
{
    return m_confirmVisible ? QStringLiteral("Скрыть пароль") : QStringLiteral("Показать пароль");
}

// Reads members, so a coroutine must test its QPointer before calling this after an await.
bool LoginViewModel::current(quint64 generation) const
{
    return !m_disposed && m_fence.isCurrent(generation);
}

void LoginViewModel::submit()
{
    if (m_disposed || !canSubmit())
        return;
    switch (m_step) {
    case Step::Email:
        // The inputs are copied into the lambda's captures, so edits made during the call do not
        // change what is sent.
        spawn(run([this, email = m_email.text()](quint64 generation) -> QCoro::Task<> {
            QPointer self(this);
            const EmailStart start = co_await m_actions.startEmail(email);
            if (!self || !current(generation))
                co_return;
            if (start.next == EmailNextStep::Password) {
                goTo(Step::Password);
            } else if (start.next == EmailNextStep::Otp && start.challenge) {
                // Stored before the step changes, because submitting the code step does nothing
                // without a challenge.
                m_challenge = start.challenge;
                goTo(Step::Otp);
                countdown(waitSeconds(*start.challenge));
            } else {
                // Thrown inside the operation on purpose: run catches it and shows the text like a
                // server refusal. It covers an unknown next step and a code step that came without
                // a challenge.
                throw CredentialsException(kUpdateTheApp);
            }
        }), "sign-in e-mail step");
        break;
    case Step::Password:
        // Nothing follows the await, so this lambda needs neither the generation nor a QPointer.
        spawn(run([this, email = m_email.text(), password = m_password.text()](quint64) -> QCoro::Task<> {
            co_await m_actions.signInWithPassword(email, password);
        }), "sign-in password step");
        break;
    case Step::Otp: {
        if (!m_challenge)
            return;
        // The challenge id is copied too, since restart may reset m_challenge while the call is
        // running.
        spawn(run([this, id = m_challenge->challengeId, code = m_code.text()](quint64 generation) -> QCoro::Task<> {
            QPointer self(this);
            const RegistrationProof proof = co_await m_actions.verifyOtp(id, code);
            if (!self || !current(generation))
                co_return;
            m_proof = proof;
            goTo(Step::Details);
        }), "sign-in code step");
        break;
    }
    case Step::Details: {
        if (!m_proof)
            return;
        spawn(run([this, name = m_name.text(), password = m_password.text(),
                   token = m_proof->registrationToken](quint64) -> QCoro::Task<> {
            co_await m_actions.completeRegistration(name, password, token);
        }), "sign-in registration step");
        break;
    }
    case Step::Reset: {
        if (!m_challenge)
            return;
        spawn(run([this, id = m_challenge->challengeId, code = m_code.text(),
                   password = m_password.text()](quint64) -> QCoro::Task<> {
            co_await m_actions.resetPassword(id, code, password);
        }), "sign-in password reset");
        break;
    }
    }
}

void LoginViewModel::forgotPassword()
{
    if (m_disposed || m_busy || m_step != Step::Password)
        return;
    spawn(run([this, email = m_email.text()](quint64 generation) -> QCoro::Task<> {
        QPointer self(this);
        const OtpChallenge challenge = co_await m_actions.forgotPassword(email);
        if (!self || !current(generation))
            co_return;
        // The reset step uses the same password input for the new password, so the old attempt
        // must not remain in it.
        m_password.clear();
        m_repeat.clear();
        m_challenge = challenge;
        goTo(Step::Reset);
        countdown(waitSeconds(challenge));
    }), "sign-in forgotten password");
}

void LoginViewModel::resend()
{
    if (m_disposed || !showsResend() || !resendEnabled() || !m_challenge)
        return;
    // Fixed before the call starts, so the choice of operation cannot depend on a later change of
    // step.
    const bool reset = m_step == Step::Reset;
    spawn(run([this, reset, id = m_challenge->challengeId](quint64 generation) -> QCoro::Task<> {
        QPointer self(this);
        OtpChallenge challenge;
        if (reset)
            challenge = co_await m_actions.resendPasswordCode(id);
        else
            challenge = co_await m_actions.resendOtp(id);
        if (!self || !current(generation))
            co_return;
        // The typed code belonged to the challenge that is replaced on the next line.
        m_code.clear();
        m_challenge = challenge;
        setError({});
        countdown(waitSeconds(challenge));
    }), "sign-in code resend");
}

// The operation is taken by value because its lambda is itself a coroutine that reads its captures
// after suspending; the copy in this frame keeps them alive until it finishes. A call during
// another operation ends without running anything.
QCoro::Task<> LoginViewModel::run(Operation operation)
{
    if (m_busy || m_disposed)
        co_return;
    // Taken before the call: a restart during the await moves the fence on, and the comparison
    // afterwards then fails.
    const quint64 generation = m_fence.current();
    setBusy(true);
    setError({});
    QPointer self(this);
    try {
        co_await operation(generation);
    } catch (const CredentialsException &failure) {
        if (self && current(generation)) {
            setError(failure.message());
            // A refusal may carry a wait of its own, which replaces the running countdown and
            // keeps the resend link disabled until it ends.
            if (failure.retryAfter())
                countdown(int(std::chrono::duration_cast<std::chrono::seconds>(*failure.retryAfter()).count()));
        }
    } catch (const std::exception &) {
        if (self && current(generation))
            setError(kSomethingWentWrong);
    }
    // Does not ask for the generation: after a restart the old operation still holds the busy
    // flag, and only its end here releases it. Until then new operations are refused, so two never
    // overlap.
    if (self && !m_disposed)
        setBusy(false);
}

void LoginViewModel::countdown(int seconds)
{
    // The earlier timer goes first, or two would count down the same number. With 0 seconds no
    // timer starts and resending is possible at once.
    m_resendTimer.cancel();
    m_resendSeconds = seconds;
    if (seconds > 0)
        m_resendTimer = m_clock.periodic(std::chrono::seconds(1), this, [this] { tick(); });
    emit changed();
}

void LoginViewModel::tick()
{
    if (m_disposed) {
        m_resendTimer.cancel();
        return;
    }
    // Started with 2, the first tick leaves 1 and the second leaves 0, which stops the timer and
    // enables the resend link.
    if (m_resendSeconds > 0)
        --m_resendSeconds;
    if (m_resendSeconds <= 0)
        m_resendTimer.cancel();
    emit changed();
}

// Changes the step and clears the error under one signal. Inputs, challenge and proof are left
// alone, so callers prepare them first.
void LoginViewModel::goTo(Step step)
{
    m_step = step;
    m_error.clear();
    emit changed();
}

void LoginViewModel::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    emit changed();
}

void LoginViewModel::setError(const QString &error)
{
    if (m_error == error)
        return;
    m_error = error;
    emit changed();
}

void LoginViewModel::togglePasswordVisible()
{
    m_passwordVisible = !m_passwordVisible;
    emit changed();
}

void LoginViewModel::toggleConfirmVisible()
{
    m_confirmVisible = !m_confirmVisible;
    emit changed();
}

void LoginViewModel::back()
{
    // Refused while busy, unlike restart, which can be called during an operation.
    if (m_disposed || m_busy || m_step == Step::Email)
        return;
    if (m_swipe.page())
        m_swipe.close();
    else
        restart();
}

void LoginViewModel::restart()
{
    if (m_disposed)
        return;
    // Moved on first, so that a result still on its way is already stale when the state below is
    // reset. The busy flag is left for run to release.
    m_fence.begin();
    m_resendTimer.cancel();
    m_challenge.reset();
    m_proof.reset();
    m_password.clear();
    m_repeat.clear();
    m_code.clear();
    m_step = Step::Email;
    m_error.clear();
    m_resendSeconds = 0;
    m_passwordVisible = false;
    m_confirmVisible = false;
    emit changed();
}

// Goes further than restart: the e-mail and the name are cleared as well.
void LoginViewModel::clearSecrets()
{
    for (TextEditingController *input : {&m_email, &m_password, &m_repeat, &m_code, &m_name})
        input->clear();
    m_challenge.reset();
    m_proof.reset();
}

// The destructor calls this again after the view may have done so; the flag makes the second call
// do nothing. It is set last, after the fence has moved on and the timer has stopped.
void LoginViewModel::dispose()
{
    if (m_disposed)
        return;
    m_fence.begin();
    m_resendTimer.cancel();
    clearSecrets();
    m_disposed = true;
}

} // namespace quillora

#include "moc_login_view_model.cpp"
