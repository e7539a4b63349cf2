/*
 * Pulls raw microphone bytes from a QAudioSource whenever Qt reports some, and regroups them into
 * frames of fixed size for the callback.
 */
#include "features/gazebos/call/media/qt_audio_capture_source.h"

#include <QAudioFormat>
#include <QAudioSource>
#include <QIODevice>

#include <stdexcept>

namespace quillora {

QtAudioCaptureSource::QtAudioCaptureSource(QAudioDevice device) : m_device(std::move(device)) {}

QtAudioCaptureSource::~QtAudioCaptureSource()
{
    stop();
}

void QtAudioCaptureSource::start(FrameCallback onFrame)
{
    if (m_device.isNull())
        throw std::runtime_error("no audio input device");
    QAudioFormat format;
    format.setSampleRate(kCallSampleRate);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    // The format is checked up front because nothing here resamples or mixes down.
    if (!m_device.isFormatSupported(format))
        throw std::runtime_error("the audio input does not take 48 kHz mono 16-bit");
    m_source = std::make_unique<QAudioSource>(m_device, format);
    // Room for four frames of two-byte samples, so a briefly busy thread does not lose audio at
    // once.
    m_source->setBufferSize(kCallFrameSamples * 2 * 4);
    m_io = m_source->start();
    if (!m_io)
        throw std::runtime_error("the audio input could not start");
    constexpr qsizetype frameBytes = kCallFrameSamples * qsizetype(sizeof(int16_t));
    QObject::connect(m_io, &QIODevice::readyRead, m_io, [this, onFrame = std::move(onFrame)] {
        m_pending += m_io->readAll();
        // Reads do not line up with frames. With 960-byte frames, 2500 pending bytes give two
        // calls and leave 580 for the next read.
        while (m_pending.size() >= frameBytes) {
            onFrame(std::span<const int16_t>(reinterpret_cast<const int16_t *>(m_pending.constData()),
                                             kCallFrameSamples));
            m_pending.remove(0, frameBytes);
        }
    });
}

void QtAudioCaptureSource::stop()
{
    if (m_source) {
        // Disconnected first, so stopping cannot deliver one more frame.
        if (m_io)
            m_io->disconnect();
        m_source->stop();
        m_source.reset();
    }
    m_pending.clear();
}

} // namespace quillora
