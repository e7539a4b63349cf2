// The recording player over scripted media players: the lazy address, the speech end, the
// recovery after a media error and its limit, against the store's replay route on the fake
// server.

#include "features/gazebos/recordings/recording_labels.h"
#include "features/gazebos/recordings/recording_player_model.h"
#include "recording_fixture.h"

using namespace quillora;
using namespace quillora::test;
using namespace std::chrono_literals;

namespace {

// Fixture that takes the experience through the fake server and the real store, then hands it to a
// player model with a function that fetches the replay address. The model calls that function when
// it needs media, so addressRequests() shows exactly when playback was first wanted and when it
// was recovered.
class RecordingPlayerTest : public RecordingFixture {
protected:
    // An experience of session s1 with speech up to `speechEnd` (none when 0) and a ready replay.
    GazeboRecordingExperience experience(qint64 speechEnd, const QString &replay = "ready")
    {
        Json speechSegments = Json::array();
        Json lines = Json::array();
        // The speech is split evenly between two speakers. With an end of 60000, the first has 0
        // to 30000 and the second 30000 to 60000, for the lanes and for the lines alike.
        if (speechEnd > 0) {
            speechSegments.push_back(speech("a1", "u2", "Борис", 0, speechEnd / 2));
            speechSegments.push_back(speech("b1", "u3", "Вера", speechEnd / 2, speechEnd));
            lines.push_back(line("l1", "u2", "Борис", 0, speechEnd / 2, "Начнём"));
            lines.push_back(line("l2", "u3", "Вера", speechEnd / 2, speechEnd, "Готово"));
        }
        transcript("s1", "ready", replay, speechSegments, lines);
        return test::waitFor(store->recordingExperience(gazeboId, "s1"));
    }
    std::unique_ptr<RecordingPlayerModel> player(GazeboRecordingExperience value)
    {
        // The address function captures the fixture, so the model must not outlive the test that
        // made it.
        return std::make_unique<RecordingPlayerModel>(
            std::move(value),
            [this]() -> QCoro::Task<QUrl> {
                co_return co_await store->recordingReplayUrl(gazeboId, QStringLiteral("s1"));
            },
            media.factory(), h.clock);
    }
    // Presses play and lets the new media player open.
    void pressAndOpen(RecordingPlayerModel &model)
    {
        model.toggle();
        settle();
        // The address arrives asynchronously, so a media player exists only after the settle
        // above; initialise() then reports it as open.
        ASSERT_TRUE(media.last());
        media.last()->initialise();
        settle();
    }
    int addressRequests() { return requests(playbackPath("s1")); }
};

// Signed addresses are fetched on demand: making the model costs no request, and the first press
// costs one.
TEST_F(RecordingPlayerTest, TheAddressIsAskedOnlyWhenPlaybackIsWanted)
{
    playback("s1");
    auto model = player(experience(60000));
    settle();
    EXPECT_EQ(addressRequests(), 0);
    EXPECT_FALSE(model->media());
    // The total is the end of speech, known from the experience, so it can be shown before any
    // media is open.
    EXPECT_EQ(model->timeText(), QStringLiteral("0:00 / 1:00"));
    model->toggle();
    settle();
    // Between the press and the end of the open the model is preparing and the button is disabled,
    // so a second press cannot start a second open.
    EXPECT_TRUE(model->preparing());
    EXPECT_FALSE(model->canToggle());
    media.last()->initialise();
    settle();
    EXPECT_FALSE(model->preparing());
    EXPECT_TRUE(model->playing());
    EXPECT_EQ(model->toggleLabel(), QStringLiteral("Пауза"));
    EXPECT_EQ(addressRequests(), 1);
    EXPECT_EQ(media.last()->address(), QUrl(QStringLiteral("https://cdn.example.com/r/s1.m4a?sig=x")));
    // A press while playing pauses; no new address.
    model->toggle();
    settle();
    EXPECT_FALSE(model->playing());
    EXPECT_EQ(addressRequests(), 1);
}

// The end of speech acts as the end of the recording, even when the media itself runs longer. With
// no speech there is no such limit.
TEST_F(RecordingPlayerTest, SpeechEndBehaviours)
{
    playback("s1");
    for (const qint64 speechEnd : {qint64(60000), qint64(0)}) {
        // The log is shared by the rounds, and the pause counts below must start from zero.
        media.log.clear();
        auto model = player(experience(speechEnd));
        pressAndOpen(*model);
        ScriptedPlayback *played = media.last();
        played->moveTo(30000);
        EXPECT_TRUE(model->playing());
        // 65000 lies 5 s past the end of speech at 60000, so the two rounds part here.
        played->moveTo(65000);
        if (speechEnd > 0) {
            // Clamped and paused once at the end of speech.
            EXPECT_EQ(model->positionMs(), 60000);
            EXPECT_FALSE(model->playing());
            EXPECT_EQ(media.log.count(QStringLiteral("pause")), 1);
            // Media can go on reporting positions after the pause; a further report past the end
            // must not pause again.
            played->moveTo(66000);
            EXPECT_EQ(media.log.count(QStringLiteral("pause")), 1);
            // Play after the end starts from 0.
            model->toggle();
            settle();
            EXPECT_TRUE(media.log.contains(QStringLiteral("seek 0")));
            EXPECT_TRUE(model->playing());
            EXPECT_EQ(model->positionMs(), 0);
        } else {
            // Without speech: no clamp, no pause.
            EXPECT_EQ(model->positionMs(), 65000);
            EXPECT_TRUE(model->playing());
            EXPECT_EQ(media.log.count(QStringLiteral("pause")), 0);
            // 65000 ms reads as 1:05, while a missing speech end leaves the total at 0:00.
            EXPECT_EQ(model->timeText(), QStringLiteral("1:05 / 0:00"));
        }
    }
}

// A media error during playback is answered with one new address and one new player, which take
// over the position and the playing or paused state. The press of the user is what allows a new
// start after that.
TEST_F(RecordingPlayerTest, RecoveryResumesAtTheSamePlaceOnceAPress)
{
    playback("s1");
    for (const bool wasPlaying : {true, false}) {
        // Forgets the players of the previous round, so the counts 2 and 3 below refer to this
        // round.
        media.made.clear();
        auto model = player(experience(600000));
        pressAndOpen(*model);
        media.last()->moveTo(42000);
        if (!wasPlaying) {
            model->toggle();
            settle();
        }
        // The request log is not cleared between the rounds, so the requests are compared with
        // this starting value.
        const int before = addressRequests();
        media.last()->fail();
        settle();
        EXPECT_TRUE(model->preparing());
        EXPECT_EQ(addressRequests(), before + 1);
        ASSERT_EQ(media.count(), 2);
        media.last()->initialise();
        settle();
        EXPECT_FALSE(model->preparing());
        EXPECT_FALSE(model->failed());
        // The replacement is moved to 42000 itself, and a recording that was paused before the
        // error stays paused after it.
        EXPECT_EQ(media.last()->positionMs(), 42000);
        EXPECT_EQ(model->playing(), wasPlaying);
        // A second failure before any press: no loop, the error line and no player.
        media.last()->fail();
        settle();
        EXPECT_EQ(media.count(), 2);
        EXPECT_EQ(addressRequests(), before + 1);
        EXPECT_TRUE(model->failed());
        EXPECT_FALSE(model->media());
        EXPECT_TRUE(model->canToggle());
        // The next press starts over.
        pressAndOpen(*model);
        EXPECT_EQ(media.count(), 3);
        EXPECT_FALSE(model->failed());
        EXPECT_TRUE(model->playing());
    }
}

// Three ways to fail before anything plays: a refused address, media that cannot be opened, and an
// open that never ends. In each of them the model leaves the preparing state and shows the error.
TEST_F(RecordingPlayerTest, FailuresOfTheAddressAndOfTheMedia)
{
    // The store refuses an address that is not https.
    playback("s1", QStringLiteral("http://cdn.example.com/r/s1.m4a"));
    auto model = player(experience(60000));
    model->toggle();
    settle();
    EXPECT_TRUE(model->failed());
    EXPECT_FALSE(model->preparing());
    // The address is refused before a media player is made, so there is none to clean up.
    EXPECT_EQ(media.count(), 0);
    EXPECT_TRUE(model->canToggle());
    // Media that cannot be opened.
    playback("s1");
    model->toggle();
    settle();
    EXPECT_FALSE(model->failed());
    // This failure comes before initialise(), so it ends in the error state directly and not in
    // the recovery used for media that was already open.
    media.last()->fail(QStringLiteral("unsupported"));
    settle();
    EXPECT_TRUE(model->failed());
    EXPECT_FALSE(model->media());
    // An open that never completes ends after its limit.
    model->toggle();
    settle();
    // No initialise() is sent this time; the fake clock alone reaches the limit and ends the wait.
    advance(RecordingPlayerModel::kOpenLimit);
    EXPECT_TRUE(model->failed());
    EXPECT_FALSE(model->preparing());
}

// With an expired replay both entry points, toggle() and seek(), must do nothing, so neither an
// address nor a player is requested.
TEST_F(RecordingPlayerTest, NotPlayableDisablesEverything)
{
    playback("s1");
    auto model = player(experience(60000, "expired"));
    EXPECT_FALSE(model->canToggle());
    model->toggle();
    model->seek(1000);
    settle();
    EXPECT_EQ(addressRequests(), 0);
    EXPECT_EQ(media.count(), 0);
}

TEST_F(RecordingPlayerTest, TappingALinePlaysFromItsStartAndMarksItActive)
{
    playback("s1");
    auto model = player(experience(60000));
    EXPECT_EQ(model->lanes()->rowCount(), 2);
    EXPECT_EQ(model->lines()->rowCount(), 2);
    // A seek without an open player acts as a press too: it fetches the address, opens the media,
    // and then moves to the wanted position and plays.
    model->seek(30000);
    settle();
    media.last()->initialise();
    settle();
    EXPECT_TRUE(media.log.contains(QStringLiteral("seek 30000")));
    EXPECT_TRUE(model->playing());
    // The second line starts at exactly 30000 and includes its start, so it is the active one; one
    // millisecond earlier the first line is.
    EXPECT_EQ(model->activeLine(), 1);
    media.last()->moveTo(29999);
    EXPECT_EQ(model->activeLine(), 0);
}

TEST_F(RecordingPlayerTest, APollKeepsTheMediaPlayer)
{
    playback("s1");
    auto model = player(experience(60000));
    pressAndOpen(*model);
    MediaPlayback *open = model->media();
    // A poll can bring a longer experience during playback. The end of speech moves from 60000 to
    // 90000 while the open media object stays the same, so playback is not interrupted.
    model->setExperience(experience(90000));
    EXPECT_EQ(model->media(), open);
    EXPECT_EQ(model->speechEndMs(), 90000);
}

// Disposal can fall between making a media player and the end of its open, and that player must
// still be released.
TEST_F(RecordingPlayerTest, DisposedWhilePreparingReleasesTheNewPlayer)
{
    playback("s1");
    auto model = player(experience(60000));
    model->toggle();
    settle();
    QPointer<ScriptedPlayback> opening = media.last();
    model->dispose();
    // The player has to be alive here, so disposal may not delete it at once; it goes away after
    // its open has ended.
    opening->initialise();
    settle();
    // Objects given to deleteLater() are destroyed when deferred delete events are handled.
    // Sending them here makes the QPointer check below meaningful.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(opening);
    EXPECT_FALSE(model->media());
}

} // namespace
