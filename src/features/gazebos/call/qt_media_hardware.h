#pragma once
// The machine's audio devices through Qt Multimedia: inputs as "audioinput", outputs as
// "audiooutput", each with QAudioDevice::id() as its id and its description as its label. The
// selection starts at the system's default input and output and is kept here; Qt's change
// notices give the full list again. Qt lists no "default" alias entries of its own.
//
// Cameras are not listed: calls never capture one.

#include "features/gazebos/call/media_hardware.h"

#include <QMediaDevices>

namespace quillora {

class QtMediaHardware final : public MediaHardware {
    Q_OBJECT
public:
    explicit QtMediaHardware(QObject *parent = nullptr);

    QCoro::Task<QList<MediaDeviceInfo>> enumerateDevices() override;
    std::optional<QString> selectedAudioInputId() const override { return m_input; }
    std::optional<QString> selectedAudioOutputId() const override { return m_output; }
    void selectAudioInput(const MediaDeviceInfo &device) override;
    void selectAudioOutput(const MediaDeviceInfo &device) override;

    // Now, without waiting.
    QList<MediaDeviceInfo> currentDevices() const;
    // The Qt device of `id` among the present inputs or outputs (a null device when absent).
    static QAudioDevice audioInputById(const QString &id);
    static QAudioDevice audioOutputById(const QString &id);

private:
    QMediaDevices m_devices;
    std::optional<QString> m_input;
    std::optional<QString> m_output;
};

} // namespace quillora
