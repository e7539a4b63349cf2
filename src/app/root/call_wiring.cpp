// The root's side of the call: the devices and the controller made at start-up, the presence
// rows handed to the call pane, the updater's busy flag, and the teardown.

#include "app/root/quillora_app.h"
#include "app/root/root_services.h"
#include "core/async/spawn.h"
#include "core/util/trim_unicode.h"

#include <QPointer>

namespace quillora {

GazeboCallController &QuilloraApp::call() { return m_services->call.get(); }
GazeboRecordingController &QuilloraApp::recording() { return m_services->recording.get(); }
AudioDeviceManager &QuilloraApp::audioDevices() { return m_services->audioDevices.get(); }
ScreenShareManager &QuilloraApp::screenShare() { return m_services->screenShare.get(); }
BinaryMessenger &QuilloraApp::hostMessenger() { return m_services->messenger(m_env); }

void QuilloraApp::startCall()
{
    Services &s = *m_services;
    QPointer<QuilloraApp> self(this);
    // This may run long after startCall has returned, so it checks that the root still exists and
    // is not disposed before it touches the services.
    auto listDevices = [self] {
        if (self && !self->m_disposed)
            spawn(self->m_services->audioDevices.get().start(), "start the audio devices");
    };
    if (m_env.afterFirstFrame)
        m_env.afterFirstFrame(std::move(listDevices));
    else
        listDevices();
    // The results are dropped on purpose: asking for these services here is what makes them at
    // start-up, so the binding and the connections below have their objects.
    s.microphonePermission.get();
    s.screenShare.get();
    s.call.get();
    s.recording.get();
    s.callBinding = std::make_unique<GazeboCallSessionBinding>(gazebos(), call());
    m_subscriptions += connect(&gazebos(), &GazeboStore::changed, this,
                               [this] { syncGazeboCallPresence(); });
    m_subscriptions += connect(&call(), &GazeboCallController::changed, this,
                               [this] { followCallForUpdates(); });
}

// Turns the activity hints of one gazebo into participant rows, preferring the selected gazebo
// over the controller's current one. A hint with a blank name and "microphone" among its muted
// sources becomes a muted row named "Участник".
void QuilloraApp::syncGazeboCallPresence()
{
    GazeboCallController &controller = call();
    const std::optional<Gazebo> &shown =
        controller.selectedGazebo() ? controller.selectedGazebo() : controller.gazebo();
    if (!shown)
        return;
    // Without a known user id no row is marked as the user's own.
    const std::optional<QString> me = ownUserId();
    QList<GazeboCallParticipant> rows;
    for (const GazeboActivityHint &hint : gazebos().activityFor(shown->id)) {
        const QString name = trimUnicode(hint.displayName.value_or(QString()));
        rows.append(GazeboCallParticipant{
            hint.userId,
            name.isEmpty() ? QStringLiteral("Участник") : name,
            false,
            me && *me == hint.userId,
            hint.mutedSources.contains(QStringLiteral("microphone")),
            false,
        });
    }
    // An empty list is handed over as well, so the controller also hears that nobody is there.
    controller.updatePresenceParticipants(shown->id, std::move(rows));
    syncCallLocalName();
}

// The profile's name wins; a missing or blank one falls back to the signed-in session's name, and
// without either the call gets an empty string. The store is only peeked at, so a name lookup
// never creates it.
void QuilloraApp::syncCallLocalName()
{
    std::optional<QString> name;
    if (const ProfileStore *store = m_services->profile.peek(); store && store->profile())
        name = store->profile()->displayName;
    if (!name || trimUnicode(*name).isEmpty()) {
        const AuthState &state = auth().state();
        const SessionContext *context =
            std::holds_alternative<Authenticated>(state) ? contextOf(state) : nullptr;
        name = context ? context->user.displayName : std::nullopt;
    }
    call().setLocalDisplayName(trimUnicode(name.value_or(QString())));
}

// Runs on each controller change but tells the updater only when the busy state flips: going from
// idle to an active phase sends true, further active phases send nothing, and idle or failed sends
// false.
void QuilloraApp::followCallForUpdates()
{
    syncCallLocalName();
    const GazeboCallPhase phase = call().phase();
    const bool busy = phase != GazeboCallPhase::idle && phase != GazeboCallPhase::failed;
    if (m_callBusy == busy)
        return;
    m_callBusy = busy;
    if (WindowsUpdater *bridge = updater())
        spawn(bridge->setBusy(busy), "tell the updater whether a call runs");
}

// Waits for the call's leave to settle before the rest is disposed.
QCoro::Task<> QuilloraApp::shutDown()
{
    QPointer self(this);
    if (GazeboCallController *controller = m_services->call.peek()) {
        controller->dispose();
        co_await controller->leaveSettled();
        // The root may have been destroyed during the wait.
        if (!self)
            co_return;
    }
    dispose();
}

// Only services that were already created are disposed, so teardown does not build one just to end
// it.
void QuilloraApp::disposeCall()
{
    Services &s = *m_services;
    // Before the call it joins through: accepts still running then change nothing.
    s.invitations.ifCreated(
        [](GazeboInvitationController &invitations) { invitations.dispose(); });
    // The binding refers to the controller, so it goes first.
    if (s.callBinding)
        s.callBinding->dispose();
    s.call.ifCreated([](GazeboCallController &controller) { controller.dispose(); });
    s.recording.ifCreated([](GazeboRecordingController &recording) { recording.dispose(); });
    s.audioDevices.ifCreated([](AudioDeviceManager &devices) { devices.dispose(); });
}

} // namespace quillora
