#pragma once
// One playable video: a private temporary copy of its bytes and the platform player bound to
// it. The player's state reaches listeners as two signals: `failure` (each new error description
// once) and `progress` (position and duration once the media is loaded). `start` waits at most
// 20 s for the player to load the file; nothing plays until `toggle`. `dispose` (and the
// destructor) stops the player and deletes the copy, whatever happened before.

#include "core/media/media_playback.h"
#include "core/time/clock.h"

#include <QByteArray>
#include <QCoroTask>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <stdexcept>

namespace quillora {

// A failure to play: its message is shown under "Не удалось воспроизвести видео".
class VideoPlaybackException : public std::runtime_error {
public:
    explicit VideoPlaybackException(const QString &message);
    const QString &message() const { return m_message; }
    // "VideoPlaybackException: " + message.
    QString toString() const;

private:
    QString m_message;
};

inline const QString kVideoDidNotStart = kMediaDidNotStart;

// The platform player bound to one local file, as the source needs it: the shared media
// playback, which also sends its frames somewhere.
class VideoPlayback : public MediaPlayback {
    Q_OBJECT
public:
    using MediaPlayback::MediaPlayback;
    // Where frames go: a QML VideoOutput (or its sink).
    virtual void setVideoOutput(QObject *output) = 0;
};

using VideoPlaybackFactory = std::function<std::unique_ptr<VideoPlayback>(const QString &path)>;

// Qt Multimedia's player (with its audio output) over `path`.
std::unique_ptr<VideoPlayback> createQtVideoPlayback(const QString &path);

class VideoPlayerSource : public QObject {
    Q_OBJECT
public:
    static constexpr Duration kStartLimit = std::chrono::seconds(20);

    // Writes `bytes` to a new private file under `folder` (made 0700 when missing), named after
    // the time and `extensionFor`, and binds a player to it. Throws VideoPlaybackException with
    // an empty message when the copy cannot be written.
    static std::unique_ptr<VideoPlayerSource> fromBytes(const QByteArray &bytes,
                                                        const QString &fileName,
                                                        const QString &mimeType,
                                                        const QString &folder, Clock &clock,
                                                        const VideoPlaybackFactory &players);
    ~VideoPlayerSource() override;

    // Waits until the player is loaded (20 s at most, "Проигрывание не началось"); a player
    // error fails with its description.
    QCoro::Task<> start();
    void toggle();
    bool isPlaying() const;
    void seek(qint64 positionMs);
    void setVideoOutput(QObject *output);
    const QString &filePath() const { return m_path; }
    VideoPlayback *playback() const { return m_player.get(); }

    // Releases the player and deletes the copy (a failed deletion is ignored).
    void dispose();

signals:
    void failure(const QString &description);
    void progress(qint64 positionMs, qint64 durationMs);
    void playingChanged();

private:
    VideoPlayerSource(std::unique_ptr<VideoPlayback> player, QString path, Clock &clock);
    void onStateChanged();

    std::unique_ptr<VideoPlayback> m_player;
    QString m_path;
    Clock &m_clock;
    QString m_lastError;
    bool m_wasPlaying = false;
    bool m_disposed = false;
};

} // namespace quillora
