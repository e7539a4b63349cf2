#pragma once
// The call's received audio through Qt Multimedia: every track's decoded samples are queued
// (from GStreamer's threads), mixed by summing, and played by a QAudioSink on the selected
// output; a change of the selected output moves the stream. At most 200 ms is kept per track,
// so a stalled output never builds up delay.

#include "features/gazebos/call/media/audio_io.h"

#include <QAudioDevice>
#include <QHash>
#include <QIODevice>

#include <deque>
#include <memory>
#include <mutex>

class QAudioSink;

namespace quillora {

class MediaHardware;

class QtAudioPlaybackSink final : public QIODevice, public AudioPlaybackSink {
    Q_OBJECT
public:
    explicit QtAudioPlaybackSink(MediaHardware &hardware, QObject *parent = nullptr);
    ~QtAudioPlaybackSink() override;

    void write(const QString &trackSid, std::span<const int16_t> samples) override;
    void trackEnded(const QString &trackSid) override;
    void switchOutput(const std::optional<QString> &deviceId) override;
    void setVolume(double volume) override;
    void setPlayedCallback(PlayedCallback onPlayed) override;

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *, qint64) override { return -1; }
    qint64 bytesAvailable() const override;

private:
    void followSelection();
    void restart(const std::optional<QString> &deviceId);

    MediaHardware &m_hardware;
    std::unique_ptr<QAudioSink> m_sink;
    double m_volume = 1.0; // kept across output switches
    std::optional<std::optional<QString>> m_playingOn; // the output asked for, once started
    mutable std::mutex m_mutex;
    QHash<QString, std::deque<int16_t>> m_tracks;
    PlayedCallback m_onPlayed;
};

} // namespace quillora
