// A room of the production client with the loopback media server's headless participant (the
// demo's speaker, which has no client of its own): its generated voice is heard, and the
// connection stays up while it speaks in turns.

#include "media_engine_fixture.h"

namespace quillora::test {
namespace {

using Kind = MediaClientEventKind;
using MediaHeadlessParticipantTest = MediaEngineFixture;

TEST_F(MediaHeadlessParticipantTest, ItsVoiceIsHeardAndTheConnectionStaysUp)
{
    ASSERT_TRUE(server.command(QStringLiteral("bot"), Json{{"room", "gazebo-1"},
                                                             {"identity", "u-bot"},
                                                             {"name", "Борис"},
                                                             {"pitch", 520.0}})
                    .is_object());
    AudioPeer &annaAudio = mediaPeer(440);
    LoopbackPeer &anna = joinWith(annaAudio, QStringLiteral("u-anna"), QStringLiteral("Анна"));
    ASSERT_TRUE(anna.remote(QStringLiteral("u-bot")).has_value());
    publishMicrophone(annaAudio, anna);

    ASSERT_TRUE(runUntil([&] { return annaAudio.sink->powerAt(520) > kHeard; }, 20'000))
        << server.state().dump() << "\n" << server.errors().toStdString();
    // Through a pause and the next turn: no resume, and the voice comes again.
    const qint64 played = annaAudio.sink->samplesPlayed();
    ASSERT_TRUE(runUntil([&] {
        return annaAudio.sink->samplesPlayed() > played + 7 * kCallSampleRate
               && annaAudio.sink->powerAt(520) > kHeard;
    }, 20'000)) << server.state().dump() << "\n" << server.errors().toStdString();
    EXPECT_EQ(anna.count(Kind::reconnecting), 0);
    expectNoSecretsLogged();
}

} // namespace
} // namespace quillora::test
