// A room of the production client with the loopback media server's headless participant (the
// demo's speaker, which has no client of its own): its generated voice is heard, the
// connection stays up while it speaks in turns, and a microphone switched off and on again is
// published again at once.

#include "media_engine_fixture.h"

#include <QElapsedTimer>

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

    // Her microphone off and on again: the new track is published at once (the server does
    // not wait on the headless participant, who receives nothing) and its audio arrives.
    test::waitFor(anna.room->switchMicrophoneOff());
    const QString mutedSid = anna.room->localParticipant()->publications.first().sid;
    test::waitFor(anna.room->removePublication(mutedSid));
    QElapsedTimer publishing;
    publishing.start();
    publishMicrophone(annaAudio, anna);
    EXPECT_LT(publishing.elapsed(), 3000);
    const QString liveSid = anna.room->localParticipant()->publications.last().sid;
    ASSERT_TRUE(runUntil([&] {
        const Json state = server.state();
        for (const Json &person : state["rooms"]["gazebo-1"]) {
            if (person.value("identity", "") == "u-anna")
                return person["media"]["frames"].contains(liveSid.toStdString());
        }
        return false;
    }, 10'000)) << server.state().dump();
    expectNoSecretsLogged();
}

} // namespace
} // namespace quillora::test
