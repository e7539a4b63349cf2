/*
 * Plays sounds through scripted clips and reads their shared log to see which steps ran. A play
 * opens the clip if there is none yet, rewinds it, asks the caller's admission callback and then
 * resumes it. Openings are shared between callers and kept for later plays, while a failed opening
 * is forgotten so that the next play tries again. Disposing also covers an opening that is still
 * under way.
 */
#include "event_loop.h"
#include "scripted_players.h"

#include <gtest/gtest.h>

using namespace quillora;

namespace {

class AudioSoundOutputTest : public ::testing::Test {
protected:
    // Must stay above `output`, whose initializer calls players.opener().
    test::ScriptedPlayers players;
    AudioSoundOutput output{players.opener()};

    // Gives an admission callback with a fixed answer, yes or no.
    static SoundOutput::Admitted always(bool admitted)
    {
        return [admitted] { return admitted; };
    }
    // The failure text of a play, or "ok".
    std::string play(MessageSound sound, bool admitted = true)
    {
        try {
            test::waitFor(output.play(sound, always(admitted)));
            return "ok";
        } catch (const SoundOutputException &error) {
            return error.what();
        }
    }
};

} // namespace

TEST_F(AudioSoundOutputTest, OpensEachPlayerOnceAndReusesIt)
{
    EXPECT_EQ(play(MessageSound::Received), "ok");
    EXPECT_EQ(play(MessageSound::Received), "ok");
    // Refusal is not an error: the play ends normally, but the log stops at "rewind sent" with no
    // resume after it. Admission is thus asked last, once the clip is ready.
    EXPECT_EQ(play(MessageSound::Sent, false), "ok");
    EXPECT_EQ(players.log(), (QStringList{"open received", "rewind received", "resume received",
                                          "rewind received", "resume received", "open sent",
                                          "rewind sent"}));
}

TEST_F(AudioSoundOutputTest, RequestsForTheSameSoundShareOneOpening)
{
    players.holdOpenings();
    int done = 0;
    for (int i = 0; i < 3; ++i) {
        spawnCall([&]() -> QCoro::Task<> {
            co_await output.play(MessageSound::Sent, always(true));
            ++done;
        });
    }
    // Lets all three plays run as far as the held opening before they are counted; one held
    // opening means the later two joined the first.
    test::drain();
    EXPECT_EQ(players.heldOpenings(), 1);
    players.releaseOpenings();
    ASSERT_TRUE(test::runUntil([&] { return done == 3; }));
    EXPECT_EQ(players.log().count(QStringLiteral("open sent")), 1);
    EXPECT_EQ(players.log().count(QStringLiteral("resume sent")), 3);
}

TEST_F(AudioSoundOutputTest, AFailedOpeningIsTriedAgainAFailedPlayerIsKept)
{
    // The counter is returned by reference and goes down with each failure, so 1 fails the next
    // opening and lets the one after it through.
    players.failOpens() = 1;
    EXPECT_EQ(play(MessageSound::Received), "the clip could not be loaded");
    EXPECT_FALSE(output.hasClip(MessageSound::Received));
    EXPECT_EQ(play(MessageSound::Received), "ok");
    EXPECT_EQ(players.log().count(QStringLiteral("open received")), 2);

    // A failed rewind or resume says nothing against the clip itself. It is kept, so the count of
    // openings below stays at 2, the number reached above.
    players.failRewinds() = 1;
    EXPECT_EQ(play(MessageSound::Received), "seek failed");
    players.failResumes() = 1;
    EXPECT_EQ(play(MessageSound::Received), "no audio device");
    EXPECT_TRUE(output.hasClip(MessageSound::Received));
    EXPECT_EQ(play(MessageSound::Received), "ok");
    EXPECT_EQ(players.log().count(QStringLiteral("open received")), 2);
}

TEST_F(AudioSoundOutputTest, AnOpeningThatFailsAtOnceIsForgottenToo)
{
    int calls = 0;
    // This opener throws before it ever waits, so its task has already failed when play() receives
    // it. The unreachable co_return makes the lambda a coroutine; without one, the exception would
    // leave the call directly instead of travelling in the task.
    AudioSoundOutput failing([&calls](MessageSound) -> QCoro::Task<std::shared_ptr<SoundClip>> {
        ++calls;
        throw SoundOutputException(QStringLiteral("no decoder"));
        co_return std::shared_ptr<SoundClip>();
    });
    for (int i = 0; i < 2; ++i)
        EXPECT_THROW(test::waitFor(failing.play(MessageSound::Sent, always(true))),
                     SoundOutputException);
    // Two calls show that the second play opened anew instead of being handed the first failure
    // again.
    EXPECT_EQ(calls, 2);
    EXPECT_FALSE(failing.hasClip(MessageSound::Sent));
}

TEST_F(AudioSoundOutputTest, DisposeReleasesEveryOpenedPlayer)
{
    EXPECT_EQ(play(MessageSound::Received), "ok");
    // Affects openings from now on: the received clip is already open, while the sent one will
    // wait.
    players.holdOpenings();
    bool sentDone = false;
    // Either outcome is accepted for a play overtaken by dispose(), so exceptions are swallowed
    // and `sentDone` is set in both cases.
    spawnCall([&]() -> QCoro::Task<> {
        try {
            co_await output.play(MessageSound::Sent, always(true));
        } catch (...) {
        }
        sentDone = true;
    });
    test::drain();
    bool disposed = false;
    spawnCall([&]() -> QCoro::Task<> {
        co_await output.dispose();
        disposed = true;
    });
    // Checked while the sent opening is still held: dispose() forgets the clips at once and does
    // not wait for openings first.
    EXPECT_FALSE(output.hasClip(MessageSound::Received));
    EXPECT_FALSE(output.hasClip(MessageSound::Sent));
    players.releaseOpenings();
    ASSERT_TRUE(test::runUntil([&] { return disposed && sentDone; }));
    EXPECT_TRUE(players.log().contains(QStringLiteral("dispose received")));
    // This clip came into being after dispose() began, and it must be released all the same.
    EXPECT_TRUE(players.log().contains(QStringLiteral("dispose sent")));
}
