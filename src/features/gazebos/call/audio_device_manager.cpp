/*
 * Turns the backend's raw device list into the rows and the selection that listeners see. A list
 * arrives either from a discovery that refresh started or from a devicesChanged notice, and both
 * paths end in accept, which runs mapDevices and emits changed. m_generation settles which of them
 * counts: the path that raised it last may install its list. Failures end in fail, which keeps the
 * old rows. After an await, code checks that the manager still exists before it touches a member.
 */
#include "features/gazebos/call/audio_device_manager.h"

#include "core/util/trim_unicode.h"
#include "features/gazebos/call/audio_discovery_attempt.h"
#include "features/gazebos/call/gazebo_media_failures.h"

#include <QPointer>

#include <algorithm>

namespace quillora {

namespace {

// Must give the same key that rowsOf builds from its trimmed label, or selectionOf cannot find the
// row an alias was folded into.
QString labelKey(const QString &label)
{
    return trimUnicode(label).toLower();
}

// One row per label of one kind, in the order the labels first appear.
QList<GazeboAudioDevice> rowsOf(const QList<MediaDeviceInfo> &devices, const QString &kind,
                                const std::optional<QString> &selectedId)
{
    // keys[i] belongs to rows[i], so both lists must grow together.
    QList<QString> keys;
    QList<GazeboAudioDevice> rows;
    for (const MediaDeviceInfo &device : devices) {
        if (device.kind != kind || !AudioDeviceManager::isUsable(device))
            continue;
        GazeboAudioDevice row{device.deviceId, trimUnicode(device.label)};
        // Example: "default" with "USB Mic", then "a1" with " usb mic ", give the key "usb mic"
        // twice. The second replaces the first in place, leaving one row with id "a1".
        const QString key = row.label.toLower();
        const qsizetype at = keys.indexOf(key);
        if (at < 0) {
            keys.append(key);
            rows.append(row);
            continue;
        }
        const bool newIsAlias = AudioDeviceManager::isDefaultAlias(device.deviceId);
        const bool keptIsAlias = AudioDeviceManager::isDefaultAlias(rows[at].id);
        // A real device always takes an alias's place. Between two real devices of one name the
        // first stays unless the second is the selected one, whose id would otherwise be lost. An
        // alias never replaces a row.
        if (keptIsAlias && !newIsAlias)
            rows[at] = row;
        else if (selectedId && device.deviceId == *selectedId && !newIsAlias)
            rows[at] = row;
    }
    return rows;
}

// Tries the selected id itself, then the row that shares the label of the selected device or else
// of the first default alias, and last the only row there is. Several rows without a match mean no
// selection.
std::optional<QString> selectionOf(const QList<MediaDeviceInfo> &devices, const QString &kind,
                                   const std::optional<QString> &selectedId,
                                   const QList<GazeboAudioDevice> &rows)
{
    if (rows.isEmpty())
        return std::nullopt;
    if (selectedId) {
        for (const GazeboAudioDevice &row : rows) {
            if (row.id == *selectedId)
                return selectedId;
        }
    }
    // Searches the raw devices and not the rows, because aliases and duplicates are already folded
    // away in the rows.
    const auto firstUsable = [&](const std::function<bool(const MediaDeviceInfo &)> &matches)
        -> const MediaDeviceInfo * {
        for (const MediaDeviceInfo &device : devices) {
            if (device.kind == kind && AudioDeviceManager::isUsable(device) && matches(device))
                return &device;
        }
        return nullptr;
    };
    const MediaDeviceInfo *named = firstUsable([&](const MediaDeviceInfo &device) {
        return selectedId && device.deviceId == *selectedId;
    });
    if (!named) {
        named = firstUsable([](const MediaDeviceInfo &device) {
            return AudioDeviceManager::isDefaultAlias(device.deviceId);
        });
    }
    if (named) {
        const QString key = labelKey(named->label);
        for (const GazeboAudioDevice &row : rows) {
            if (labelKey(row.label) == key)
                return row.id;
        }
    }
    if (rows.size() == 1)
        return rows.first().id;
    return std::nullopt;
}

} // namespace

AudioDeviceManager::AudioDeviceManager(AudioDeviceBackend &backend, Clock &clock, QObject *parent)
    : QObject(parent), m_backend(backend), m_clock(clock)
{
}

AudioDeviceManager::~AudioDeviceManager()
{
    dispose();
}

QString AudioDeviceManager::errorText() const
{
    if (!m_error)
        return {};
    try {
        std::rethrow_exception(m_error);
    } catch (const std::exception &error) {
        return QString::fromUtf8(error.what());
    } catch (...) {
        return QStringLiteral("unknown failure");
    }
}

QCoro::Task<> AudioDeviceManager::start()
{
    // Without this check a second start would connect the signals twice and handle each device
    // change twice.
    if (m_subscribed || m_disposed || capabilities().usesSystemDevicesOnly)
        co_return;
    m_subscribed = true;
    // Connected before the first discovery, so that a change arriving while it runs is not missed.
    m_subscriptions += QObject::connect(&m_backend, &AudioDeviceBackend::devicesChanged, this,
                                        &AudioDeviceManager::onDevicesChanged);
    m_subscriptions += QObject::connect(&m_backend, &AudioDeviceBackend::devicesChangeFailed,
                                        this, &AudioDeviceManager::onChangesFailed);
    co_await refresh();
}

QCoro::Task<> AudioDeviceManager::refresh()
{
    if (m_disposed)
        co_return;
    // Outdates any refresh still running: if that one holds 1, this one takes 2, and the older
    // finds 1 != 2 when it resumes and installs nothing.
    const quint64 generation = ++m_generation;
    m_loading = true;
    m_error = nullptr;
    emit changed();

    auto attempt = std::make_shared<AudioDiscoveryAttempt>(m_backend.enumerate(), m_clock,
                                                           kDiscoveryLimit);
    m_attempts.append(attempt);
    QPointer<AudioDeviceManager> self(this);
    std::optional<QList<MediaDeviceInfo>> devices;
    std::exception_ptr failure;
    try {
        devices = co_await attempt->future();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    // Comes before the generation check, because an outdated refresh must take its attempt off the
    // list too.
    m_attempts.removeOne(attempt);
    if (m_disposed || generation != m_generation)
        co_return; // the newer discovery or device change owns `loading`
    if (devices)
        accept(*devices);
    else
        fail(failure);
    // Checked again because accept and fail emit changed: a listener may have disposed the manager
    // or started a newer refresh that needs m_loading to stay true.
    if (!m_disposed && generation == m_generation) {
        m_loading = false;
        emit changed();
    }
}

void AudioDeviceManager::accept(const QList<MediaDeviceInfo> &devices)
{
    if (m_disposed)
        return;
    m_error = nullptr;
    // When the backend reports no selection, the last known id is kept, so that a new list does
    // not lose the person's choice.
    const std::optional<QString> input = m_backend.selectedInputId()
                                             ? m_backend.selectedInputId()
                                             : m_devices.selectedInputId;
    const std::optional<QString> output = m_backend.selectedOutputId()
                                              ? m_backend.selectedOutputId()
                                              : m_devices.selectedOutputId;
    m_devices = mapDevices(devices, input, output);
    emit changed();
}

void AudioDeviceManager::fail(std::exception_ptr error)
{
    if (m_disposed)
        return;
    m_error = std::move(error);
    m_loading = false;
    emit changed();
}

void AudioDeviceManager::onDevicesChanged(const QList<MediaDeviceInfo> &devices)
{
    if (m_disposed)
        return;
    ++m_generation; // a running refresh drops its result
    // Cleared before accept notifies; the refresh that set it now returns without clearing it.
    m_loading = false;
    accept(devices);
}

void AudioDeviceManager::onChangesFailed(const QString &message)
{
    // Takes no generation number, so a refresh still running may install its list afterwards, and
    // accept then clears this error.
    fail(std::make_exception_ptr(std::runtime_error(message.toStdString())));
}

QCoro::Task<> AudioDeviceManager::selectInput(GazeboAudioDevice device, ApplyDevice apply)
{
    return select(Kind::input, std::move(device), std::move(apply));
}

QCoro::Task<> AudioDeviceManager::selectOutput(GazeboAudioDevice device, ApplyDevice apply)
{
    return select(Kind::output, std::move(device), std::move(apply));
}

QCoro::Task<> AudioDeviceManager::select(Kind kind, GazeboAudioDevice device, ApplyDevice apply)
{
    const QList<GazeboAudioDevice> &listed =
        kind == Kind::input ? m_devices.inputs : m_devices.outputs;
    const bool present = std::any_of(listed.begin(), listed.end(),
                                     [&](const GazeboAudioDevice &row) { return row.id == device.id; });
    // An empty list cannot show that the device is gone, so the request passes; only a filled list
    // without the id refuses it.
    if (!listed.isEmpty() && !present)
        throw GazeboMediaStateException(QStringLiteral("Audio device is no longer available"));
    QPointer<AudioDeviceManager> self(this);
    // When this throws, the exception goes to the caller and the old selection stays marked.
    co_await apply(device);
    if (!self)
        co_return;
    if (kind == Kind::input)
        markSelected(device.id, std::nullopt);
    else
        markSelected(std::nullopt, device.id);
}

void AudioDeviceManager::markSelected(std::optional<QString> inputId,
                                      std::optional<QString> outputId)
{
    if (m_disposed)
        return;
    if (inputId)
        m_devices.selectedInputId = std::move(inputId);
    if (outputId)
        m_devices.selectedOutputId = std::move(outputId);
    emit changed();
}

void AudioDeviceManager::installSessionSnapshot(GazeboAudioDevices devices)
{
    if (m_disposed)
        return;
    m_error = nullptr;
    m_devices = std::move(devices);
    emit changed();
}

QCoro::Task<> AudioDeviceManager::openMicrophoneSettings()
{
    return m_backend.openMicrophoneSettings();
}

void AudioDeviceManager::dispose()
{
    if (m_disposed)
        return;
    // Set first, so that a refresh woken by the cancelling below stops at its own check.
    m_disposed = true;
    // Looped over as a local list, because a resumed refresh removes its attempt from m_attempts,
    // which must not change under the loop.
    const auto attempts = std::move(m_attempts);
    m_attempts.clear();
    for (const auto &attempt : attempts)
        attempt->cancel();
    m_subscriptions.clear();
    QObject::disconnect(this, &AudioDeviceManager::changed, nullptr, nullptr);
}

GazeboAudioDevices AudioDeviceManager::mapDevices(const QList<MediaDeviceInfo> &devices,
                                                  const std::optional<QString> &selectedInputId,
                                                  const std::optional<QString> &selectedOutputId)
{
    GazeboAudioDevices out;
    out.inputs = rowsOf(devices, MediaDeviceInfo::kAudioInput, selectedInputId);
    out.outputs = rowsOf(devices, MediaDeviceInfo::kAudioOutput, selectedOutputId);
    out.selectedInputId =
        selectionOf(devices, MediaDeviceInfo::kAudioInput, selectedInputId, out.inputs);
    out.selectedOutputId =
        selectionOf(devices, MediaDeviceInfo::kAudioOutput, selectedOutputId, out.outputs);
    return out;
}

bool AudioDeviceManager::isUsable(const MediaDeviceInfo &device)
{
    return !trimUnicode(QStringView(device.deviceId)).isEmpty()
           && !trimUnicode(QStringView(device.label)).isEmpty();
}

bool AudioDeviceManager::isDefaultAlias(const QString &deviceId)
{
    const QString key = trimUnicode(deviceId).toLower();
    return key == QLatin1String("default") || key == QLatin1String("communications");
}

} // namespace quillora

#include "moc_audio_device_manager.cpp"
