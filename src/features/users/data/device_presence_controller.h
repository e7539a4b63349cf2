#pragma once
// Tells the server whether the person is active at this device or idle. While started it asks
// the idle source every second how long the system has had no user input: below 300 s the
// device is active, from 300 s on idle. A system suspend counts as idle at once; a resume and
// the application's return to the foreground look again at once. Each decision that changes
// is sent as the client command "presence.set"; while active the decision is repeated every
// 45 s, and it is sent again whenever the realtime connection announces "connection.ready".
// Frames go out only while the connection is ready; nothing is queued.
//
// An idle time the source cannot tell keeps the last decision (before the first decision,
// nothing is sent).

#include "core/async/subscriptions.h"
#include "core/time/clock.h"
#include "core/util/enum_names.h"
#include "features/users/data/system_idle_source.h"

#include <QObject>
#include <QString>

namespace quillora {

class AppLifecycle;
class RealtimeConnection;
class SocketEvent;
enum class AppLifecycleState;

enum class DevicePresenceIntent { active, idle };
QUILLORA_ENUM_NAMES(DevicePresenceIntent,
                    {DevicePresenceIntent::active, "active"},
                    {DevicePresenceIntent::idle, "idle"});

// {"type":"presence.set","version":1,"state":<intent>,"revision":<revision>}
QString presenceSetFrame(DevicePresenceIntent intent, qint64 revision);

class DevicePresenceController : public QObject {
    Q_OBJECT
public:
    static constexpr Duration kIdleThreshold = std::chrono::seconds(300);
    static constexpr Duration kRenewalPeriod = std::chrono::seconds(45);
    static constexpr Duration kPollPeriod = std::chrono::seconds(1);

    // Every argument must outlive the controller.
    DevicePresenceController(RealtimeConnection &realtime, SystemIdleSource &idle,
                             DesktopPowerSource &power, AppLifecycle &lifecycle, Clock &clock,
                             QObject *parent = nullptr);
    ~DevicePresenceController() override;

    // Nothing while started. Otherwise subscribes to the connection's events, the power
    // events and the lifecycle, starts the 1 s poll and polls once at once; the first decision
    // is always sent.
    void start();
    // Nothing while stopped. Otherwise cancels the timers and subscriptions; no frame is sent,
    // and an idle-time answer still on its way is dropped. The last decision and the revision
    // are kept.
    void stop();

    bool isStarted() const { return m_started; }
    DevicePresenceIntent intent() const { return m_intent; }
    bool hasIntent() const { return m_hasIntent; }
    // Presence frames sent in this controller's life; never reset.
    qint64 revision() const { return m_revision; }

private:
    void setDesired(DevicePresenceIntent intent, bool force = false);
    void syncRenewal();
    QCoro::Task<> pollDesktop(bool force = false);
    void poll(bool force = false);
    void onPower(DesktopPowerEvent event);
    void onEvent(const SocketEvent &event);
    void onLifecycle(AppLifecycleState state);
    void send();

    RealtimeConnection &m_realtime;
    SystemIdleSource &m_idle;
    DesktopPowerSource &m_power;
    AppLifecycle &m_lifecycle;
    Clock &m_clock;

    DevicePresenceIntent m_intent = DevicePresenceIntent::active;
    bool m_hasIntent = false;
    qint64 m_revision = 0;
    quint64 m_generation = 0;
    bool m_started = false;
    bool m_polling = false;
    Timer m_pollTimer;
    Timer m_renewalTimer;
    Subscriptions m_subscriptions; // events, power and lifecycle, while started
};

} // namespace quillora
