/*
 * Carries calls both ways between the application and the host's updater. start() installs the
 * handler for host calls and then asks the host to start; setBusy() and checkNow() do nothing
 * until that was answered with true. Outgoing calls share invoke(), which folds refusals into
 * false, and an incoming request goes through answerHost() to prepared(). The object may be
 * destroyed during any await, so the code that resumes checks a QPointer or uses only locals.
 */
#include "features/updates/data/windows_updater.h"

#include "core/async/spawn.h"
#include "core/diagnostics/diagnostic_record.h"
#include "core/util/exception_type_name.h"

#include <QPointer>

namespace quillora {

WindowsUpdater::WindowsUpdater(MethodChannel channel, QString feedUrl, QString publicKey,
                               bool enabled, Clock &clock, QObject *parent)
    : QObject(parent),
      m_channel(std::move(channel)),
      m_feedUrl(std::move(feedUrl)),
      m_publicKey(std::move(publicKey)),
      m_enabled(enabled),
      m_clock(clock)
{
}

QCoro::Task<> WindowsUpdater::start(Prepare prepare)
{
    // m_starting covers the time while "start" is unanswered, when m_started is still false and a
    // second call would otherwise send it again.
    if (!m_enabled || m_started || m_starting)
        co_return;
    m_starting = true;
    m_prepare = std::move(prepare);

    // From now on a "prepareForUpdate" is answered, whatever "start" yields.
    QPointer<WindowsUpdater> guarded(this);
    // The handler holds a QPointer instead of `this`, so a host call that arrives after the
    // updater is destroyed still gets its empty answer.
    m_channel.setMethodCallHandler(
        [guarded](codec::MethodCall call) { return answerHost(guarded, std::move(call)); });

    QPointer self(this);
    const codec::Value arguments(codec::Map{
        {codec::Value("feedUrl"), codec::Value(m_feedUrl.toStdString())},
        {codec::Value("publicKey"), codec::Value(m_publicKey.toStdString())},
    });
    std::optional<bool> answer;
    try {
        answer = co_await invoke(QStringLiteral("start"), arguments);
    } catch (...) {
        // An unexpected failure reaches the caller; a later start may try again.
        if (self)
            m_starting = false;
        throw;
    }
    if (!self)
        co_return;
    m_starting = false;
    // False and no answer both leave the updater unstarted, and a later start() may try again.
    if (answer == std::optional(true)) {
        m_started = true;
        emit startedChanged();
    }
}

QCoro::Task<> WindowsUpdater::setBusy(bool busy)
{
    if (!m_started || m_sentBusy == std::optional(busy))
        co_return;
    // Stored before the await so that a repeat during the call is not sent twice. If true is
    // refused after a later call has stored false, the comparison below leaves that newer value
    // alone.
    m_sentBusy = busy;
    QPointer self(this);
    const std::optional<bool> answer = co_await invoke(QStringLiteral("setBusy"), busy);
    // A refused call did not reach the host's flag: the next change is sent again.
    if (self && answer == std::optional(false) && m_sentBusy == std::optional(busy))
        m_sentBusy.reset();
}

QCoro::Task<> WindowsUpdater::checkNow()
{
    if (!m_started)
        co_return;
    co_await invoke(QStringLiteral("checkForUpdates"));
}

void WindowsUpdater::checkForUpdates()
{
    spawn(checkNow(), "update check");
}

QCoro::Task<std::optional<bool>> WindowsUpdater::invoke(QString method, codec::Value arguments)
{
    codec::Value answer;
    try {
        answer = co_await m_channel.invokeMethod(std::move(method), std::move(arguments));
    } catch (const PlatformException &) {
        co_return false;
    } catch (const MissingPluginException &) {
        co_return false;
    }
    if (const bool *value = answer.get<bool>())
        co_return bool(*value);
    co_return std::nullopt;
}

QCoro::Task<codec::MethodResult> WindowsUpdater::answerHost(QPointer<WindowsUpdater> updater,
                                                            codec::MethodCall call)
{
    if (!updater || call.method != "prepareForUpdate")
        co_return codec::MethodResult::success();
    const bool mayQuit = co_await updater->prepared();
    // The preparation may take long enough for the updater to be destroyed, so the pointer is
    // tested again before confirming.
    if (updater && mayQuit)
        co_await updater->invoke(QStringLiteral("confirmShutdown"));
    co_return codec::MethodResult::success();
}

QCoro::Task<bool> WindowsUpdater::prepared()
{
    // The callable and the clock are taken into locals so that nothing after the await reads a
    // member.
    const Prepare prepare = m_prepare;
    Clock &clock = m_clock;
    // Keeps the exception beyond the catch block, where co_await is not allowed, so that its type
    // can be logged.
    std::exception_ptr failure;
    try {
        co_return co_await prepare();
    } catch (...) {
        failure = std::current_exception();
    }
    DiagnosticFacts facts{{QStringLiteral("reason"), exceptionTypeName(failure)}};
    co_await DiagnosticRecord::write(QStringLiteral("update.shutdown_failed"), std::move(facts),
                                     clock);
    co_return false;
}

} // namespace quillora

#include "moc_windows_updater.cpp"
