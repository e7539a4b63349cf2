/*
 * Obtains a push token and registers it with the server together with the device id, session token
 * and workspace. A start reads the device id, follows token refreshes and then requests a token;
 * both sources of tokens meet in registerToken, which sends the registration. Work in progress is
 * held in shared tasks that later callers join. Ordinary failures lead to a timed retry, while
 * stop clears the started flag that resumed steps check.
 */
#include "features/push/data/firebase_push_registration.h"

#include "core/async/spawn.h"

#include <QPointer>

namespace quillora {

FirebasePushRegistration::FirebasePushRegistration(PushDeviceApi &api,
                                                   PushTokenSource &tokenSource,
                                                   PushDeviceStorage &storage, Clock &clock,
                                                   QObject *parent)
    : QObject(parent), m_api(api), m_tokenSource(tokenSource), m_storage(storage), m_clock(clock)
{
}

// A missing reader, a missing value and an empty text all come out as no value, so callers need a
// single test.
std::optional<QString> FirebasePushRegistration::read(const TextReader &reader) const
{
    std::optional<QString> value = reader ? reader() : std::nullopt;
    if (value && value->isEmpty())
        return std::nullopt;
    return value;
}

QCoro::Task<> FirebasePushRegistration::start(TextReader sessionTokenReader,
                                              TextReader workspaceIdReader)
{
    m_sessionTokenReader = std::move(sessionTokenReader);
    m_workspaceIdReader = std::move(workspaceIdReader);
    QPointer self(this);
    if (!m_started) {
        m_started = true;
        if (!m_deviceId) {
            // A start that follows a stop while the id is still being read joins that read instead
            // of launching a second one.
            if (!m_readingDeviceId.isValid())
                m_readingDeviceId = SharedTask<QString>(m_storage.readOrCreateDeviceId());
            const SharedTask<QString> reading = m_readingDeviceId;
            std::exception_ptr failure;
            QString deviceId;
            try {
                deviceId = co_await reading;
            } catch (...) {
                failure = std::current_exception();
            }
            // The object may have been destroyed during the await, so self is tested before any
            // member is touched.
            if (!self)
                co_return;
            m_readingDeviceId = {};
            if (failure) {
                // Without the device id nothing can be registered: the next start tries again.
                m_started = false;
                std::rethrow_exception(failure);
            }
            m_deviceId = deviceId;
            if (!m_started)
                co_return; // stopped meanwhile
        }
        // Two starts separated by a stop can both reach this point after sharing one read; the
        // test keeps a single connection, so a refreshed token is handled once.
        if (!m_tokenRefresh) {
            m_tokenRefresh = connect(&m_tokenSource, &PushTokenSource::tokenRefreshed, this,
                                     [this](const QString &token) {
                                         spawn(registerToken(token), "push token refresh");
                                     });
        }
    }
    co_await obtainAndRegister();
}

QCoro::Task<> FirebasePushRegistration::obtainAndRegister()
{
    if (!m_started)
        co_return;
    if (!m_obtaining.isValid()) {
        const quint64 attempt = ++m_obtainingAttempt;
        SharedTask<> obtaining(obtainOnce(attempt));
        // The task runs eagerly up to its first suspension. If it has already finished, its own
        // clean-up is over, and storing it would make later calls join a finished task instead of
        // requesting a token.
        if (!obtaining.isCompleted())
            m_obtaining = obtaining;
    }
    const SharedTask<> obtaining = m_obtaining;
    if (obtaining.isValid())
        co_await obtaining;
}

QCoro::Task<> FirebasePushRegistration::obtainOnce(quint64 attempt)
{
    QPointer self(this);
    std::exception_ptr failure;
    try {
        co_await requestAndRegister();
    } catch (...) {
        failure = std::current_exception();
    }
    // Only the latest attempt may empty the slot, so an older one cannot remove its successor's
    // task.
    if (self && m_obtainingAttempt == attempt)
        m_obtaining = {};
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<> FirebasePushRegistration::requestAndRegister()
{
    if (!m_started)
        co_return;
    QPointer self(this);
    bool failed = false;
    try {
        const std::optional<QString> token = co_await m_tokenSource.requestToken();
        if (!self || !token || token->isEmpty())
            co_return; // no permission, or no token: nothing to register, nothing to retry
        co_await registerToken(*token);
    } catch (const std::logic_error &) {
        throw;
    } catch (const std::exception &) {
        failed = true;
    }
    if (failed && self && m_started)
        scheduleRetry();
}

QCoro::Task<> FirebasePushRegistration::registerToken(QString token)
{
    if (recentlyRegistered(token))
        co_return;
    QPointer self(this);
    // Waits for the registration under way before deciding. A second call with the same token
    // normally finds it fresh afterwards and sends nothing.
    if (m_sending.isValid()) {
        const SharedTask<> sending = m_sending;
        co_await sending;
        if (!self || recentlyRegistered(token))
            co_return;
    }
    // Read after the wait, so the request carries the session and workspace current at this
    // moment.
    const std::optional<QString> accessToken = read(m_sessionTokenReader);
    const std::optional<QString> workspaceId = read(m_workspaceIdReader);
    if (!m_started || !accessToken || !workspaceId || !m_deviceId)
        co_return;
    // Several callers may have waited above; the first to resume may already be sending this
    // token, and the others join it.
    if (m_sending.isValid() && m_sendingToken == token) {
        const SharedTask<> sending = m_sending;
        co_await sending;
        co_return;
    }

    const quint64 attempt = ++m_sendingAttempt;
    const SharedTask<> sending(sendRegistration(*m_deviceId, *accessToken, token, *workspaceId));
    if (!sending.isCompleted()) {
        m_sending = sending;
        m_sendingToken = token;
    }
    co_await sending;
    // If attempt 5 began before attempt 4 resumed here, the numbers differ and 4 leaves the slot
    // of 5 alone.
    if (self && m_sendingAttempt == attempt) {
        m_sending = {};
        m_sendingToken.reset();
    }
}

QCoro::Task<> FirebasePushRegistration::sendRegistration(QString deviceId, QString accessToken,
                                                         QString token, QString workspaceId)
{
    QPointer self(this);
    bool registered = false;
    try {
        co_await m_api.registerDevice(deviceId, accessToken, token, workspaceId);
        registered = true;
    } catch (const std::logic_error &) {
        throw;
    } catch (const std::exception &) {
        // Retried below while the registration stays started.
    }
    if (!self || !m_started)
        co_return;
    // The failure ends here with a retry scheduled, so callers awaiting the registration do not
    // see it as an exception.
    if (!registered) {
        scheduleRetry();
        co_return;
    }
    // A registration made for a session that has since changed does not count.
    if (read(m_sessionTokenReader) == accessToken) {
        m_registeredToken = token;
        m_registeredAt = m_clock.now();
    }
}

// A different token is never fresh, and an age of exactly kFreshFor already counts as stale.
bool FirebasePushRegistration::recentlyRegistered(const QString &token) const
{
    return m_registeredToken == token && m_registeredAt
           && m_clock.now() - *m_registeredAt < kFreshFor;
}

// The retry starts over with a token request instead of reusing the token that failed.
void FirebasePushRegistration::scheduleRetry()
{
    m_retryTimer = m_clock.singleShot(kRetryDelay, this, [this] {
        spawn(obtainAndRegister(), "push registration retry");
    });
}

// Local state is cleared before the first await, so steps still in flight find the registration
// stopped when they resume. The device id is kept for the next start. Unregistering takes its
// session and workspace from the options, since the readers are already dropped.
QCoro::Task<> FirebasePushRegistration::stop(StopOptions options)
{
    m_started = false;
    m_sessionTokenReader = {};
    m_workspaceIdReader = {};
    m_retryTimer.cancel();
    m_registeredToken.reset();
    m_registeredAt.reset();
    disconnect(m_tokenRefresh);
    m_tokenRefresh = {};

    const bool given = options.sessionToken && !options.sessionToken->isEmpty()
                       && options.workspaceId && !options.workspaceId->isEmpty();
    if (!options.unregister || !given || !m_deviceId)
        co_return;
    try {
        co_await m_api.unregisterDevice(*m_deviceId, *options.sessionToken, *options.workspaceId);
    } catch (const std::logic_error &) {
        throw;
    } catch (const std::exception &) {
        // The sign-out goes on; the server forgets the device with the session.
    }
}

// Goes through stop, so the retry timer and the refresh connection end here too.
QCoro::Task<> FirebasePushRegistration::dispose()
{
    StopOptions withoutUnregistration;
    co_await stop(std::move(withoutUnregistration));
}

} // namespace quillora

#include "moc_firebase_push_registration.cpp"
