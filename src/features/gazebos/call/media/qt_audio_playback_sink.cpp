/*
 * Acts as the read-only device that a QAudioSink pulls from. Producers append to one queue per
 * track in `write`, and `readData` takes from all queues, mixes and reports the result to the
 * played callback. The mutex guards the queues and the callback, while the sink, its volume and
 * the chosen output are handled outside it.
 */
#include "features/gazebos/call/media/qt_audio_playback_sink.h"

#include "features/gazebos/call/media_hardware.h"
#include "features/gazebos/call/qt_media_hardware.h"

#include <QAudioFormat>
#include <QAudioSink>
#include <QMediaDevices>

#include <algorithm>

namespace quillora {

namespace {
// At 48 kHz this is 9600 samples.
constexpr size_t kMaxQueued = kCallSampleRate / 5; // 200 ms
}

QtAudioPlaybackSink::QtAudioPlaybackSink(MediaHardware &hardware, QObject *parent)
    : QIODevice(parent), m_hardware(hardware)
{
    open(QIODevice::ReadOnly);
    connect(&m_hardware, &MediaHardware::selectionChanged, this,
            &QtAudioPlaybackSink::followSelection);
    followSelection();
}

QtAudioPlaybackSink::~QtAudioPlaybackSink()
{
    // The sink reads from this object, so it has to stop before the queues go.
    if (m_sink)
        m_sink->stop();
}

void QtAudioPlaybackSink::followSelection()
{
    switchOutput(m_hardware.selectedAudioOutputId());
}

void QtAudioPlaybackSink::switchOutput(const std::optional<QString> &deviceId)
{
    // The selection changes for the input too: the output restarts only when it moves.
    if (m_playingOn && *m_playingOn == deviceId)
        return;
    m_playingOn = deviceId;
    restart(deviceId);
}

void QtAudioPlaybackSink::setVolume(double volume)
{
    m_volume = std::clamp(volume, 0.0, 1.0);
    if (m_sink)
        m_sink->setVolume(m_volume);
}

void QtAudioPlaybackSink::restart(const std::optional<QString> &id)
{
    if (m_sink)
        m_sink->stop();
    m_sink.reset();
    const QAudioDevice device = id ? QtMediaHardware::audioOutputById(*id)
                                   : QMediaDevices::defaultAudioOutput();
    if (device.isNull())
        return; // no output: the call stays silent
    QAudioFormat format;
    format.setSampleRate(kCallSampleRate);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    m_sink = std::make_unique<QAudioSink>(device, format);
    m_sink->setVolume(m_volume);
    m_sink->start(this);
}

void QtAudioPlaybackSink::write(const QString &trackSid, std::span<const int16_t> samples)
{
    std::lock_guard lock(m_mutex);
    std::deque<int16_t> &queue = m_tracks[trackSid];
    queue.insert(queue.end(), samples.begin(), samples.end());
    // The oldest samples go first, so the delay is cut and the newest audio kept.
    while (queue.size() > kMaxQueued)
        queue.pop_front();
}

void QtAudioPlaybackSink::trackEnded(const QString &trackSid)
{
    std::lock_guard lock(m_mutex);
    m_tracks.remove(trackSid);
}

void QtAudioPlaybackSink::setPlayedCallback(PlayedCallback onPlayed)
{
    std::lock_guard lock(m_mutex);
    m_onPlayed = std::move(onPlayed);
}

qint64 QtAudioPlaybackSink::bytesAvailable() const
{
    // One frame is always announced, even with empty queues, so the sink keeps pulling and gets
    // silence instead of seeing the stream dry up.
    return qint64(kCallFrameSamples * sizeof(int16_t)) + QIODevice::bytesAvailable();
}

qint64 QtAudioPlaybackSink::readData(char *data, qint64 maxSize)
{
    const qint64 samples = maxSize / qint64(sizeof(int16_t));
    // Summed in 32 bits: two samples of 30000 make 60000, which would overflow 16 bits and is
    // clamped to 32767 below.
    std::vector<int32_t> mix(size_t(samples), 0);
    PlayedCallback onPlayed;
    {
        std::lock_guard lock(m_mutex);
        onPlayed = m_onPlayed;
        for (auto &queue : m_tracks) {
            // A short queue adds what it has. If 480 samples are asked and 300 are queued, the
            // last 180 come from the other tracks or stay silent.
            const qint64 take = std::min<qint64>(samples, qint64(queue.size()));
            for (qint64 i = 0; i < take; ++i)
                mix[size_t(i)] += queue[size_t(i)];
            queue.erase(queue.begin(), queue.begin() + take);
        }
    }
    auto *out = reinterpret_cast<int16_t *>(data);
    for (qint64 i = 0; i < samples; ++i)
        out[i] = int16_t(std::clamp<int32_t>(mix[size_t(i)], -32768, 32767));
    // Called on a copy after the lock is released, so the callback may call `write` or
    // `setPlayedCallback` without deadlocking.
    if (onPlayed)
        onPlayed(std::span<const int16_t>(out, size_t(samples)));
    return samples * qint64(sizeof(int16_t));
}

} // namespace quillora

#include "moc_qt_audio_playback_sink.cpp"
