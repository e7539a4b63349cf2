#pragma once
// The application's side of the host's updater. The host program drives the updater library
// (feed, download, signature check, install); the application starts it over the method
// channel "dev.vyt.quillora/updater", tells it whether a call is running (while busy the host
// tells its updater that the program cannot quit now), asks for a check on the user's request,
// and answers the host's "prepareForUpdate" by running the preparation it was started with and,
// when that allows it, confirming with "confirmShutdown" (the host then quits).
//
// Methods on the channel (standard method codec):
//   start            app -> host  {"feedUrl", "publicKey"}  -> bool: the updater runs
//   checkForUpdates  app -> host  none                      -> not read
//   setBusy          app -> host  bool                      -> not read
//   confirmShutdown  app -> host  none                      -> not read
//   prepareForUpdate host -> app  none                      <- empty, once handled
//
// A call that the host refuses with an error, or that nobody serves, counts as false and is not
// shown to anyone. The public key is the updater's verification key (public by nature); no
// signing key ever lives in the application.

#include "core/platform/method_channel.h"
#include "core/time/clock.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

namespace quillora {

inline constexpr char kUpdaterChannelName[] = "dev.vyt.quillora/updater";

class WindowsUpdater : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool started READ started NOTIFY startedChanged)
public:
    // Yields true when the application may quit now for the install.
    using Prepare = std::function<QCoro::Task<bool>()>;

    // `feedUrl`: the HTTPS address of the appcast; `publicKey`: the 44-character Base64 text of
    // the Ed25519 key that verifies downloads; `enabled`: whether this platform's host has an
    // updater. `clock` stamps the diagnostics records.
    WindowsUpdater(MethodChannel channel, QString feedUrl, QString publicKey, bool enabled,
                   Clock &clock, QObject *parent = nullptr);

    const QString &feedUrl() const { return m_feedUrl; }
    const QString &publicKey() const { return m_publicKey; }
    bool enabled() const { return m_enabled; }
    // False until the host answered "start" with true; never goes back.
    bool started() const { return m_started; }

    // When enabled and not started (nor starting): installs the handler of the host's calls,
    // then sends "start"; started = the host's answer is true.
    QCoro::Task<> start(Prepare prepare);
    // Once started: sends "setBusy" when `busy` differs from the value last sent. Before that it
    // does nothing, and the value is not kept for later.
    QCoro::Task<> setBusy(bool busy);
    // Once started: sends "checkForUpdates".
    QCoro::Task<> checkNow();
    // checkNow for the settings entry, not awaited.
    Q_INVOKABLE void checkForUpdates();

signals:
    void startedChanged();

private:
    // The host's answer: a bool, none when it answered without one (or with another type), or
    // false when it refused the call or nobody serves the channel. Other failures pass on.
    QCoro::Task<std::optional<bool>> invoke(QString method, codec::Value arguments = {});
    // Answers a call of the host with an empty result once it has been handled; only
    // "prepareForUpdate" does anything.
    static QCoro::Task<codec::MethodResult> answerHost(QPointer<WindowsUpdater> updater,
                                                       codec::MethodCall call);
    // The preparation's answer; a failure is logged as "update.shutdown_failed" and is false.
    QCoro::Task<bool> prepared();

    MethodChannel m_channel;
    QString m_feedUrl;
    QString m_publicKey;
    bool m_enabled;
    Clock &m_clock;
    Prepare m_prepare;
    bool m_started = false;
    bool m_starting = false;
    std::optional<bool> m_sentBusy;
};

} // namespace quillora
