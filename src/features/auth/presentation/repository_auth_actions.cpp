/*
 * Passes the screens' sign-in and password operations on to an AuthRepository. The methods are
 * plain functions, not coroutines: none has a co_await or co_return, so the caller awaits the
 * repository's task directly, with no frame of this class in between. The strings arrive by value
 * and are moved on, so no method may read its arguments after the call.
 */
#include "features/auth/presentation/repository_auth_actions.h"

#include "features/auth/data/auth_repository.h"

namespace quillora {

// Each call hands the repository's own task back: its failures reach the screen unchanged.

QCoro::Task<EmailStart> RepositoryAuthActions::startEmail(QString email)
{
    return m_repository.startEmail(std::move(email));
}

QCoro::Task<> RepositoryAuthActions::signInWithPassword(QString email, QString password)
{
    return m_repository.signInWithPassword(std::move(email), std::move(password));
}

QCoro::Task<RegistrationProof> RepositoryAuthActions::verifyOtp(QString challengeId, QString code)
{
    return m_repository.verifyOtp(std::move(challengeId), std::move(code));
}

QCoro::Task<OtpChallenge> RepositoryAuthActions::resendOtp(QString challengeId)
{
    return m_repository.resendOtp(std::move(challengeId));
}

// All three arguments are QStrings, so a swapped pair would still compile. Keep the order display
// name, password, token in step with the repository's method.
QCoro::Task<> RepositoryAuthActions::completeRegistration(QString displayName, QString password,
                                                          QString registrationToken)
{
    return m_repository.completeRegistration(std::move(displayName), std::move(password),
                                             std::move(registrationToken));
}

QCoro::Task<OtpChallenge> RepositoryAuthActions::forgotPassword(QString email)
{
    return m_repository.forgotPassword(std::move(email));
}

QCoro::Task<OtpChallenge> RepositoryAuthActions::resendPasswordCode(QString challengeId)
{
    return m_repository.resendPasswordCode(std::move(challengeId));
}

// The code sits between the challenge id and the new password; here too the compiler can't catch a
// mix-up.
QCoro::Task<> RepositoryAuthActions::resetPassword(QString challengeId, QString code,
                                                   QString password)
{
    return m_repository.resetPassword(std::move(challengeId), std::move(code), std::move(password));
}

QCoro::Task<> RepositoryAuthActions::changePassword(QString currentPassword, QString newPassword)
{
    return m_repository.changePassword(std::move(currentPassword), std::move(newPassword));
}

} // namespace quillora
