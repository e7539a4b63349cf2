/*
 * Turns idle readings and system events into one stored decision and sends it to the server. Timer
 * ticks, resume and return to the foreground go through pollDesktop(), which hands its reading to
 * setDesired(); a suspend calls setDesired() directly. send() is the single way out and drops the
 * frame when the connection is not ready, while the decision stays in m_intent. m_generation
 * separates one started period from the next, so that a late answer cannot act in the wrong one.
 */
#include "features/users/data/device_presence_controller.h"

#include "core/async/spawn.h"
#include "core/json/json.h"
#include "core/platform/app_lifecycle.h"
#include "core/platform/platform_exception.h"
#include "features/realtime/data/realtime_connection.h"
#include "features/realtime/domain/socket_event.h"

#include <QPointer>

namespace quillora {

QString presenceSetFrame(DevicePresenceIntent intent, qint64 revision)
{
    Json frame = Json::object();
    frame["type"] = "presence.set";
    frame["version"] = 1;
    frame["state"] = std::string(enumName(intent));
    frame["revision"] = revision;
    return toQString(writeCompact(frame));
}

DevicePresenceController::DevicePresenceController(RealtimeConnection &realtime,
                                                   SystemIdleSource &idle,
                                                   DesktopPowerSource &power,
                                                   AppLifecycle &lifecycle, Clock &clock,
                                                   QObject *parent)
    : QObject(parent), m_realtime(realtime), m_idle(idle), m_power(power), m_lifecycle(lifecycle),
      m_clock(clock)
{
}

DevicePresenceController::~DevicePresenceController()
{
    stop();
}

void DevicePresenceController::start()
{
    if (m_started)
        return;
    m_started = true;
    ++m_generation;
    // m_intent survives a stop, so clearing this flag makes the first decision count as a change
    // even when it equals the old one.
    m_hasIntent = false;
    m_subscriptions += connect(&m_lifecycle, &AppLifecycle::changed, this,
                               &DevicePresenceController::onLifecycle, Qt::DirectConnection);
    m_subscriptions += connect(&m_realtime, &RealtimeConnection::events, this,
                               &DevicePresenceController::onEvent, Qt::DirectConnection);
    m_subscriptions += connect(&m_power, &DesktopPowerSource::events, this,
                               &DevicePresenceController::onPower, Qt::DirectConnection);
    m_pollTimer = m_clock.periodic(kPollPeriod, this, [this] { poll(); });
    poll();
    syncRenewal();
}

void DevicePresenceController::stop()
{
    if (!m_started)
        return;
    m_started = false;
    // Makes a poll still in flight stale, even if start() runs again before its answer arrives.
    ++m_generation;
    m_pollTimer.cancel();
    m_renewalTimer.cancel();
    m_subscriptions.clear();
}

void DevicePresenceController::setDesired(DevicePresenceIntent intent, bool force)
{
    const bool changed = force || !m_hasIntent || intent != m_intent;
    // The decision is stored even if send() drops the frame, so the next "connection.ready" can
    // deliver it.
    m_hasIntent = true;
    m_intent = intent;
    if (!changed)
        return;
    send();
    // Restarts the 45 s period from this decision, or ends the renewal when it is idle.
    syncRenewal();
}

void DevicePresenceController::syncRenewal()
{
    m_renewalTimer.cancel();
    if (m_started && m_hasIntent && m_intent == DevicePresenceIntent::active)
        m_renewalTimer = m_clock.periodic(kRenewalPeriod, this, [this] { send(); });
}

void DevicePresenceController::poll(bool force)
{
    spawn(pollDesktop(force), "device presence poll");
}

QCoro::Task<> DevicePresenceController::pollDesktop(bool force)
{
    // One query runs at a time: while a slow source is still answering, further ticks return here
    // instead of piling up.
    if (!m_started || m_polling)
        co_return;
    m_polling = true;
    const quint64 generation = m_generation;
    QPointer self(this);
    std::optional<Duration> idleTime;
    try {
        idleTime = co_await m_idle.idleTime();
    } catch (const PlatformException &) {
        // The platform cannot tell now; the next tick asks again.
    } catch (...) {
        if (self)
            m_polling = false;
        throw;
    }
    if (!self)
        co_return;
    // Cleared before the stale check below; otherwise an answer dropped there would leave the flag
    // set and block later polls.
    m_polling = false;
    if (!m_started || generation != m_generation || !idleTime)
        co_return;
    // The comparison is strict: 299 s is still active, exactly 300 s is idle.
    setDesired(*idleTime < kIdleThreshold ? DevicePresenceIntent::active
                                          : DevicePresenceIntent::idle,
               force);
}

void DevicePresenceController::onPower(DesktopPowerEvent event)
{
    if (!m_started)
        return;
    // The forced poll after a resume sends its result even when it matches the stored decision,
    // for example still idle after a suspend.
    if (event == DesktopPowerEvent::suspend)
        setDesired(DevicePresenceIntent::idle);
    else
        poll(true);
}

void DevicePresenceController::onEvent(const SocketEvent &event)
{
    // Tells a newly ready connection the current decision, which otherwise would wait for a change
    // or a renewal.
    if (event.type() == QLatin1String("connection.ready") && m_hasIntent)
        send();
}

void DevicePresenceController::onLifecycle(AppLifecycleState state)
{
    if (m_started && state == AppLifecycleState::Resumed)
        poll();
}

void DevicePresenceController::send()
{
    if (!m_started || m_realtime.status() != RealtimeStatus::Ready)
        return;
    // Raised only after the checks above, so a dropped frame uses no number and each frame handed
    // to the connection has a higher one than the last.
    ++m_revision;
    m_realtime.send(presenceSetFrame(m_intent, m_revision));
}

} // namespace quillora

#include "moc_device_presence_controller.cpp"
