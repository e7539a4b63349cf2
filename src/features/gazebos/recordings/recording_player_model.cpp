/*
 * Runs playback of one recording as a chain of coroutines. `toggle` and `seek` each spawn a task
 * that goes through `pressedController` to `controller`, which hands back the open player or has
 * `openMedia` build one and `attach` connect it. From then on `onMediaChanged` reacts to the
 * player's signal: it pauses at the speech end, moves the transcript position and passes a failed
 * player to `recover`, which opens a replacement through `openMedia` too. The model can be deleted
 * during a wait, so code that goes on to use its members tests a QPointer to it first.
 */
#include "features/gazebos/recordings/recording_player_model.h"

#include "core/async/spawn.h"
#include "features/gazebos/recordings/recording_labels.h"
#include "features/gazebos/recordings/recording_player_rules.h"

namespace quillora {

void RecordingPlayerModel::MediaDisposer::operator()(MediaPlayback *media) const
{
    if (!media)
        return;
    // Disconnected before the pause, so a state change caused by `pause` cannot call back into the
    // model that is letting the player go.
    QObject::disconnect(media, nullptr, nullptr, nullptr);
    media->pause();
    // Later, not now: the player may be inside one of its own signals.
    media->deleteLater();
}

RecordingPlayerModel::RecordingPlayerModel(GazeboRecordingExperience experience,
                                           ReplayUrl replayUrl, MediaPlaybackFactory media,
                                           Clock &clock, QObject *parent)
    : QObject(parent), m_replayUrl(std::move(replayUrl)), m_makeMedia(std::move(media)),
      m_clock(clock)
{
    setExperience(std::move(experience));
}

RecordingPlayerModel::~RecordingPlayerModel()
{
    dispose();
}

void RecordingPlayerModel::setExperience(GazeboRecordingExperience experience)
{
    m_experience = std::move(experience);
    // Set before the lines are filled, because `positionMs` below clamps to this value.
    m_speechEndMs = recordingMs(m_experience.speechEndMs());
    m_lanes.setSegments(m_experience.speechSegments);
    m_lines.setSegments(m_experience.segments, positionMs());
    emit changed();
}

bool RecordingPlayerModel::playable() const
{
    // The path only decides whether playback is offered; the address that is opened comes from
    // `m_replayUrl`.
    return m_experience.replay.status == RecordingReplayStatus::ready
           && m_experience.replay.playbackPath.has_value();
}

bool RecordingPlayerModel::playing() const
{
    return m_media && m_media->isPlaying();
}

QString RecordingPlayerModel::toggleLabel() const
{
    return playing() ? QStringLiteral("Пауза") : QStringLiteral("Воспроизвести");
}

QString RecordingPlayerModel::timeText() const
{
    // Both halves share the speech end as their limit: at 70000 ms with speech ending at 65000 ms
    // this reads "1:05 / 1:05".
    return recordingTimeLabel(positionMs()) + QStringLiteral(" / ")
           + recordingTimeLabel(m_speechEndMs);
}

qint64 RecordingPlayerModel::positionMs() const
{
    if (!m_media)
        return 0;
    const qint64 position = std::max<qint64>(0, m_media->positionMs());
    // A speech end of 0 means no limit, so the raw position is then returned.
    if (m_speechEndMs > 0 && position > m_speechEndMs)
        return m_speechEndMs;
    return position;
}

void RecordingPlayerModel::toggle()
{
    spawn(toggleNow(), "toggle the recording's playback");
}

QCoro::Task<QPointer<MediaPlayback>> RecordingPlayerModel::pressedController()
{
    if (m_disposed)
        co_return QPointer<MediaPlayback>();
    // Refilled on a press only, never by `recover`, which is what bounds the automatic retries.
    m_recoveriesLeft = 1;
    QPointer self(this);
    QPointer<MediaPlayback> media = co_await controller();
    if (!self || m_disposed)
        co_return QPointer<MediaPlayback>();
    co_return media;
}

QCoro::Task<> RecordingPlayerModel::toggleNow()
{
    QPointer self(this);
    QPointer<MediaPlayback> media = co_await pressedController();
    if (!self || !media)
        co_return;
    if (media->isPlaying()) {
        media->pause();
        co_return;
    }
    // Tests the player's own position, not the clamped one. Without the rewind, `onMediaChanged`
    // would pause again as soon as playback resumed at the end.
    if (m_speechEndMs > 0 && media->positionMs() >= m_speechEndMs)
        media->seek(0);
    media->play();
}

void RecordingPlayerModel::seek(double ms)
{
    spawn(seekNow(qint64(ms)), "play the recording from a line");
}

QCoro::Task<> RecordingPlayerModel::seekNow(qint64 ms)
{
    QPointer self(this);
    QPointer<MediaPlayback> media = co_await pressedController();
    if (!self || !media)
        co_return;
    media->seek(ms);
    if (!media->isPlaying())
        media->play();
}

QPointF RecordingPlayerModel::stretch(double startMs, double endMs, double width) const
{
    const RecordingStretch s = recordingStretch(qint64(startMs), qint64(endMs), m_speechEndMs, width);
    return {s.x, s.width};
}

double RecordingPlayerModel::playheadX(double positionMs, double width) const
{
    return recordingPlayhead(qint64(positionMs), m_speechEndMs, width);
}

QCoro::Task<QPointer<MediaPlayback>> RecordingPlayerModel::controller()
{
    // An open player is reused even when a newer experience is no longer playable; the conditions
    // below only govern opening one.
    if (m_media)
        co_return QPointer<MediaPlayback>(m_media.get());
    if (m_preparing || m_recovering || !playable() || m_disposed)
        co_return QPointer<MediaPlayback>();
    // Set before the first wait, so a second press during the opening gets no player instead of
    // opening another.
    m_preparing = true;
    m_error = nullptr;
    emit changed();
    QPointer self(this);
    MediaPointer media;
    std::exception_ptr failure;
    try {
        media = co_await openMedia();
    } catch (...) {
        failure = std::current_exception();
    }
    // `self` must come first: `m_disposed` is a member and cannot be read once the model is gone.
    if (!self || m_disposed)
        co_return QPointer<MediaPlayback>(); // `media`, if any, goes with this step
    m_preparing = false;
    if (failure) {
        media.reset();
        m_error = failure;
        emit changed();
        co_return QPointer<MediaPlayback>();
    }
    attach(std::move(media));
    emit changed();
    co_return QPointer<MediaPlayback>(m_media.get());
}

QCoro::Task<RecordingPlayerModel::MediaPointer> RecordingPlayerModel::openMedia()
{
    QPointer self(this);
    const QUrl address = co_await m_replayUrl();
    if (!self || m_disposed)
        co_return MediaPointer();
    // Ownership moves to a pointer with `MediaDisposer`, so a player whose initialisation throws
    // is also paused and deleted later.
    MediaPointer media(m_makeMedia(address).release());
    co_await initialiseMedia(*media, m_clock, kOpenLimit);
    co_return media;
}

void RecordingPlayerModel::attach(MediaPointer media)
{
    m_media = std::move(media);
    // Records a starting state before the signal is connected, so a failure reported by the very
    // first signal still has a position to resume from.
    m_lastPositionMs = m_media->positionMs();
    m_lastPlaying = m_media->isPlaying();
    connect(m_media.get(), &MediaPlayback::stateChanged, this,
            &RecordingPlayerModel::onMediaChanged);
}

void RecordingPlayerModel::dropMedia()
{
    // Callers that want to resume must have `m_lastPositionMs` and `m_lastPlaying`, which stay
    // untouched here.
    m_media.reset();
    m_lines.setPosition(0);
}

void RecordingPlayerModel::onMediaChanged()
{
    MediaPlayback *media = m_media.get();
    if (!media || m_disposed)
        return;
    // Leaves before the last state is updated, so a failed player's readings do not replace the
    // position `recover` needs.
    if (!media->errorDescription().isEmpty()) {
        if (!m_recovering)
            spawn(recover(QPointer<MediaPlayback>(media)), "recover the recording's playback");
        return;
    }
    m_lastPositionMs = media->positionMs();
    m_lastPlaying = media->isPlaying();
    if (media->isPlaying() && m_speechEndMs > 0 && media->positionMs() >= m_speechEndMs
        && !m_pausing) {
        // `pause` may emit `stateChanged` before it returns, which would enter this handler again;
        // the flag keeps that inner call from pausing a second time.
        m_pausing = true;
        media->pause();
        m_pausing = false;
    }
    refresh();
}

void RecordingPlayerModel::refresh()
{
    m_lines.setPosition(positionMs());
    emit changed();
}

QCoro::Task<> RecordingPlayerModel::recover(QPointer<MediaPlayback> failed)
{
    // A failure may be reported more than once, or for a player already replaced; only the current
    // one is recovered, and one recovery runs at a time.
    if (m_recovering || m_disposed || !failed || failed != m_media.get())
        co_return;
    if (m_recoveriesLeft <= 0) {
        // Failed again after its recovery: stop here rather than fetch addresses for ever.
        const QString description = failed->errorDescription();
        dropMedia();
        m_error = std::make_exception_ptr(MediaPlaybackException(description));
        emit changed();
        co_return;
    }
    // With one recovery allowed, the count goes from 1 to 0 here, and a further failure before the
    // next press takes the branch above.
    --m_recoveriesLeft;
    m_recovering = true;
    const qint64 position = m_lastPositionMs;
    const bool wasPlaying = m_lastPlaying;
    dropMedia();
    m_preparing = true;
    m_error = nullptr;
    emit changed();
    QPointer self(this);
    MediaPointer media;
    std::exception_ptr failure;
    try {
        media = co_await openMedia();
        // Inside the try block, so an exception from `seek` or `play` ends up in `failure` like
        // one from opening. Position and playing state are restored before `attach`, which then
        // records them as the last state.
        if (media && self && !m_disposed) {
            media->seek(position);
            if (wasPlaying)
                media->play();
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    m_recovering = false;
    if (m_disposed)
        co_return;
    m_preparing = false;
    if (failure) {
        media.reset();
        m_error = failure;
    } else {
        attach(std::move(media));
        m_lines.setPosition(positionMs());
    }
    emit changed();
}

void RecordingPlayerModel::dispose()
{
    if (m_disposed)
        return;
    // Set before the player is released, so a coroutine that resumes later sees it and stops. The
    // destructor calls this again harmlessly after an earlier `dispose`.
    m_disposed = true;
    m_media.reset();
}

} // namespace quillora

#include "moc_recording_player_model.cpp"
