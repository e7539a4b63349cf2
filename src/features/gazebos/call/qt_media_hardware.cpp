/*
 * Lists Qt's audio devices and keeps the chosen input and output as id strings. These ids tie the
 * parts together: a listing produces them, a selection stores them, and the static lookups turn
 * them back into Qt devices by listing again. A change in either device list announces the full
 * list and leaves the selection as it is.
 */
#include "features/gazebos/call/qt_media_hardware.h"

#include <QAudioDevice>

namespace quillora {

namespace {
// A null device, as Qt gives when there is no default, becomes none instead of an empty id.
std::optional<QString> idOf(const QAudioDevice &device)
{
    if (device.isNull())
        return std::nullopt;
    return QString::fromUtf8(device.id());
}

MediaDeviceInfo infoOf(const QAudioDevice &device, const QString &kind)
{
    return MediaDeviceInfo{QString::fromUtf8(device.id()), device.description(), kind};
}

QAudioDevice findById(const QList<QAudioDevice> &devices, const QString &id)
{
    for (const QAudioDevice &device : devices) {
        // Uses the same conversion as infoOf, so an id taken from a listing matches exactly.
        if (QString::fromUtf8(device.id()) == id)
            return device;
    }
    return {};
}
} // namespace

QtMediaHardware::QtMediaHardware(QObject *parent)
    : MediaHardware(parent), m_input(idOf(QMediaDevices::defaultAudioInput())),
      m_output(idOf(QMediaDevices::defaultAudioOutput()))
{
    // One closure serves both notices, so receivers get inputs and outputs together whichever side
    // changed.
    const auto announce = [this] { emit devicesChanged(currentDevices()); };
    QObject::connect(&m_devices, &QMediaDevices::audioInputsChanged, this, announce);
    QObject::connect(&m_devices, &QMediaDevices::audioOutputsChanged, this, announce);
}

QList<MediaDeviceInfo> QtMediaHardware::currentDevices() const
{
    QList<MediaDeviceInfo> devices;
    for (const QAudioDevice &device : QMediaDevices::audioInputs())
        devices.append(infoOf(device, MediaDeviceInfo::kAudioInput));
    for (const QAudioDevice &device : QMediaDevices::audioOutputs())
        devices.append(infoOf(device, MediaDeviceInfo::kAudioOutput));
    return devices;
}

QCoro::Task<QList<MediaDeviceInfo>> QtMediaHardware::enumerateDevices()
{
    co_return currentDevices();
}

void QtMediaHardware::selectAudioInput(const MediaDeviceInfo &device)
{
    // Choosing the current device again emits nothing. Presence is not checked, so a stored id may
    // name an unplugged device, for which audioInputById gives a null device.
    if (m_input == device.deviceId)
        return;
    m_input = device.deviceId;
    emit selectionChanged();
}

void QtMediaHardware::selectAudioOutput(const MediaDeviceInfo &device)
{
    if (m_output == device.deviceId)
        return;
    m_output = device.deviceId;
    emit selectionChanged();
}

QAudioDevice QtMediaHardware::audioInputById(const QString &id)
{
    return findById(QMediaDevices::audioInputs(), id);
}

QAudioDevice QtMediaHardware::audioOutputById(const QString &id)
{
    return findById(QMediaDevices::audioOutputs(), id);
}

} // namespace quillora

#include "moc_qt_media_hardware.cpp"
