#pragma once
// The sign-in screen's state and rules: the e-mail step, then the password of an existing
// account, or the e-mail code and the name and password of a new one, and the reset of a
// forgotten password by a code. Every step calls one operation of AuthActions; the operations
// that sign in change the sign-in state, and the router replaces the screen. LoginScreen.qml only
// lays this object out.
//
// The five inputs are owned here. Passwords and codes are never logged; dispose() (and the
// destructor) clears every input and stops the resend countdown.

#include "core/async/operation_fence.h"
#include "core/time/clock.h"
#include "ui/kit/swipe_back_state.h"
#include "ui/kit/text_editing_controller.h"
#include "features/auth/domain/otp_challenge.h"
#include "features/auth/domain/registration_proof.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace quillora {

class AuthActions;

inline constexpr int kMinNewPasswordLength = 10;

// OtpRule.isComplete: exactly six characters that read as an integer.
bool isCompleteOtp(const QString &code);

class LoginViewModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(Step step READ step NOTIFY changed)
    // "email", "password", "otp", "details" or "reset", for the view's layout.
    Q_PROPERTY(QString stepName READ stepName NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    // The failure of the last operation; empty when none.
    Q_PROPERTY(QString error READ error NOTIFY changed)
    // What the error box shows: the error, or in `details` the mismatch of the two passwords.
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY changed)
    Q_PROPERTY(int resendSeconds READ resendSeconds NOTIFY changed)
    Q_PROPERTY(bool passwordVisible READ passwordVisible NOTIFY changed)
    Q_PROPERTY(bool confirmVisible READ confirmVisible NOTIFY changed)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)
    Q_PROPERTY(QString topTitle READ topTitle NOTIFY changed)
    Q_PROPERTY(bool showsLogo READ showsLogo NOTIFY changed)
    Q_PROPERTY(QString submitLabel READ submitLabel NOTIFY changed)
    Q_PROPERTY(bool canSubmit READ canSubmit NOTIFY changed)
    Q_PROPERTY(bool showsForgotPassword READ showsForgotPassword NOTIFY changed)
    Q_PROPERTY(bool showsResend READ showsResend NOTIFY changed)
    Q_PROPERTY(QString resendLabel READ resendLabel NOTIFY changed)
    Q_PROPERTY(bool resendEnabled READ resendEnabled NOTIFY changed)
    Q_PROPERTY(bool linksEnabled READ linksEnabled NOTIFY changed)
    Q_PROPERTY(bool backEnabled READ backEnabled NOTIFY changed)
    Q_PROPERTY(QString passwordToggleTooltip READ passwordToggleTooltip NOTIFY changed)
    Q_PROPERTY(QString confirmToggleTooltip READ confirmToggleTooltip NOTIFY changed)
    Q_PROPERTY(quillora::TextEditingController *email READ email CONSTANT)
    Q_PROPERTY(quillora::TextEditingController *password READ password CONSTANT)
    Q_PROPERTY(quillora::TextEditingController *repeat READ repeat CONSTANT)
    Q_PROPERTY(quillora::TextEditingController *code READ code CONSTANT)
    Q_PROPERTY(quillora::TextEditingController *name READ name CONSTANT)
    Q_PROPERTY(quillora::SwipeBackController *swipe READ swipe CONSTANT)

public:
    enum class Step { Email, Password, Otp, Details, Reset };
    Q_ENUM(Step)

    // `actions` and `clock` must outlive this object.
    LoginViewModel(AuthActions &actions, Clock &clock, QObject *parent = nullptr);
    ~LoginViewModel() override;

    Step step() const { return m_step; }
    QString stepName() const;
    bool busy() const { return m_busy; }
    QString error() const { return m_error; }
    QString errorMessage() const;
    int resendSeconds() const { return m_resendSeconds; }
    bool passwordVisible() const { return m_passwordVisible; }
    bool confirmVisible() const { return m_confirmVisible; }
    QString subtitle() const;
    QString topTitle() const;
    bool showsLogo() const;
    QString submitLabel() const;
    bool canSubmit() const;
    bool showsForgotPassword() const { return m_step == Step::Password; }
    bool showsResend() const { return m_step == Step::Otp || m_step == Step::Reset; }
    QString resendLabel() const;
    bool resendEnabled() const { return !m_busy && m_resendSeconds <= 0; }
    bool linksEnabled() const { return !m_busy; }
    bool backEnabled() const { return !m_busy && m_step != Step::Email; }
    QString passwordToggleTooltip() const;
    QString confirmToggleTooltip() const;
    bool hasChallenge() const { return m_challenge.has_value(); }
    bool hasProof() const { return m_proof.has_value(); }

    TextEditingController *email() { return &m_email; }
    TextEditingController *password() { return &m_password; }
    TextEditingController *repeat() { return &m_repeat; }
    TextEditingController *code() { return &m_code; }
    TextEditingController *name() { return &m_name; }
    SwipeBackController *swipe() { return &m_swipe; }

    // A failure known before any step ran (a server address the client may not use): shown in
    // the error box until an input changes or a step runs.
    void showFailure(const QString &message) { setError(message); }

    // The step's submit (button, Enter, the sixth digit); nothing unless canSubmit.
    Q_INVOKABLE void submit();
    // "Забыли пароль?" of the password step.
    Q_INVOKABLE void forgotPassword();
    // The resend link of the code steps.
    Q_INVOKABLE void resend();
    Q_INVOKABLE void togglePasswordVisible();
    Q_INVOKABLE void toggleConfirmVisible();
    // The back button: slides the step away through the swipe controller, which then restarts;
    // restarts at once when no step page is attached.
    Q_INVOKABLE void back();
    // Back to the e-mail step: stops the countdown, forgets the challenge and the proof, clears
    // the password, repeat and code inputs (the e-mail and the name stay).
    Q_INVOKABLE void restart();
    // The screen went away: stops the countdown and clears every input; late results change
    // nothing.
    Q_INVOKABLE void dispose();

signals:
    void changed();

private:
    using Operation = std::function<QCoro::Task<>(quint64)>;
    QCoro::Task<> run(Operation operation);
    void countdown(int seconds);
    void tick();
    void goTo(Step step);
    void setBusy(bool busy);
    void setError(const QString &error);
    void clearSecrets();
    void watch(TextEditingController &input);
    bool current(quint64 generation) const;

    AuthActions &m_actions;
    Clock &m_clock;
    Step m_step = Step::Email;
    bool m_busy = false;
    QString m_error;
    std::optional<OtpChallenge> m_challenge;
    std::optional<RegistrationProof> m_proof;
    int m_resendSeconds = 0;
    Timer m_resendTimer;
    bool m_passwordVisible = false;
    bool m_confirmVisible = false;
    TextEditingController m_email;
    TextEditingController m_password;
    TextEditingController m_repeat;
    TextEditingController m_code;
    TextEditingController m_name;
    SwipeBackController m_swipe;
    // Moved on by every restart, so a result that arrives for a step the person left is dropped.
    OperationFence m_fence;
    bool m_disposed = false;
};

} // namespace quillora
