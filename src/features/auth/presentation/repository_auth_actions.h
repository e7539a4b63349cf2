#pragma once
// The screens' sign-in and password operations, run by the AuthRepository that owns the
// sign-in state. The repository must outlive this object.

#include "features/auth/presentation/auth_actions.h"

namespace quillora {

class AuthRepository;

class RepositoryAuthActions final : public AuthActions {
public:
    explicit RepositoryAuthActions(AuthRepository &repository) : m_repository(repository) {}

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

private:
    AuthRepository &m_repository;
};

} // namespace quillora
