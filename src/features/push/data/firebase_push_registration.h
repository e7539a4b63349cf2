#pragma once
// Keeps the server's record of this installation as a push target current: obtains the push
// token and registers it for the signed-in session and workspace, again whenever the push
// service hands out a new token, and retries every 5 s after a failure for as long as it stays
// started. A start or resume within 15 minutes of a successful registration of the same token
// sends nothing. Concurrent starts, resumes and token refreshes share one token request and
// one registration request; a registration made with the access token of a session that has
// since changed does not count as done.
//
// The root starts it when the session first becomes authenticated and again when the
// application returns to the front, stops it with unregistration at sign-out or account
// deletion, and without at its own disposal. This build gives the root none.

#include "core/async/shared_task.h"
#include "core/time/clock.h"
#include "features/push/data/push_device_api.h"
#include "features/push/data/push_device_storage.h"
#include "features/push/data/push_token_source.h"

#include <QObject>

#include <functional>
#include <optional>

namespace quillora {

class FirebasePushRegistration : public QObject {
    Q_OBJECT
public:
    using TextReader = std::function<std::optional<QString>()>;

    static constexpr Duration kRetryDelay = std::chrono::seconds(5);
    static constexpr Duration kFreshFor = std::chrono::minutes(15);

    struct StopOptions {
        std::optional<QString> sessionToken;
        std::optional<QString> workspaceId;
        bool unregister = false;
    };

    FirebasePushRegistration(PushDeviceApi &api, PushTokenSource &tokenSource,
                             PushDeviceStorage &storage, Clock &clock, QObject *parent = nullptr);

    // Keeps the readers (a later start replaces them); the first start after a stop reads the
    // device id (once per process) and follows the token refreshes. Then obtains a token and
    // registers it; awaiting it waits for that attempt. A failure to read the device id leaves
    // the registration stopped and reaches the caller.
    QCoro::Task<> start(TextReader sessionTokenReader, TextReader workspaceIdReader);
    // Forgets the session and what was registered; with `unregister`, a session token, a
    // workspace id and a known device id, removes the device record (a failure is ignored).
    QCoro::Task<> stop(StopOptions options);
    QCoro::Task<> dispose();

    bool isStarted() const { return m_started; }
    const std::optional<QString> &deviceId() const { return m_deviceId; }
    const std::optional<QString> &registeredToken() const { return m_registeredToken; }

private:
    QCoro::Task<> obtainAndRegister();
    QCoro::Task<> obtainOnce(quint64 attempt);
    QCoro::Task<> requestAndRegister();
    QCoro::Task<> registerToken(QString token);
    QCoro::Task<> sendRegistration(QString deviceId, QString accessToken, QString token,
                                   QString workspaceId);
    bool recentlyRegistered(const QString &token) const;
    void scheduleRetry();
    std::optional<QString> read(const TextReader &reader) const;

    PushDeviceApi &m_api;
    PushTokenSource &m_tokenSource;
    PushDeviceStorage &m_storage;
    Clock &m_clock;

    TextReader m_sessionTokenReader;
    TextReader m_workspaceIdReader;
    std::optional<QString> m_deviceId;
    SharedTask<QString> m_readingDeviceId;
    bool m_started = false;
    QMetaObject::Connection m_tokenRefresh;
    Timer m_retryTimer;

    SharedTask<> m_obtaining;
    quint64 m_obtainingAttempt = 0;
    SharedTask<> m_sending;
    std::optional<QString> m_sendingToken;
    quint64 m_sendingAttempt = 0;

    std::optional<QString> m_registeredToken;
    std::optional<Instant> m_registeredAt;
};

} // namespace quillora
