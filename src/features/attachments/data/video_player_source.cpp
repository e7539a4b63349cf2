/*
 * Writes video bytes to a temporary file, binds a player to it and turns the player's single
 * stateChanged signal into failure, progress and playingChanged. fromBytes makes the file and
 * hands its path to the new source, which from then on has to delete it. start waits for the media
 * to load, and toggle, seek and setVideoOutput then pass through to the player. The m_disposed
 * flag guards these calls, since dispose leaves m_player null.
 */
#include "features/attachments/data/video_player_source.h"

#include "core/media/qt_engine_playback.h"
#include "features/attachments/domain/video_extension.h"

#include <QFileInfo>
#include <QDir>
#include <QFile>
#include <QTemporaryFile>
#include <QUrl>

namespace quillora {

VideoPlaybackException::VideoPlaybackException(const QString &message)
    : std::runtime_error(message.toStdString()), m_message(message)
{
}

QString VideoPlaybackException::toString() const
{
    return QStringLiteral("VideoPlaybackException: ") + m_message;
}

namespace {

// Frames go to the output QML names; the rest is the shared player.
class QtVideoPlayback final : public QtEnginePlayback<VideoPlayback> {
public:
    // fromLocalFile keeps characters such as # or % in the path as part of the file name, where
    // URL parsing would give them a meaning.
    explicit QtVideoPlayback(const QString &path)
        : QtEnginePlayback(QUrl::fromLocalFile(path))
    {
    }

    void setVideoOutput(QObject *output) override { engine().player().setVideoOutput(output); }
};

// A private folder for the copies: only this account may read what was downloaded.
bool ensurePrivateFolder(const QString &folder)
{
    QDir dir(folder);
    if (!dir.exists() && !dir.mkpath(QStringLiteral(".")))
        return false;
    // Runs for a folder that already existed too, so one made earlier with wider rights is
    // narrowed; if the rights cannot be set, the folder is refused.
    return QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                             | QFileDevice::ExeOwner);
}

} // namespace

std::unique_ptr<VideoPlayback> createQtVideoPlayback(const QString &path)
{
    return std::make_unique<QtVideoPlayback>(path);
}

std::unique_ptr<VideoPlayerSource> VideoPlayerSource::fromBytes(const QByteArray &bytes,
                                                                const QString &fileName,
                                                                const QString &mimeType,
                                                                const QString &folder,
                                                                Clock &clock,
                                                                const VideoPlaybackFactory &players)
{
    if (!ensurePrivateFolder(folder))
        throw VideoPlaybackException(QString());
    // Created exclusively under a name of our own: the extension is checked, the rest random.
    QTemporaryFile file(QDir(folder).filePath(
        QStringLiteral("quillora-video-%1-XXXXXX%2")
            .arg(clock.now().micros)
            .arg(extensionFor(fileName, mimeType, bytes))));
    // Without this the file would be deleted when this local object goes out of scope, while the
    // player still needs it.
    file.setAutoRemove(false);
    if (!file.open())
        throw VideoPlaybackException(QString());
    // The random part of the name is settled by open, so the path can be read only from here on.
    const QString path = file.fileName();
    // A write may only fill the buffer, so a full disk can first show at flush. With automatic
    // removal off, the partial copy has to be deleted by hand.
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        file.close();
        QFile::remove(path);
        throw VideoPlaybackException(QString());
    }
    file.close();
    std::unique_ptr<VideoPlayback> player = players(path);
    // The constructor is private, so std::make_unique could not reach it.
    return std::unique_ptr<VideoPlayerSource>(new VideoPlayerSource(std::move(player), path, clock));
}

VideoPlayerSource::VideoPlayerSource(std::unique_ptr<VideoPlayback> player, QString path,
                                     Clock &clock)
    : m_player(std::move(player)), m_path(std::move(path)), m_clock(clock)
{
    // Uses the member, because the parameter was emptied by the move above.
    connect(m_player.get(), &VideoPlayback::stateChanged, this, &VideoPlayerSource::onStateChanged);
}

VideoPlayerSource::~VideoPlayerSource()
{
    dispose();
}

// Compares the player's present state with what was last reported, as one signal covers errors,
// position and play state. Only the latest error is remembered: A, A, B, A is reported as A, B, A.
void VideoPlayerSource::onStateChanged()
{
    if (m_disposed)
        return;
    const QString error = m_player->errorDescription();
    if (!error.isEmpty() && error != m_lastError) {
        m_lastError = error;
        emit failure(error);
        // A listener to failure may have called dispose, after which m_player is null.
        if (m_disposed)
            return;
    }
    if (m_player->isInitialised())
        emit progress(m_player->positionMs(), m_player->durationMs());
    const bool playing = m_player->isPlaying();
    if (playing != m_wasPlaying) {
        m_wasPlaying = playing;
        emit playingChanged();
    }
}

// Returns at once when the media is already loaded. As this is a coroutine, failures reach the
// caller when the task is awaited, not at the call.
QCoro::Task<> VideoPlayerSource::start()
{
    if (m_disposed)
        throw VideoPlaybackException(QStringLiteral("disposed"));
    if (m_player->isInitialised())
        co_return;
    // The shared wait, told in this player's own failure.
    try {
        co_await initialiseMedia(*m_player, m_clock, kStartLimit);
    } catch (const MediaPlaybackException &failure) {
        throw VideoPlaybackException(failure.message());
    }
}

void VideoPlayerSource::toggle()
{
    if (m_disposed)
        return;
    if (m_player->isPlaying())
        m_player->pause();
    else
        m_player->play();
}

bool VideoPlayerSource::isPlaying() const
{
    return !m_disposed && m_player->isPlaying();
}

void VideoPlayerSource::seek(qint64 positionMs)
{
    if (!m_disposed)
        m_player->seek(positionMs);
}

void VideoPlayerSource::setVideoOutput(QObject *output)
{
    if (!m_disposed)
        m_player->setVideoOutput(output);
}

// May be called repeatedly, and the destructor relies on that. The flag is set first so that a
// nested call returns early, and the signals are cut before the player goes so that its teardown
// reports nothing. The player is released before the file is removed, because Windows refuses to
// delete a file that is still held open. Afterwards playback() gives null, while filePath() still
// gives the old path.
void VideoPlayerSource::dispose()
{
    if (m_disposed)
        return;
    m_disposed = true;
    disconnect(m_player.get(), nullptr, this, nullptr);
    m_player.reset();
    QFile::remove(m_path);
}

} // namespace quillora

#include "moc_video_player_source.cpp"
