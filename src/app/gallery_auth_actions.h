#pragma once
// Sign-in operations that answer at once, for showing the sign-in screens in the gallery (and
// drawing them in render tests) without a server: an address starting with "ann" has a
// password, any other is new; every password is refused; codes, registration and resets go
// through; a new code may be asked for after 60 s; a password change finds no connection.

#include "features/auth/presentation/auth_actions.h"

namespace quillora {

class GalleryAuthActions final : public AuthActions {
public:
    QCoro::Task<EmailStart> startEmail(QString email) override;
    QCoro::Task<> signInWithPassword(QString email, QString password) override;
    QCoro::Task<RegistrationProof> verifyOtp(QString challengeId, QString code) override;
    QCoro::Task<OtpChallenge> resendOtp(QString challengeId) override;
    QCoro::Task<> completeRegistration(QString displayName, QString password,
                                       QString registrationToken) override;
    QCoro::Task<OtpChallenge> forgotPassword(QString email) override;
    QCoro::Task<OtpChallenge> resendPasswordCode(QString challengeId) override;
    QCoro::Task<> resetPassword(QString challengeId, QString code, QString password) override;
    QCoro::Task<> changePassword(QString currentPassword, QString newPassword) override;
};

} // namespace quillora
