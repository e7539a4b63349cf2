// Qt Multimedia's player behind the shared media playback, and the recording player over it, on
// a two-second WAV file the test writes and opens through a file: address (only a test hands
// the player such an address; the store accepts only https). Skipped, with the reason printed,
// where the machine has no audio output.

#include "core/media/media_playback.h"
#include "event_loop.h"
#include "features/gazebos/recordings/recording_player_model.h"
#include "temp_dir.h"

#include <QDataStream>
#include <QFile>
#include <QAudioDevice>
#include <QMediaDevices>

#include <gtest/gtest.h>

#include <cmath>

using namespace quillora;
using namespace quillora::test;

namespace {

// 16-bit mono PCM at 8 kHz: a quiet 440 Hz tone of `seconds`.
QString writeWav(const QString &folder, int seconds)
{
    const int rate = 8000;
    const int samples = rate * seconds;
    QByteArray pcm;
    QDataStream out(&pcm, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    for (int i = 0; i < samples; ++i)
        out << qint16(800 * std::sin(2 * M_PI * 440 * i / rate));
    QByteArray wav;
    QDataStream header(&wav, QIODevice::WriteOnly);
    header.setByteOrder(QDataStream::LittleEndian);
    header.writeRawData("RIFF", 4);
    header << quint32(36 + pcm.size());
    header.writeRawData("WAVEfmt ", 8);
    header << quint32(16) << quint16(1) << quint16(1) << quint32(rate) << quint32(rate * 2)
           << quint16(2) << quint16(16);
    header.writeRawData("data", 4);
    header << quint32(pcm.size());
    const QString path = folder + QStringLiteral("/tone.wav");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(wav + pcm) != wav.size() + pcm.size())
        return QString();
    return path;
}

class QtMediaPlaybackTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        path = writeWav(folder.path(), 2);
        ASSERT_FALSE(path.isEmpty());
    }
    // Playing needs a sound output; opening and its failure do not.
    static bool canPlay() { return !QMediaDevices::audioOutputs().isEmpty(); }

    TempDir folder;
    SystemClock clock;
    QString path;
};

TEST_F(QtMediaPlaybackTest, OpensPlaysAndSeeksAFile)
{
    if (!canPlay())
        GTEST_SKIP() << "no audio output on this machine: Qt's player cannot play here";
    std::unique_ptr<MediaPlayback> media = createQtMediaPlayback(QUrl::fromLocalFile(path));
    test::waitFor(initialiseMedia(*media, clock, std::chrono::seconds(10)), 15000);
    EXPECT_TRUE(media->isInitialised());
    EXPECT_TRUE(media->errorDescription().isEmpty());
    EXPECT_NEAR(double(media->durationMs()), 2000, 100);
    media->play();
    ASSERT_TRUE(runUntil([&] { return media->positionMs() > 100; }, 10000));
    EXPECT_TRUE(media->isPlaying());
    media->pause();
    ASSERT_TRUE(runUntil([&] { return !media->isPlaying(); }, 5000));
    media->seek(1500);
    ASSERT_TRUE(runUntil([&] { return media->positionMs() >= 1400; }, 5000));
}

TEST_F(QtMediaPlaybackTest, OpensAFileAndReadsItsLength)
{
    std::unique_ptr<MediaPlayback> media = createQtMediaPlayback(QUrl::fromLocalFile(path));
    test::waitFor(initialiseMedia(*media, clock, std::chrono::seconds(10)), 15000);
    EXPECT_TRUE(media->isInitialised());
    EXPECT_TRUE(media->errorDescription().isEmpty());
    EXPECT_NEAR(double(media->durationMs()), 2000, 100);
    EXPECT_FALSE(media->isPlaying());
}

TEST_F(QtMediaPlaybackTest, AMissingFileFailsToOpen)
{
    std::unique_ptr<MediaPlayback> media =
        createQtMediaPlayback(QUrl::fromLocalFile(folder.path() + QStringLiteral("/none.wav")));
    EXPECT_THROW(test::waitFor(initialiseMedia(*media, clock, std::chrono::seconds(10)), 15000),
                 MediaPlaybackException);
}

TEST_F(QtMediaPlaybackTest, TheRecordingPlayerPlaysAndPausesAtTheEndOfSpeech)
{
    if (!canPlay())
        GTEST_SKIP() << "no audio output on this machine: Qt's player cannot play here";
    GazeboRecordingExperience experience;
    experience.sessionId = QStringLiteral("s1");
    experience.status = RecordingTranscriptStatus::ready;
    experience.replay.status = RecordingReplayStatus::ready;
    experience.replay.playbackPath = QStringLiteral("/v1/replay");
    RecordingSpeechSegment speech;
    speech.id = QStringLiteral("a");
    speech.recordingId = QStringLiteral("r");
    speech.memberUserId = QStringLiteral("u2");
    speech.speakerDisplayName = QStringLiteral("Борис");
    speech.sessionStartMs = DecimalInteger(0);
    speech.sessionEndMs = DecimalInteger(600);
    experience.speechSegments.append(speech);
    const QUrl address = QUrl::fromLocalFile(path);
    RecordingPlayerModel player(
        experience, [address]() -> QCoro::Task<QUrl> { co_return address; },
        createQtMediaPlayback, clock);
    player.toggle();
    ASSERT_TRUE(runUntil([&] { return player.playing(); }, 15000));
    // Speech ends at 0:00.6: playback stops there by itself and the time stays at the end.
    ASSERT_TRUE(runUntil([&] { return !player.playing() && player.media()
                                      && player.media()->positionMs() >= 600; }, 10000));
    EXPECT_EQ(player.positionMs(), 600);
    EXPECT_FALSE(player.failed());
}

} // namespace
