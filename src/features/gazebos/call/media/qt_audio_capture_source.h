#pragma once
// The microphone through Qt Multimedia: a QAudioSource on one input (mono, 16-bit, 48 kHz),
// cut into 10 ms frames on the UI thread. Created, started and stopped on the UI thread.

#include "features/gazebos/call/media/audio_io.h"

#include <QAudioDevice>
#include <QByteArray>
#include <QPointer>

#include <memory>

class QAudioSource;
class QIODevice;

namespace quillora {

class QtAudioCaptureSource final : public AudioCaptureSource {
public:
    explicit QtAudioCaptureSource(QAudioDevice device);
    ~QtAudioCaptureSource() override;

    void start(FrameCallback onFrame) override;
    void stop() override;

private:
    QAudioDevice m_device;
    std::unique_ptr<QAudioSource> m_source;
    QPointer<QIODevice> m_io;
    QByteArray m_pending;
};

} // namespace quillora
