#pragma once
// Qt Multimedia's player with its audio output, as every media player of the client drives it:
// which states count as loaded, the error as a text, and one callback for any change.

#include <QAudioOutput>
#include <QMediaPlayer>
#include <QUrl>

#include <functional>

namespace quillora {

class QtMediaEngine {
public:
    // `changed` runs (in `context`) on every change of status, playback, position, duration or
    // error.
    QtMediaEngine(const QUrl &source, QObject *context, std::function<void()> changed);
    ~QtMediaEngine();
    QtMediaEngine(const QtMediaEngine &) = delete;
    QtMediaEngine &operator=(const QtMediaEngine &) = delete;

    bool isInitialised() const;
    bool isPlaying() const;
    qint64 positionMs() const { return m_player.position(); }
    qint64 durationMs() const { return m_player.duration(); }
    QString errorDescription() const;
    void play() { m_player.play(); }
    void pause() { m_player.pause(); }
    void seek(qint64 positionMs) { m_player.setPosition(positionMs); }
    QMediaPlayer &player() { return m_player; }

private:
    QMediaPlayer m_player;
    QAudioOutput m_audio;
};

} // namespace quillora
