/*
 * Supplies the device service's constructor and its filter by kind.
 */
#include "features/gazebos/call/media_hardware.h"

namespace quillora {

MediaHardware::MediaHardware(QObject *parent) : QObject(parent) {}

QList<MediaDeviceInfo> MediaHardware::ofKind(const QList<MediaDeviceInfo> &devices,
                                             const QString &kind)
{
    QList<MediaDeviceInfo> out;
    for (const MediaDeviceInfo &device : devices) {
        // Kinds are compared exactly, case included; if none matches, the result is an empty list.
        if (device.kind == kind)
            out.append(device);
    }
    return out;
}

} // namespace quillora

#include "moc_media_hardware.cpp"
