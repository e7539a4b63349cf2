/*
 * Checks the two message sounds from the bundled resource up to the audio device. One test reads
 * the WAV bytes through wavFormat, one loads both clips and disposes of them, and the last plays
 * them in real time and is skipped where there is no audio output. openLoaded is the shared way
 * in: it waits for a clip to open, checks the QSoundEffect behind it and hands the clip over to be
 * disposed of by the caller.
 */
#include "fake_clock.h"
#include "event_loop.h"
#include "features/notifications/data/audio_sound_output.h"
#include "features/notifications/data/sound_effect_clip.h"

#include <QAudioDevice>
#include <QFile>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QtEndian>

#include <gtest/gtest.h>

using namespace quillora;

namespace {

const MessageSound kSounds[] = {MessageSound::Received, MessageSound::Sent};

// The format of a canonical PCM WAV file's header, or none.
struct WavFormat {
    int channels;
    int rate;
    int bits;
    double seconds;
};
// Reads the fields at fixed offsets, which fits only a file whose fmt chunk directly follows the
// RIFF header. Other layouts and formats other than PCM give no value.
std::optional<WavFormat> wavFormat(const QByteArray &bytes)
{
    // 44 bytes is the length of a canonical header, so the fixed reads below, the last of them
    // ending at byte 36, stay inside the buffer.
    if (bytes.size() < 44 || !bytes.startsWith("RIFF") || bytes.mid(8, 8) != "WAVEfmt ")
        return std::nullopt;
    const auto *data = reinterpret_cast<const uchar *>(bytes.constData());
    if (qFromLittleEndian<quint16>(data + 20) != 1) // PCM
        return std::nullopt;
    const int channels = qFromLittleEndian<quint16>(data + 22);
    const int rate = int(qFromLittleEndian<quint32>(data + 24));
    const int bits = qFromLittleEndian<quint16>(data + 34);
    // The search starts where a 16-byte fmt chunk ends and passes over other chunks that may stand
    // before the samples.
    const qsizetype chunk = bytes.indexOf("data", 36);
    if (chunk < 0 || rate <= 0 || channels <= 0 || bits <= 0)
        return std::nullopt;
    const quint32 size = qFromLittleEndian<quint32>(data + chunk + 4);
    // The sample bytes divided by the bytes per second: mono, 44100 Hz and 16 bits make 88200 a
    // second, so 22050 bytes last 0.25 s.
    return WavFormat{channels, rate, bits, double(size) / (rate * channels * bits / 8)};
}

// Opens the clip of `sound` and checks that its player is loaded under its name.
std::shared_ptr<SoundClip> openLoaded(MessageSound sound, Clock &clock)
{
    const auto clip = test::waitFor(SoundEffectClip::open(sound, clock));
    const QSoundEffect *effect = static_cast<SoundEffectClip *>(clip.get())->effect();
    EXPECT_EQ(effect->objectName(), QStringLiteral("quillora-") + toName(sound));
    EXPECT_EQ(effect->source(), assetUrl(sound));
    // Ready straight after the wait means that open does not finish while the effect is still
    // loading.
    EXPECT_EQ(effect->status(), QSoundEffect::Ready);
    return clip;
}

} // namespace

TEST(MessageSoundClips, BothClipsAreShortWavResourcesAtTheirAssetPaths)
{
    EXPECT_EQ(assetPath(MessageSound::Received), QStringLiteral("assets/sounds/message_received.wav"));
    EXPECT_EQ(assetPath(MessageSound::Sent), QStringLiteral("assets/sounds/message_sent.wav"));
    for (const MessageSound sound : kSounds) {
        SCOPED_TRACE(toName(sound).toStdString());
        EXPECT_EQ(assetUrl(sound).toString(), QStringLiteral("qrc:/") + assetPath(sound));
        // QFile takes the ":/" form of a resource path, while a QUrl names the same resource with
        // "qrc:/".
        QFile clip(QStringLiteral(":/") + assetPath(sound));
        ASSERT_TRUE(clip.open(QIODevice::ReadOnly));
        const auto format = wavFormat(clip.readAll());
        ASSERT_TRUE(format);
        EXPECT_EQ(format->channels, 1);
        EXPECT_EQ(format->rate, 44100);
        EXPECT_EQ(format->bits, 16);
        EXPECT_GT(format->seconds, 0.05);
        EXPECT_LT(format->seconds, 0.5);
    }
}

TEST(MessageSoundClips, LoadsEachClipIntoASoundEffect)
{
    FakeClock clock;
    for (const MessageSound sound : kSounds) {
        SCOPED_TRACE(toName(sound).toStdString());
        const auto clip = openLoaded(sound, clock);
        clip->dispose();
        // Disposing drops the effect, and a later resume must fail with an exception instead of
        // ending as if it had played.
        EXPECT_FALSE(static_cast<SoundEffectClip *>(clip.get())->effect());
        EXPECT_THROW(test::waitFor(clip->resume()), SoundOutputException);
    }
}

TEST(MessageSoundClips, PlaysARealClipThroughQtMultimedia)
{
    const QList<QAudioDevice> outputs = QMediaDevices::audioOutputs();
    if (outputs.isEmpty())
        GTEST_SKIP() << "skipped: Qt Multimedia reports no audio output device on this machine, "
                        "so no clip can be heard";

    FakeClock clock;
    for (const MessageSound sound : kSounds) {
        SCOPED_TRACE(toName(sound).toStdString());
        const auto clip = openLoaded(sound, clock);
        const QSoundEffect *effect = static_cast<SoundEffectClip *>(clip.get())->effect();
        test::waitFor(clip->rewind());
        test::waitFor(clip->resume());
        // Real time here: the clip plays on the device (a quarter of a second at most).
        ASSERT_TRUE(test::runUntil([&] { return effect->isPlaying(); }, 5'000));
        // The wait for the start comes first because this condition also holds for a clip that has
        // not begun to play.
        EXPECT_TRUE(test::runUntil([&] { return !effect->isPlaying(); }, 5'000));
        EXPECT_NE(effect->status(), QSoundEffect::Error);
        clip->dispose();
    }

    // The same through the product's output, twice in a row on one player.
    auto output = AudioSoundOutput::create(clock);
    test::waitFor(output->play(MessageSound::Received, [] { return true; }));
    test::waitFor(output->play(MessageSound::Received, [] { return true; }));
    test::waitFor(output->dispose());
}
