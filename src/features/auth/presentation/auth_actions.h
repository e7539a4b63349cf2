#pragma once
// The sign-in and password operations the sign-in and change-password screens call. The product
// runs them on the AuthRepository (RepositoryAuthActions); the gallery shows the screens over a
// canned stand-in. Each failure the person should read arrives as a CredentialsException.

#include "features/auth/domain/email_start.h"
#include "features/auth/domain/otp_challenge.h"
#include "features/auth/domain/registration_proof.h"

#include <QCoroTask>
#include <QString>

namespace quillora {

class AuthActions {
public:
    virtual ~AuthActions() = default;

    virtual QCoro::Task<EmailStart> startEmail(QString email) = 0;
    virtual QCoro::Task<> signInWithPassword(QString email, QString password) = 0;
    virtual QCoro::Task<RegistrationProof> verifyOtp(QString challengeId, QString code) = 0;
    virtual QCoro::Task<OtpChallenge> resendOtp(QString challengeId) = 0;
    virtual QCoro::Task<> completeRegistration(QString displayName, QString password,
                                               QString registrationToken) = 0;
    virtual QCoro::Task<OtpChallenge> forgotPassword(QString email) = 0;
    virtual QCoro::Task<OtpChallenge> resendPasswordCode(QString challengeId) = 0;
    virtual QCoro::Task<> resetPassword(QString challengeId, QString code, QString password) = 0;
    virtual QCoro::Task<> changePassword(QString currentPassword, QString newPassword) = 0;
};

} // namespace quillora
