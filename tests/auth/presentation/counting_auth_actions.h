/*
 * Forwards each sign-in operation to RepositoryAuthActions and passes the task it returns through
 * counted(), which awaits it and raises one shared counter. Results and exceptions reach the
 * caller unchanged. A test reads finished() before the reply it waits for, then runs the event
 * loop until the number has grown by one.
 */
#pragma once
// The repository's operations, counted as they finish (successfully or not), so a test can wait
// for the answer of a screen that is already gone.

#include "features/auth/presentation/repository_auth_actions.h"

namespace quillora::test {

class CountingAuthActions final : public AuthActions {
public:
    explicit CountingAuthActions(AuthRepository &repository) : m_inner(repository) {}

    int finished() const { return m_finished; }

    QCoro::Task<EmailStart> startEmail(QString email) override
    {
        co_return co_await counted(m_inner.startEmail(std::move(email)));
    }
    QCoro::Task<> signInWithPassword(QString email, QString password) override
    {
        co_await counted(m_inner.signInWithPassword(std::move(email), std::move(password)));
    }
    QCoro::Task<RegistrationProof> verifyOtp(QString challengeId, QString code) override
    {
        co_return co_await counted(m_inner.verifyOtp(std::move(challengeId), std::move(code)));
    }
    QCoro::Task<OtpChallenge> resendOtp(QString challengeId) override
    {
        co_return co_await counted(m_inner.resendOtp(std::move(challengeId)));
    }
    QCoro::Task<> completeRegistration(QString name, QString password, QString token) override
    {
        co_await counted(m_inner.completeRegistration(std::move(name), std::move(password), std::move(token)));
    }
    QCoro::Task<OtpChallenge> forgotPassword(QString email) override
    {
        co_return co_await counted(m_inner.forgotPassword(std::move(email)));
    }
    QCoro::Task<OtpChallenge> resendPasswordCode(QString challengeId) override
    {
        co_return co_await counted(m_inner.resendPasswordCode(std::move(challengeId)));
    }
    QCoro::Task<> resetPassword(QString challengeId, QString code, QString password) override
    {
        co_await counted(m_inner.resetPassword(std::move(challengeId), std::move(code), std::move(password)));
    }
    QCoro::Task<> changePassword(QString currentPassword, QString newPassword) override
    {
        co_await counted(m_inner.changePassword(std::move(currentPassword), std::move(newPassword)));
    }

private:
    template<typename T>
    QCoro::Task<T> counted(QCoro::Task<T> task)
    {
        // Counting in a destructor covers a normal return and an exception alike, and it happens
        // before the awaiting caller resumes. It would also count a coroutine destroyed while
        // suspended. The guard refers to m_finished, so this object must outlive the operations it
        // started.
        struct Count {
            int &n;
            ~Count() { ++n; }
        } count{m_finished};
        // Operations without a result have nothing to return, so they take the first branch; the
        // others hand their value on.
        if constexpr (std::is_void_v<T>)
            co_await task;
        else
            co_return co_await task;
    }

    RepositoryAuthActions m_inner;
    int m_finished = 0;
};

} // namespace quillora::test
