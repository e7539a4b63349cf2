// The audio side of a running call: the microphone, the audio route, the input and output
// devices and unblocking playback. Each kind of change runs through its own latest-intent
// executor, and every result is applied only while its room and its token are current.

#include "features/gazebos/call/gazebo_call_controller.h"

#include "core/async/spawn.h"
#include "core/util/programming_error.h"
#include "core/util/trim_unicode.h"
#include "features/gazebos/call/audio_device_manager.h"
#include "features/gazebos/call/gazebo_media_failures.h"

#include <algorithm>

namespace quillora {

namespace {

const QString kMicrophoneFailed = QStringLiteral("Не удалось изменить состояние микрофона");
// Goes to m_terminalMessage and not to m_error, because this failure ends the call.
const QString kMicrophoneHung = QStringLiteral("Не удалось безопасно завершить операцию микрофона");
const QString kRouteFailed = QStringLiteral("Не удалось переключить источник звука");
const QString kDevicesFailed = QStringLiteral("Не удалось получить список аудиоустройств");
const QString kInputFailed = QStringLiteral("Не удалось переключить микрофон");
const QString kOutputFailed = QStringLiteral("Не удалось переключить устройство вывода");
const QString kPlaybackFailed = QStringLiteral("Не удалось включить звук");

// Builds the same key as the manager's rows, so that a device reported by both manager and room
// falls into one group.
QString labelKey(const GazeboAudioDevice &device)
{
    return trimUnicode(device.label).toLower();
}

bool isDefaultAlias(const QString &id)
{
    return AudioDeviceManager::isDefaultAlias(id);
}

} // namespace

// --- microphone ------------------------------------------------------------------------------

QCoro::Task<> GazeboCallController::setMicrophoneEnabled(bool enabled)
{
    m_microphonePreferenceEnabled = enabled;
    if (!m_room || m_phase != GazeboCallPhase::connected)
        co_return;
    // Makes any earlier press stale, so that of several quick presses only the last may write its
    // result.
    const LatestIntentToken token = m_microphoneIntents.next();
    m_microphoneBusy = true;
    notify();
    // The shared_ptr keeps the room object alive across the awaits; room and generation are what
    // later checks compare with the running call.
    const std::shared_ptr<GazeboMediaRoom> room = m_room;
    const quint64 generation = m_fence.current();
    QPointer self(this);

    auto intent = [this, self, room, generation, enabled](LatestIntentToken current) -> QCoro::Task<> {
        // The situation may have changed before the intent starts. `self` must be tested first,
        // because isRoomCurrent runs through the plain `this` pointer.
        if (!self || !isRoomCurrent(room.get(), generation) || !current.isCurrent())
            co_return;
        if (enabled) {
            bool granted = false;
            try {
                // A copy in the coroutine's frame, which outlives the await even if the controller
                // is destroyed meanwhile.
                const RequestPermission request = m_requestMicrophonePermission;
                granted = co_await request();
            } catch (...) {
                // Any other failure of the request counts as a refusal, which shows only in the
                // permission flag: m_error and m_microphoneEnabled stay as they were.
                rethrowIfProgrammingError();
                granted = false;
            }
            if (!self || !isRoomCurrent(room.get(), generation) || !current.isCurrent())
                co_return;
            if (!granted) {
                m_microphonePermissionDenied = true;
                m_microphoneUnavailable = false;
                notify();
                co_return;
            }
            m_microphonePermissionDenied = false;
        }
        co_await applyMicrophoneEnabled(enabled, generation, current, room);
    };
    std::exception_ptr failure;
    try {
        co_await m_microphoneIntents.run(token, intent);
    } catch (...) {
        // Held back so that the busy flag can be lowered before the caller gets the exception.
        failure = std::current_exception();
    }
    // Only the newest press lowers the flag. After a quick on and off, the first press ends with a
    // stale token and leaves it raised for the second to lower.
    if (self && isRoomCurrent(room.get(), generation) && token.isCurrent()) {
        m_microphoneBusy = false;
        notify();
    }
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<> GazeboCallController::setMicrophonePreferenceEnabled(bool enabled)
{
    // Outside the idle phase setMicrophoneEnabled stores the preference itself, and it touches the
    // room only when the call is connected.
    if (m_phase != GazeboCallPhase::idle) {
        co_await setMicrophoneEnabled(enabled);
        co_return;
    }
    if (m_microphonePreferenceEnabled == enabled)
        co_return;
    m_microphonePreferenceEnabled = enabled;
    notify();
}

QCoro::Task<> GazeboCallController::applyMicrophoneEnabled(bool enabled, quint64 generation,
                                                           LatestIntentToken token,
                                                           std::shared_ptr<GazeboMediaRoom> room)
{
    QPointer self(this);
    bool timedOut = false;
    std::exception_ptr failure;
    try {
        co_await withTimeout(room->setMicrophoneEnabled(enabled), kMicrophoneLimit, m_clock);
    } catch (const TimeoutException &) {
        timedOut = true;
    } catch (...) {
        rethrowIfProgrammingError();
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    // Handled before the token check: a hung switch ends the call even when a newer press has
    // already replaced this one.
    if (timedOut) {
        // Neither switched nor failed: the room's audio state is unknown, so the call ends.
        if (isRoomCurrent(room.get(), generation)) {
            m_microphoneIntents.reset();
            // Lowered here because setMicrophoneEnabled does so only while its room and token are
            // still current.
            m_microphoneBusy = false;
            m_terminalMessage = kMicrophoneHung;
            spawn(leave(GazeboLeaveReason::disconnected), "leave after a hung microphone");
        }
        co_return;
    }
    if (!isRoomCurrent(room.get(), generation) || !token.isCurrent())
        co_return;
    if (failure) {
        bool unavailable = false;
        try {
            std::rethrow_exception(failure);
        } catch (const GazeboMicrophoneUnavailable &) {
            unavailable = true;
        } catch (...) {
        }
        // A missing microphone is not treated as an error: m_error is cleared, and switchDevice
        // reads the flag to try again after a new input is chosen. Other failures leave
        // m_microphoneEnabled as it was.
        if (unavailable) {
            m_microphoneEnabled = false;
            m_microphoneUnavailable = true;
            m_error.reset();
        } else {
            m_microphoneUnavailable = false;
            m_error = kMicrophoneFailed;
        }
        notify();
        co_return;
    }
    m_microphoneEnabled = enabled;
    m_microphoneUnavailable = false;
    m_error.reset();
    notify();
    updateForegroundService();
}

// --- route -----------------------------------------------------------------------------------

QCoro::Task<> GazeboCallController::setAudioRoute(GazeboAudioRoute route)
{
    // When idle the route is only stored. In a connected call it is stored once the room has
    // accepted it, and in any other phase the request is ignored.
    if (m_phase == GazeboCallPhase::idle) {
        if (m_audioRoute != route) {
            m_audioRoute = route;
            notify();
        }
        co_return;
    }
    if (!m_room || m_phase != GazeboCallPhase::connected)
        co_return;
    const LatestIntentToken token = m_routeIntents.next();
    const std::shared_ptr<GazeboMediaRoom> room = m_room;
    const quint64 generation = m_fence.current();
    QPointer self(this);
    auto intent = [this, self, room, generation, route](LatestIntentToken current) -> QCoro::Task<> {
        if (!self || !isRoomCurrent(room.get(), generation) || !current.isCurrent())
            co_return;
        bool failed = false;
        try {
            co_await room->setAudioRoute(route);
        } catch (...) {
            rethrowIfProgrammingError();
            failed = true;
        }
        if (!self || !isRoomCurrent(room.get(), generation) || !current.isCurrent())
            co_return;
        if (failed) {
            m_error = kRouteFailed;
        } else {
            m_audioRoute = route;
            m_error.reset();
        }
        notify();
    };
    co_await m_routeIntents.run(token, intent);
}

// --- devices ---------------------------------------------------------------------------------

QList<GazeboAudioDevice>
GazeboCallController::uniqueAudioDevices(const QList<GazeboAudioDevice> &devices,
                                         const std::optional<QString> &selectedId)
{
    // Example with "a1" selected: "default" named "USB Mic", "b2" named "Headset" and "a1" named
    // "usb mic" give "a1", "b2". The third shares the first one's key and replaces it at position
    // 0.
    QList<GazeboAudioDevice> kept;
    QHash<QString, qsizetype> positions;
    for (const GazeboAudioDevice &device : devices) {
        const QString label = labelKey(device);
        // Devices without a label are told apart by id. The prefixes stop an unnamed device with
        // id "usb" from merging with one labelled "USB".
        const QString key = label.isEmpty() ? QStringLiteral("id:") + device.id
                                            : QStringLiteral("label:") + label;
        const auto found = positions.constFind(key);
        if (found == positions.constEnd()) {
            // The index stays right because entries of `kept` are only appended or replaced in
            // place.
            positions.insert(key, kept.size());
            kept.append(device);
            continue;
        }
        GazeboAudioDevice &held = kept[*found];
        const bool realOverAlias = isDefaultAlias(held.id) && !isDefaultAlias(device.id);
        // Keeps the selected one of several real devices with one name. A selected alias still
        // gives way to the real device.
        const bool selectedOverOther = selectedId && device.id == *selectedId
                                       && held.id != *selectedId && !isDefaultAlias(device.id);
        if (realOverAlias || selectedOverOther)
            held = device;
    }
    return kept;
}

std::optional<QString>
GazeboCallController::resolveSelectedAudioDeviceId(const QList<GazeboAudioDevice> &devices,
                                                   const QList<GazeboAudioDevice> &uniqueDevices,
                                                   const std::optional<QString> &selectedId)
{
    if (selectedId) {
        for (const GazeboAudioDevice &device : uniqueDevices) {
            if (device.id == *selectedId)
                return selectedId;
        }
        // The selected id was merged away, so its label leads to the entry that was kept. Example:
        // "default" named "USB Mic" gave way to "a1" of the same name, so "a1" is returned.
        for (const GazeboAudioDevice &device : devices) {
            if (device.id != *selectedId)
                continue;
            const QString label = labelKey(device);
            for (const GazeboAudioDevice &unique : uniqueDevices) {
                if (labelKey(unique) == label)
                    return unique.id;
            }
            break;
        }
    }
    if (uniqueDevices.size() == 1)
        return uniqueDevices.first().id;
    return std::nullopt;
}

QCoro::Task<std::optional<GazeboAudioDevices>> GazeboCallController::audioDevices()
{
    if (!m_room || m_phase != GazeboCallPhase::connected)
        co_return std::nullopt;
    const std::shared_ptr<GazeboMediaRoom> room = m_room;
    const quint64 generation = m_fence.current();
    QPointer self(this);
    AudioDeviceManager &manager = m_audioDeviceManager;

    std::exception_ptr failure;
    std::optional<GazeboAudioDevices> result;
    try {
        // A failed discovery does not throw here: the manager keeps its earlier rows, and those
        // are merged with the room's below.
        co_await manager.refresh();
        if (!self || !isRoomCurrent(room.get(), generation))
            co_return std::nullopt;
        // A copy, because a device change may replace the manager's list during the next await.
        const GazeboAudioDevices snapshot = manager.devices();
        std::optional<GazeboAudioDevices> roomView;
        std::exception_ptr roomFailure;
        try {
            roomView = co_await withTimeout(room->audioDevices(), kDeviceLimit, m_clock);
        } catch (...) {
            rethrowIfProgrammingError();
            roomFailure = std::current_exception();
        }
        if (!self)
            co_return std::nullopt;
        // The room's failure counts only when the manager has no devices either; otherwise the
        // manager's list is used alone.
        if (roomFailure && snapshot.inputs.isEmpty() && snapshot.outputs.isEmpty())
            std::rethrow_exception(roomFailure);
        if (!isRoomCurrent(room.get(), generation))
            co_return std::nullopt;

        // The manager's devices go first, so their order leads in the merged list. A selection
        // reported by the room overrides the manager's.
        QList<GazeboAudioDevice> inputs = snapshot.inputs;
        QList<GazeboAudioDevice> outputs = snapshot.outputs;
        std::optional<QString> selectedInput = snapshot.selectedInputId;
        std::optional<QString> selectedOutput = snapshot.selectedOutputId;
        if (roomView) {
            inputs += roomView->inputs;
            outputs += roomView->outputs;
            if (roomView->selectedInputId)
                selectedInput = roomView->selectedInputId;
            if (roomView->selectedOutputId)
                selectedOutput = roomView->selectedOutputId;
        }
        GazeboAudioDevices merged;
        // Merging needs the final selection to choose between devices of one name. Resolving needs
        // the unmerged lists, which still hold the aliases.
        merged.inputs = uniqueAudioDevices(inputs, selectedInput);
        merged.outputs = uniqueAudioDevices(outputs, selectedOutput);
        merged.selectedInputId = resolveSelectedAudioDeviceId(inputs, merged.inputs, selectedInput);
        merged.selectedOutputId =
            resolveSelectedAudioDeviceId(outputs, merged.outputs, selectedOutput);
        // Gives the manager the merged rows, so that selectInput and selectOutput also accept a
        // device that only the room reported.
        manager.installSessionSnapshot(merged);
        if (m_error) {
            m_error.reset();
            notify();
        }
        result = manager.devices();
    } catch (...) {
        rethrowIfProgrammingError();
        failure = std::current_exception();
    }
    if (failure) {
        if (self && isRoomCurrent(room.get(), generation)) {
            m_error = kDevicesFailed;
            notify();
        }
        co_return std::nullopt;
    }
    co_return result;
}

QCoro::Task<bool> GazeboCallController::setAudioInputDevice(GazeboAudioDevice device)
{
    co_return co_await switchDevice(DeviceKind::input, std::move(device));
}

QCoro::Task<bool> GazeboCallController::setAudioOutputDevice(GazeboAudioDevice device)
{
    co_return co_await switchDevice(DeviceKind::output, std::move(device));
}

QCoro::Task<bool> GazeboCallController::switchDevice(DeviceKind kind, GazeboAudioDevice device)
{
    if (!m_room || m_phase != GazeboCallPhase::connected)
        co_return false;
    // Inputs and outputs share this executor, so a newer choice of either kind makes this one
    // stale.
    const LatestIntentToken token = m_deviceIntents.next();
    const std::shared_ptr<GazeboMediaRoom> room = m_room;
    const quint64 generation = m_fence.current();
    QPointer self(this);
    AudioDeviceManager *manager = &m_audioDeviceManager;
    Clock *clock = &m_clock;

    auto intent = [self, room, generation, kind, device, manager,
                   clock](LatestIntentToken current) -> QCoro::Task<> {
        if (!self || !self->isRoomCurrent(room.get(), generation) || !current.isCurrent())
            co_return;
        AudioDeviceManager::ApplyDevice apply =
            kind == DeviceKind::input
                ? AudioDeviceManager::ApplyDevice(
                      [room](GazeboAudioDevice chosen) { return room->setAudioInputDevice(chosen); })
                : AudioDeviceManager::ApplyDevice([room](GazeboAudioDevice chosen) {
                      return room->setAudioOutputDevice(chosen);
                  });
        // The manager refuses a device it no longer lists, and it marks the new selection only
        // after `apply` has succeeded.
        QCoro::Task<> selecting = kind == DeviceKind::input
                                      ? manager->selectInput(device, std::move(apply))
                                      : manager->selectOutput(device, std::move(apply));
        co_await withTimeout(std::move(selecting), kDeviceLimit, *clock);
    };
    std::exception_ptr failure;
    try {
        // The limit inside the intent covers the switch alone; this one also counts any wait
        // before the intent starts.
        co_await withTimeout(m_deviceIntents.run(token, intent), kDeviceLimit, *clock);
    } catch (...) {
        rethrowIfProgrammingError();
        failure = std::current_exception();
    }
    if (!self)
        co_return false;
    // A stale failure sets no error, and a stale success still answers false, because a newer
    // choice or call has replaced it.
    const bool current = isRoomCurrent(room.get(), generation) && token.isCurrent();
    if (failure) {
        if (current) {
            m_error = kind == DeviceKind::input ? kInputFailed : kOutputFailed;
            notify();
        }
        co_return false;
    }
    if (!current)
        co_return false;
    if (m_error) {
        m_error.reset();
        notify();
    }
    // A microphone that had no device is switched on again on the new one.
    if (kind == DeviceKind::input && m_microphoneUnavailable && m_microphonePreferenceEnabled)
        co_await setMicrophoneEnabled(true);
    // Reports the device switch alone; a failure to switch the microphone back on shows in the
    // controller's state instead.
    co_return true;
}

// --- playback --------------------------------------------------------------------------------

QCoro::Task<> GazeboCallController::enableAudioPlayback()
{
    if (!m_room || !m_audioPlaybackBlocked)
        co_return;
    const std::shared_ptr<GazeboMediaRoom> room = m_room;
    const quint64 generation = m_fence.current();
    QPointer self(this);
    bool failed = false;
    try {
        co_await room->startAudioPlayback();
    } catch (...) {
        rethrowIfProgrammingError();
        failed = true;
    }
    if (!self || !isRoomCurrent(room.get(), generation))
        co_return;
    if (failed) {
        m_error = kPlaybackFailed;
    } else {
        // The room is asked again, because a start that did not throw may still leave playback
        // blocked. In that case the error stays.
        m_audioPlaybackBlocked = !room->canPlaybackAudio();
        if (!m_audioPlaybackBlocked)
            m_error.reset();
    }
    notify();
}

void GazeboCallController::setOutputVolume(double volume)
{
    // Clamped before comparing: 1.4 becomes 1.0, and if the volume is already 1.0, nobody is
    // notified.
    const double clamped = std::clamp(volume, 0.0, 1.0);
    if (clamped == m_outputVolume)
        return;
    m_outputVolume = clamped;
    if (m_room)
        m_room->setOutputVolume(clamped);
    notify();
}

} // namespace quillora
