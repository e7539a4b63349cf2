/*
 * Turns the state of one call controller into what a call screen shows, and keeps the
 * picture-in-picture window and the fullscreen share page in step with it. Each controller
 * notification enters through onControllerChanged, which updates the dependent parts and emits
 * changed() last; the getters then read the controller afresh instead of caching. Work that waits
 * runs in coroutines holding a QPointer to the model, because the model can be deleted meanwhile.
 * dispose() ends it all and may be called before the destructor, which calls it again harmlessly.
 */
#include "features/gazebos/presentation/call/gazebo_call_screen_model.h"

#include "core/async/spawn.h"
#include "features/gazebos/call/gazebo_call_controller.h"
#include "features/gazebos/presentation/call/gazebo_call_participants_model.h"
#include "features/gazebos/presentation/call/gazebo_call_screen_rules.h"
#include "features/gazebos/presentation/call/call_screen_texts.h"
#include "features/gazebos/presentation/gazebo_recording_indicator_model.h"

#include <QTimer>

namespace quillora {

namespace {
// A free coroutine, so the handler's capture is copied into the frame and outlives the handler.
QCoro::Task<> forwardPipAction(QPointer<GazeboCallScreenModel> screen,
                               GazeboPipNativeAction action)
{
    // A null pointer means the screen is already gone, and the action then completes without
    // effect.
    if (screen)
        co_await screen->onPipAction(action);
}

} // namespace

// The initialisers are positional and follow the struct: drawn, status, joinMode, actionEnabled,
// microphoneEnabled, callControlsEnabled. For example, connected gives {true, {}, false, true,
// true, true}: no status line, a working hang-up button, microphone and call controls on.
// Reordering the fields would silently change every row.
GazeboCallPhaseView gazeboCallPhaseView(GazeboCallPhase phase, bool hasDisplayedGazebo)
{
    switch (phase) {
    case GazeboCallPhase::idle:
        if (!hasDisplayedGazebo)
            return {false, {}, true, false, false, false};
        return {true, {}, true, true, true, false};
    case GazeboCallPhase::joining:
        return {true, {}, false, true, false, false};
    case GazeboCallPhase::connected:
        return {true, {}, false, true, true, true};
    case GazeboCallPhase::reconnecting:
        return {true, callScreenTexts().reconnecting(), false, true, false, false};
    case GazeboCallPhase::leaving:
        // The action button is disabled here, so a second hang-up cannot be started while the
        // first is running.
        return {true, {}, false, false, false, false};
    case GazeboCallPhase::failed:
        // The button is back in join mode and enabled, so the person can try again from the failed
        // state.
        return {true, callScreenTexts().callActionFailed(), true, true, false, false};
    }
    return {};
}

// m_options takes over the moved argument, so later initialisers must read m_options and not
// options. m_recording does so, which relies on m_options being declared before it.
GazeboCallScreenModel::GazeboCallScreenModel(GazeboCallController &controller,
                                             Overlays &overlays, BinaryMessenger &pipMessenger,
                                             AppLifecycle *lifecycle, Clock &clock,
                                             Options options, QObject *parent)
    : QObject(parent),
      m_controller(controller),
      m_overlays(overlays),
      m_lifecycle(lifecycle),
      m_clock(clock),
      m_options(std::move(options)),
      m_participants(new GazeboCallParticipantsModel(this)),
      m_recording(new GazeboRecordingIndicatorModel(m_options.recording, clock, this))
{
    if (m_lifecycle) {
        m_connections.append(connect(m_lifecycle, &AppLifecycle::changed, this,
                                     [this](AppLifecycleState state) { onLifecycle(state); }));
    }
    // A screen opened on a running call counts as active from the start and can close itself at
    // the first idle notification; one opened while idle must see activity first.
    m_hadActivity = m_controller.phase() != GazeboCallPhase::idle;
    // Order matters: the self-close and the stale-flow test see a notification before the
    // picture-in-picture synchronisation does.
    m_connections.append(connect(&m_controller, &GazeboCallController::changed, this,
                                 [this] { onControllerChanged(); }));
    QPointer self(this);
    m_pip = std::make_unique<GazeboSystemPipController>(
        pipMessenger,
        [self](GazeboPipNativeAction action) { return forwardPipAction(self, action); },
        m_options.systemPipAvailable);
    // inSystemPip has changed() as its notify signal, so the window's own changes are passed on
    // through it.
    m_connections.append(connect(m_pip.get(), &GazeboSystemPipController::changed, this, [this] {
        if (alive())
            emit changed();
    }));
    // Notifications report only later changes, so the state the controller already has is taken
    // over here.
    m_participants->sync(m_controller.participants());
    schedulePipSync();
}

GazeboCallScreenModel::~GazeboCallScreenModel()
{
    dispose();
}

void GazeboCallScreenModel::dispose()
{
    if (m_disposed)
        return;
    // Set before the teardown below, so that anything it triggers already finds alive() false.
    m_disposed = true;
    for (const QMetaObject::Connection &connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
    m_pip->dispose();
    // The fullscreen page shows this screen's share: it goes with the screen.
    exitFullscreen();
}

void GazeboCallScreenModel::onControllerChanged()
{
    if (!alive())
        return;
    closeWhenIdle();
    cancelStaleScreenShareFlow();
    schedulePipSync();
    m_participants->sync(m_controller.participants());
    if (m_fullscreenOpen && !hasShare())
        exitFullscreen();
    emit changed();
}

// --- state read from the controller

GazeboCallPhase GazeboCallScreenModel::phase() const
{
    return m_controller.phase();
}

QString GazeboCallScreenModel::phaseName() const
{
    return toName(phase());
}

GazeboCallPhaseView GazeboCallScreenModel::phaseView() const
{
    const bool displayed =
        m_controller.selectedGazebo().has_value() || m_controller.gazebo().has_value();
    return gazeboCallPhaseView(phase(), displayed);
}

QString GazeboCallScreenModel::title() const
{
    // The selection wins over the running call when both exist.
    if (const auto &selected = m_controller.selectedGazebo())
        return selected->title;
    if (const auto &current = m_controller.gazebo())
        return current->title;
    return QStringLiteral("Беседка");
}

// --- self-close, back, lifecycle

void GazeboCallScreenModel::closeWhenIdle()
{
    if (m_options.embedded)
        return;
    if (phase() != GazeboCallPhase::idle || m_controller.selectedGazebo() ||
        m_controller.gazebo()) {
        m_hadActivity = true;
        return;
    }
    if (!m_hadActivity || m_closeScheduled)
        return;
    // Never reset, so further idle notifications cannot request a second close.
    m_closeScheduled = true;
    // After the frame in which the call was seen over, never inside the notification.
    QTimer::singleShot(0, this, [this] {
        if (alive() && m_options.onClose)
            m_options.onClose();
    });
}

void GazeboCallScreenModel::back()
{
    // Outside idle the selection stays and the call goes on: going back does not hang up.
    if (phase() == GazeboCallPhase::idle)
        m_controller.clearSelection();
    if (m_options.onClose)
        m_options.onClose();
}

void GazeboCallScreenModel::onLifecycle(AppLifecycleState state)
{
    if (!alive())
        return;
    switch (state) {
    case AppLifecycleState::Resumed:
        spawn(m_pip->setInAppMini(), "return the call to the full surface");
        break;
    case AppLifecycleState::Inactive:
    case AppLifecycleState::Paused:
    case AppLifecycleState::Hidden:
        spawn(m_pip->enterSystemPip(), "enter picture-in-picture");
        break;
    case AppLifecycleState::Detached:
        break;
    }
}

// --- picture-in-picture

void GazeboCallScreenModel::schedulePipSync()
{
    // With five notifications while the first run is still waiting, one starts the run and four
    // only set this flag, giving two runs in total.
    if (m_syncRunning) {
        m_syncAgain = true;
        return;
    }
    // Must be set before the spawn: a QCoro task starts at once and may finish before the call
    // returns, and a later assignment would then leave the flag stuck at true.
    m_syncRunning = true;
    spawn(runPipSync(), "synchronise picture-in-picture");
}

QCoro::Task<> GazeboCallScreenModel::runPipSync()
{
    QPointer self(this);
    ++m_pipSyncRuns;
    // An exception leaving here would skip the reset of m_syncRunning, and later notifications
    // would then only set m_syncAgain.
    try {
        co_await syncPip();
    } catch (const std::exception &) {
        // This run ends; the next notification schedules another.
    }
    if (!self)
        co_return;
    m_syncRunning = false;
    if (m_syncAgain && alive()) {
        // Both flags are cleared before rescheduling, otherwise schedulePipSync would only mark
        // another run instead of starting it.
        m_syncAgain = false;
        schedulePipSync();
    }
}

QCoro::Task<> GazeboCallScreenModel::syncPip()
{
    if (!alive())
        co_return;
    // Copies held in the coroutine frame, so the decision and the attach arguments come from one
    // moment even if the controller changes during a wait.
    const std::optional<GazeboScreenShare> share = m_controller.screenShare();
    const std::optional<Gazebo> current = m_controller.gazebo();
    const std::optional<GazeboPreparedCallIdentity> identity =
        m_options.preparedIdentity ? m_options.preparedIdentity() : std::nullopt;
    // Only a remote share of a current gazebo with a prepared identity is attached; a local share,
    // or any part missing, falls through to detach.
    if (share && !share->isLocal && current && identity) {
        QPointer self(this);
        const bool microphone = m_controller.microphoneEnabled();
        co_await m_pip->attachExistingRenderer(current->id, identity->generation, microphone,
                                               &m_ownerToken, identity->sessionNonce);
        if (!self || !alive())
            co_return;
        // Read again, because the microphone may have been switched while the attach was waiting.
        co_await m_pip->updateMicrophone(m_controller.microphoneEnabled());
        co_return;
    }
    co_await m_pip->detach();
}

QCoro::Task<> GazeboCallScreenModel::onPipAction(GazeboPipNativeAction action)
{
    if (!alive())
        co_return;
    switch (action) {
    case GazeboPipNativeAction::entered:
    case GazeboPipNativeAction::exited:
        break;
    case GazeboPipNativeAction::hangUp:
        co_await m_controller.leave();
        break;
    case GazeboPipNativeAction::toggleMicrophone:
        co_await m_controller.setMicrophoneEnabled(!m_controller.microphoneEnabled());
        break;
    }
}

bool GazeboCallScreenModel::inSystemPip() const
{
    return m_pip->inSystemPip();
}

QSizeF GazeboCallScreenModel::tileSize(int count, double width) const
{
    const ParticipantTileGrid grid =
        participantTileGrid(count, width > 0 ? std::optional(width) : std::nullopt);
    return {grid.tileWidth, grid.tileHeight};
}

// --- the share on the stage

bool GazeboCallScreenModel::hasShare() const
{
    return m_controller.screenShare().has_value();
}

bool GazeboCallScreenModel::shareIsLocal() const
{
    const auto share = m_controller.screenShare();
    return share && share->isLocal;
}

QString GazeboCallScreenModel::shareLabel() const
{
    const auto share = m_controller.screenShare();
    if (!share)
        return {};
    if (share->isLocal)
        return QStringLiteral("Вы демонстрируете экран");
    return share->participantName + QStringLiteral(" демонстрирует экран");
}

GazeboVideoTrack *GazeboCallScreenModel::shareTrack() const
{
    const auto share = m_controller.screenShare();
    // The pointer keeps nothing alive: the local copy of the share ends with this call, so it
    // should be read again after changed().
    return share ? share->track.get() : nullptr;
}

// --- the fullscreen view of the share

void GazeboCallScreenModel::showFullscreen()
{
    if (!alive() || m_fullscreenOpen || !m_options.pages || !hasShare())
        return;
    spawn(runFullscreen(), "show the screen share fullscreen");
}

QCoro::Task<> GazeboCallScreenModel::runFullscreen()
{
    // Set before the push is awaited, so a second showFullscreen finds it and does nothing.
    m_fullscreenOpen = true;
    emit changed();
    PageRequest page;
    page.source = m_options.fullscreenSource;
    page.properties.insert(QStringLiteral("screen"), QVariant::fromValue<QObject *>(this));
    page.key = QStringLiteral("gazebo-screen-share-fullscreen");
    QPointer self(this);
    std::exception_ptr failure;
    try {
        co_await m_options.pages->push(std::move(page));
    } catch (...) {
        // Kept until the flag is reset, then rethrown to the awaiting caller; otherwise a failed
        // push would block every later attempt.
        failure = std::current_exception();
    }
    if (self) {
        m_fullscreenOpen = false;
        if (alive())
            emit changed();
    }
    if (failure)
        std::rethrow_exception(failure);
}

void GazeboCallScreenModel::exitFullscreen()
{
    // pop() names no page, so the flag guards against removing someone else's. It is cleared in
    // runFullscreen once the push ends, not here. There is no alive() test because dispose() calls
    // this after marking the model disposed.
    if (m_fullscreenOpen && m_options.pages)
        m_options.pages->pop();
}

} // namespace quillora

#include "moc_gazebo_call_screen_model.cpp"
