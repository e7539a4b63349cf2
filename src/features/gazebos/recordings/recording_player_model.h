#pragma once
// The player of one recorded gazebo session: the play control with the elapsed and total time,
// one lane per speaker, and the transcript lines, over one media player it opens only when
// playback is first wanted.
//
// The playable address is asked for (through `replayUrl`) for every new media player and never
// kept: the store accepts only addresses whose expiry lies ahead. The shown position never passes
// the end of the last speech; playback pauses by itself once there, and a press of play after
// that starts from the beginning. A media player that fails while open is replaced by a new one
// at the same position and playing state, at most once per press of play or tap on a stretch or
// line: media that fails at once would otherwise fetch a new address for ever. A second failure,
// or a failure to prepare, shows "Не удалось загрузить запись" and leaves no media player, so the
// next press starts over.

#include "core/media/media_playback.h"
#include "features/gazebos/domain/gazebo_recording_experience.h"
#include "features/gazebos/recordings/recording_player_lists.h"

#include <QCoroTask>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QUrl>

#include <exception>
#include <functional>
#include <memory>

namespace quillora {

class RecordingPlayerModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool playable READ playable NOTIFY changed)
    Q_PROPERTY(bool preparing READ preparing NOTIFY changed)
    Q_PROPERTY(bool playing READ playing NOTIFY changed)
    Q_PROPERTY(bool canToggle READ canToggle NOTIFY changed)
    Q_PROPERTY(bool failed READ failed NOTIFY changed)
    Q_PROPERTY(QString toggleLabel READ toggleLabel NOTIFY changed)
    Q_PROPERTY(QString timeText READ timeText NOTIFY changed)
    Q_PROPERTY(double positionMs READ positionValue NOTIFY changed)
    Q_PROPERTY(double speechEndMs READ speechEndValue NOTIFY changed)
    Q_PROPERTY(QObject *lanes READ lanesObject CONSTANT)
    Q_PROPERTY(QObject *lines READ linesObject CONSTANT)
    Q_PROPERTY(int activeLine READ activeLine NOTIFY changed)

public:
    using ReplayUrl = std::function<QCoro::Task<QUrl>()>;
    // How long a new media player may take to open.
    static constexpr Duration kOpenLimit = std::chrono::seconds(20);

    RecordingPlayerModel(GazeboRecordingExperience experience, ReplayUrl replayUrl,
                         MediaPlaybackFactory media, Clock &clock, QObject *parent = nullptr);
    ~RecordingPlayerModel() override;

    // A poll's newer experience: the lanes, lines and speech end follow; the media player stays.
    void setExperience(GazeboRecordingExperience experience);
    const GazeboRecordingExperience &experience() const { return m_experience; }

    bool playable() const;
    bool preparing() const { return m_preparing; }
    bool playing() const;
    bool canToggle() const { return playable() && !m_preparing; }
    bool failed() const { return bool(m_error); }
    const std::exception_ptr &error() const { return m_error; }
    QString toggleLabel() const;
    QString timeText() const;
    // The media position, kept at the speech end when it lies beyond it.
    qint64 positionMs() const;
    qint64 speechEndMs() const { return m_speechEndMs; }
    double positionValue() const { return double(positionMs()); }
    double speechEndValue() const { return double(m_speechEndMs); }
    RecordingLanesModel *lanes() { return &m_lanes; }
    RecordingLinesModel *lines() { return &m_lines; }
    QObject *lanesObject() { return &m_lanes; }
    QObject *linesObject() { return &m_lines; }
    int activeLine() const { return m_lines.firstActive(); }
    MediaPlayback *media() const { return m_media.get(); }

    // The play control: pause while playing, else play (from the start once at the speech end).
    Q_INVOKABLE void toggle();
    QCoro::Task<> toggleNow();
    // A stretch or a transcript line: play from `ms`.
    Q_INVOKABLE void seek(double ms);
    QCoro::Task<> seekNow(qint64 ms);
    // The lane geometry for QML: (x, width) of a stretch, and the playhead's x.
    Q_INVOKABLE QPointF stretch(double startMs, double endMs, double width) const;
    Q_INVOKABLE double playheadX(double positionMs, double width) const;

    // The view went: the media player is released and nothing running touches the model.
    Q_INVOKABLE void dispose();
    bool isDisposed() const { return m_disposed; }

signals:
    void changed();

private:
    struct MediaDisposer {
        void operator()(MediaPlayback *media) const;
    };
    using MediaPointer = std::unique_ptr<MediaPlayback, MediaDisposer>;

    QCoro::Task<QPointer<MediaPlayback>> controller();
    // A press or a tap: one automatic recovery allowed again, then the player (none when it
    // cannot play or the model went).
    QCoro::Task<QPointer<MediaPlayback>> pressedController();
    // A fresh player on a fresh replay address, initialised; none when the model went meanwhile.
    // Throws what the address or the player failed with.
    QCoro::Task<MediaPointer> openMedia();
    void attach(MediaPointer media);
    void dropMedia();
    void onMediaChanged();
    QCoro::Task<> recover(QPointer<MediaPlayback> failed);
    void refresh();

    GazeboRecordingExperience m_experience;
    ReplayUrl m_replayUrl;
    MediaPlaybackFactory m_makeMedia;
    Clock &m_clock;
    qint64 m_speechEndMs = 0;
    RecordingLanesModel m_lanes;
    RecordingLinesModel m_lines;
    MediaPointer m_media;
    bool m_preparing = false;
    bool m_recovering = false;
    bool m_pausing = false;
    bool m_disposed = false;
    // Automatic recoveries left until the next press or tap.
    int m_recoveriesLeft = 0;
    // The last healthy state, where a recovery resumes (a failed player may already read 0).
    qint64 m_lastPositionMs = 0;
    bool m_lastPlaying = false;
    std::exception_ptr m_error;
};

} // namespace quillora
