#pragma once
// REST client of the e-mail sign-in steps, registration, password reset and change, and account
// deletion. Every refusal becomes a CredentialsException with the text the sign-in screens show.

#include "core/net/http_client.h"
#include "core/time/clock.h"
#include "features/auth/domain/email_start.h"
#include "features/auth/domain/otp_challenge.h"
#include "features/auth/domain/registration_proof.h"
#include "features/auth/domain/signed_in_session.h"

#include <QString>
#include <QUrl>

namespace quillora {

class CredentialsApi {
public:
    CredentialsApi(QUrl baseUrl, HttpClient &client, Clock &clock);

    QCoro::Task<EmailStart> startEmail(QString email);
    QCoro::Task<SignedInSession> signInWithPassword(QString email, QString password);
    QCoro::Task<RegistrationProof> verifyOtp(QString challengeId, QString code);
    QCoro::Task<OtpChallenge> resendOtp(QString challengeId);
    QCoro::Task<SignedInSession> completeRegistration(QString displayName, QString password,
                                                      QString registrationToken);
    QCoro::Task<OtpChallenge> forgotPassword(QString email);
    QCoro::Task<OtpChallenge> resendPasswordCode(QString challengeId);
    QCoro::Task<SignedInSession> resetPassword(QString challengeId, QString code,
                                               QString password);
    QCoro::Task<> changePassword(QString currentPassword, QString newPassword, QString token);
    QCoro::Task<> deleteAccount(QString token);

private:
    struct Call;
    // Sends `call` and gives the decoded body of a successful reply, or raises the refusal.
    QCoro::Task<Json> exchange(Call call);

    QUrl m_baseUrl;
    HttpClient &m_client;
    Clock &m_clock;
};

} // namespace quillora
