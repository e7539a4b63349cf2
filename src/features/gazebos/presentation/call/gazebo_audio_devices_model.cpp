/*
 * Backs a call's audio devices dialog with state read live from the call controller and its audio
 * device manager; the pending switch and the last error text are kept here. Signals from both
 * sources are relayed as changed() and levelChanged(), so the properties are read again. A device
 * switch runs as a coroutine that holds m_pending until it ends, so one runs at a time. dispose()
 * ends the relaying, and the coroutines check for it after a wait before they touch the model.
 */
#include "features/gazebos/presentation/call/gazebo_audio_devices_model.h"

#include "core/async/spawn.h"
#include "features/gazebos/call/audio_device_manager.h"
#include "features/gazebos/call/gazebo_call_controller.h"
#include "features/gazebos/presentation/call/gazebo_call_screen_rules.h"
#include "features/gazebos/presentation/call/call_screen_texts.h"

#include <algorithm>

namespace quillora {

namespace {

QVariantList rowsOf(const QList<GazeboAudioDevice> &devices,
                    const std::optional<QString> &selectedId)
{
    QVariantList rows;
    for (const GazeboAudioDevice &device : devices) {
        // An empty optional equals no string, so with nothing selected each row gets selected =
        // false.
        rows.append(QVariantMap{{QStringLiteral("id"), device.id},
                                {QStringLiteral("label"), device.label},
                                {QStringLiteral("selected"), selectedId == device.id}});
    }
    return rows;
}
} // namespace

GazeboAudioDevicesModel::GazeboAudioDevicesModel(GazeboCallController &controller,
                                                 QObject *parent)
    : QObject(parent), m_controller(controller)
{
    const auto relay = [this] {
        if (!m_disposed) {
            // The level signal goes along because meterLevel() also depends on the controller's
            // microphone state, not just on the level object.
            emit changed();
            emit levelChanged();
        }
    };
    m_connections.append(connect(&m_controller, &GazeboCallController::changed, this, relay));
    m_connections.append(
        connect(&m_controller.audioDeviceManager(), &AudioDeviceManager::changed, this, relay));
    // The controller may have no level object; meterLevel() then gives 0.
    if (GazeboAudioLevel *level = m_controller.audioLevel()) {
        m_connections.append(connect(level, &GazeboAudioLevel::valueChanged, this, [this] {
            if (!m_disposed)
                emit levelChanged();
        }));
    }
    refresh();
}

GazeboAudioDevicesModel::~GazeboAudioDevicesModel()
{
    dispose();
}

void GazeboAudioDevicesModel::dispose()
{
    // Repeated calls do nothing: the destructor calls this again after a dialog that was already
    // disposed.
    if (m_disposed)
        return;
    m_disposed = true;
    for (const QMetaObject::Connection &connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
}

QString GazeboAudioDevicesModel::content() const
{
    const AudioDeviceManager &manager = m_controller.audioDeviceManager();
    const GazeboAudioDevices &devices = manager.devices();
    // Loading and failure show only while there is nothing to list; a refresh with one known
    // output stays on "devices".
    const bool none = devices.inputs.isEmpty() && devices.outputs.isEmpty();
    if (manager.loading() && none)
        return QStringLiteral("loading");
    if (manager.error() && none)
        return QStringLiteral("failed");
    return QStringLiteral("devices");
}

QString GazeboAudioDevicesModel::microphoneNotice() const
{
    // Permission is tested first, so it is the notice given when both flags are set.
    if (m_controller.microphonePermissionDenied())
        return QStringLiteral("permission");
    if (m_controller.microphoneUnavailable())
        return QStringLiteral("unavailable");
    return {};
}

QString GazeboAudioDevicesModel::microphoneNoticeText() const
{
    const QString notice = microphoneNotice();
    if (notice == QLatin1String("permission"))
        return callScreenTexts().microphonePermissionMessage(GazeboPresentationPlatform::current());
    if (notice == QLatin1String("unavailable"))
        return callScreenTexts().microphoneUnavailable();
    return {};
}

bool GazeboAudioDevicesModel::retryMicrophoneEnabled() const
{
    return !m_controller.microphoneBusy();
}

QVariantList GazeboAudioDevicesModel::inputs() const
{
    const GazeboAudioDevices &devices = m_controller.audioDeviceManager().devices();
    return rowsOf(devices.inputs, devices.selectedInputId);
}

QVariantList GazeboAudioDevicesModel::outputs() const
{
    const GazeboAudioDevices &devices = m_controller.audioDeviceManager().devices();
    return rowsOf(devices.outputs, devices.selectedOutputId);
}

bool GazeboAudioDevicesModel::choosingAllowed() const
{
    // Blocks choosing while either kind of switch is pending, since microphones and outputs share
    // m_pending.
    return !m_pending && m_controller.phase() == GazeboCallPhase::connected;
}

double GazeboAudioDevicesModel::meterLevel() const
{
    if (!m_controller.microphoneEnabled() || !m_controller.audioLevel())
        return 0;
    return microphoneMeterLevel(m_controller.audioLevel()->value());
}

QString GazeboAudioDevicesModel::meterAccessibleName() const
{
    return microphoneMeterAccessibleName(meterLevel());
}

double GazeboAudioDevicesModel::volume() const
{
    return m_controller.outputVolume();
}

// The call's sound itself, through the controller to the room's playback (the controller
// notifies, and the dialog follows).
void GazeboAudioDevicesModel::setVolume(double volume)
{
    if (m_disposed || !volumeEnabled())
        return;
    m_controller.setOutputVolume(volume);
}

bool GazeboAudioDevicesModel::volumeEnabled() const
{
    return !m_controller.audioDeviceManager().devices().outputs.isEmpty();
}

void GazeboAudioDevicesModel::refresh()
{
    spawn(m_controller.audioDevices(), "list the audio devices");
}

void GazeboAudioDevicesModel::select(const QString &deviceId, bool input)
{
    spawn(runSelect(deviceId, input), "switch an audio device");
}

QCoro::Task<> GazeboAudioDevicesModel::runSelect(QString deviceId, bool input)
{
    // A second request during a switch is dropped, not queued.
    if (m_disposed || m_pending)
        co_return;
    const GazeboAudioDevices &devices = m_controller.audioDeviceManager().devices();
    const std::optional<QString> &selected =
        input ? devices.selectedInputId : devices.selectedOutputId;
    // This return and the one for an unlisted id come before m_error is reset, so an earlier error
    // text stays.
    if (selected == deviceId)
        co_return;
    const QList<GazeboAudioDevice> &list = input ? devices.inputs : devices.outputs;
    const auto found = std::find_if(list.begin(), list.end(), [&deviceId](const auto &device) {
        return device.id == deviceId;
    });
    if (found == list.end())
        co_return;
    // Copied because the manager's list may be replaced while the switch is awaited, which would
    // leave the iterator dangling.
    const GazeboAudioDevice device = *found;
    // The prefix tells a microphone from an output with the same id: "default" becomes
    // "in:default" or "out:default".
    m_pending = (input ? QStringLiteral("in:") : QStringLiteral("out:")) + deviceId;
    m_error.reset();
    emit changed();
    // The dialog may close during the wait and destroy this object; deviceId and device live in
    // the coroutine frame, the members do not.
    QPointer self(this);
    bool switched = false;
    try {
        if (input)
            switched = co_await m_controller.setAudioInputDevice(device);
        else
            switched = co_await m_controller.setAudioOutputDevice(device);
    } catch (const std::exception &) {
        // A thrown std::exception counts as a refused switch, so m_pending is cleared below and
        // the dialog does not stay locked.
        switched = false;
    }
    // self comes first: m_disposed may be read only while the object exists.
    if (!self || m_disposed)
        co_return;
    m_pending.reset();
    if (!switched)
        m_error = input ? callScreenTexts().microphoneSwitchFailed() : callScreenTexts().outputSwitchFailed();
    emit changed();
}

void GazeboAudioDevicesModel::retryMicrophone()
{
    if (!m_controller.microphoneBusy())
        spawn(m_controller.setMicrophoneEnabled(true), "turn the microphone on");
}

void GazeboAudioDevicesModel::openMicrophoneSettings()
{
    spawn(runOpenMicrophoneSettings(), "open the microphone settings");
}

QCoro::Task<> GazeboAudioDevicesModel::runOpenMicrophoneSettings()
{
    QPointer self(this);
    bool failed = false;
    try {
        co_await m_controller.audioDeviceManager().openMicrophoneSettings();
    } catch (const std::exception &) {
        failed = true;
    }
    // Unlike the call screen's own version, a failure ends up as the dialog's error text, not as a
    // toast.
    if (failed && self && !m_disposed) {
        m_error = callScreenTexts().microphoneSettingsFailed();
        emit changed();
    }
}

} // namespace quillora

#include "moc_gazebo_audio_devices_model.cpp"
