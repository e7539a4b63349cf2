/*
 * Wraps QMediaPlayer so that five of its signals reach one callback, which is told nothing about
 * what changed. The callback's owner therefore reads the state again through the queries here.
 */
#include "core/media/qt_media_engine.h"

namespace quillora {

QtMediaEngine::QtMediaEngine(const QUrl &source, QObject *context, std::function<void()> changed)
{
    m_player.setAudioOutput(&m_audio);
    QObject::connect(&m_player, &QMediaPlayer::mediaStatusChanged, context, changed);
    QObject::connect(&m_player, &QMediaPlayer::playbackStateChanged, context, changed);
    QObject::connect(&m_player, &QMediaPlayer::positionChanged, context, changed);
    QObject::connect(&m_player, &QMediaPlayer::durationChanged, context, changed);
    QObject::connect(&m_player, &QMediaPlayer::errorOccurred, context, changed);
    // Set after the connections, so that status changes or errors raised by opening the source
    // reach `changed`.
    m_player.setSource(source);
}

QtMediaEngine::~QtMediaEngine()
{
    // Runs while m_audio still exists: members are destroyed in reverse order, so the audio output
    // goes before the player.
    m_player.stop();
    m_player.setSource({});
}

bool QtMediaEngine::isInitialised() const
{
    const auto status = m_player.mediaStatus();
    // EndOfMedia counts too, so a clip that played to its end still reads as loaded.
    return status == QMediaPlayer::LoadedMedia || status == QMediaPlayer::BufferedMedia
           || status == QMediaPlayer::BufferingMedia || status == QMediaPlayer::EndOfMedia;
}

bool QtMediaEngine::isPlaying() const
{
    return m_player.playbackState() == QMediaPlayer::PlayingState;
}

QString QtMediaEngine::errorDescription() const
{
    if (m_player.error() != QMediaPlayer::NoError)
        return m_player.errorString().isEmpty() ? QStringLiteral("media error")
                                                : m_player.errorString();
    // Media Qt cannot read may end as invalid without an error of its own.
    if (m_player.mediaStatus() == QMediaPlayer::InvalidMedia)
        return QStringLiteral("invalid media");
    return QString();
}

} // namespace quillora
