/*
 * Canned coroutine answers for the sign-in operations. No body awaits anything or keeps state, so
 * the calls work in any order, and the ids, codes and passwords passed in are ignored.
 */
#include "app/gallery_auth_actions.h"

#include "core/util/trim_unicode.h"
#include "features/auth/data/credentials_exception.h"

namespace quillora {

namespace {

OtpChallenge demoChallenge()
{
    return OtpChallenge{QStringLiteral("gallery-challenge"), std::chrono::seconds(60)};
}

} // namespace

QCoro::Task<EmailStart> GalleryAuthActions::startEmail(QString email)
{
    // The match is made after trimming and is case-sensitive: " anna@x" leads to the password
    // step, "Anna@x" to a code.
    if (trimUnicode(email).startsWith(QLatin1String("ann")))
        co_return EmailStart{EmailNextStep::Password, std::nullopt};
    co_return EmailStart{EmailNextStep::Otp, demoChallenge()};
}

QCoro::Task<> GalleryAuthActions::signInWithPassword(QString, QString)
{
    throw CredentialsException(QStringLiteral("Неверная почта или пароль"),
                               QStringLiteral("invalid_credentials"));
    // Never reached, but a body needs a co_ keyword to be a coroutine. Without it the exception
    // would leave the call itself instead of being stored in the task and rethrown to whoever
    // awaits it.
    co_return;
}

QCoro::Task<RegistrationProof> GalleryAuthActions::verifyOtp(QString, QString)
{
    co_return RegistrationProof{QStringLiteral("gallery-proof")};
}

QCoro::Task<OtpChallenge> GalleryAuthActions::resendOtp(QString)
{
    co_return demoChallenge();
}

QCoro::Task<> GalleryAuthActions::completeRegistration(QString, QString, QString)
{
    co_return;
}

QCoro::Task<OtpChallenge> GalleryAuthActions::forgotPassword(QString)
{
    co_return demoChallenge();
}

QCoro::Task<OtpChallenge> GalleryAuthActions::resendPasswordCode(QString)
{
    co_return demoChallenge();
}

QCoro::Task<> GalleryAuthActions::resetPassword(QString, QString, QString)
{
    co_return;
}

QCoro::Task<> GalleryAuthActions::changePassword(QString, QString)
{
    throw CredentialsException(QStringLiteral("Нет соединения"));
    // Keeps this a coroutine, as in signInWithPassword.
    co_return;
}

} // namespace quillora
