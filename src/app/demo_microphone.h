#pragma once
// The demo's microphone, for a demo run on a machine without one (QUILLORA_DEMO_MICROPHONE=1
// with --demo; the end-to-end desktop has no sound server): one input, "Демо-микрофон", that
// speaks a generated voice, beside the machine's own outputs. With it a call of the demo
// publishes a real microphone track, so switching the microphone off and on reaches the media
// server as it does with a real one.

#include "app/product_media_client.h"
#include "features/gazebos/call/media_hardware.h"
#include "features/gazebos/call/qt_media_hardware.h"

namespace quillora {

class DemoMicrophoneHardware final : public MediaHardware {
    Q_OBJECT
public:
    static inline const QString kInputId = QStringLiteral("demo-microphone");

    explicit DemoMicrophoneHardware(QObject *parent = nullptr);

    QCoro::Task<QList<MediaDeviceInfo>> enumerateDevices() override;
    std::optional<QString> selectedAudioInputId() const override { return m_input; }
    std::optional<QString> selectedAudioOutputId() const override
    {
        return m_outputs.selectedAudioOutputId();
    }
    void selectAudioInput(const MediaDeviceInfo &device) override;
    void selectAudioOutput(const MediaDeviceInfo &device) override;

    // The demo input, then the machine's outputs.
    QList<MediaDeviceInfo> currentDevices() const;

private:
    QtMediaHardware m_outputs;
    std::optional<QString> m_input = kInputId;
};

// The desktop engine with the generated voice as every microphone capture.
ProductMediaClient::MakeEngine demoMicrophoneEngine();

} // namespace quillora
