/*
 * Runs the model of the small call card against a scripted call and a fake clock. Speaker changes
 * reach it through the fake room, elapsed time through the fixture's clock, and recording through
 * a source whose change signal it follows. The tests join, or start to join, before they build the
 * model, so it has to pick up a call that is already under way. The placement tests feed it shell
 * sizes and drag steps and read back the card's corner.
 */
#include "call_screen_fixture.h"

#include "features/gazebos/domain/gazebo_recording_source.h"
#include "features/gazebos/presentation/call/gazebo_mini_call_overlay_model.h"

namespace quillora::test {
namespace {

class FixedRecording final : public GazeboRecordingSource {
public:
    // Writing the field directly changes the answer without a signal, which is enough before an
    // overlay exists; set() is for changes that a live overlay has to notice.
    bool active = false;
    bool recordingActive() const override { return active; }
    std::optional<Instant> recordingStartedAt() const override { return std::nullopt; }
    void set(bool value)
    {
        // The value is stored before the signal goes out, so a slot that asks recordingActive()
        // during the emit gets the new answer.
        active = value;
        emit changed();
    }
};

GazeboCallParticipant speaking(const QString &id, const QString &name, bool on)
{
    return GazeboCallParticipant{id, name, on, false, false, true};
}

TEST(GazeboMiniCallOverlayModel, TheLastNewlyStartedSpeakerWins)
{
    CallScreenFixture f;
    f.joinConnected("g1");
    GazeboMiniCallOverlayModel overlay(*f.call, nullptr, f.clock, [] {});
    // The whole list is replaced before the room signals, so the model sees one consistent set of
    // flags. The order a, b, c stays fixed, and it decides between speakers who start together.
    const auto rows = [&f](bool a, bool b, bool c) {
        f.room()->setParticipants({speaking("a", QStringLiteral("Анна Смирнова"), a),
                                   speaking("b", QStringLiteral("Борис"), b),
                                   speaking("c", QStringLiteral("Вера Павловна Ким"), c)});
        f.room()->emitChanged();
    };
    EXPECT_FALSE(overlay.hasSpeaker());
    EXPECT_EQ(overlay.speakerAccessibleName(), QStringLiteral("Сейчас никто не говорит"));
    rows(true, false, true); // two start at once: the later one in the call's order
    EXPECT_EQ(overlay.speakerIdentity(), QStringLiteral("c"));
    // The initials come from the first two of the three words.
    EXPECT_EQ(overlay.speakerInitials(), QStringLiteral("ВП"));
    rows(true, true, true); // a newcomer takes over
    EXPECT_EQ(overlay.speakerIdentity(), QStringLiteral("b"));
    rows(true, false, true); // the speaker stops: the last one still speaking
    EXPECT_EQ(overlay.speakerIdentity(), QStringLiteral("c"));
    EXPECT_EQ(overlay.speakerAccessibleName(), QStringLiteral("Вера Павловна Ким говорит"));
    rows(false, false, false);
    EXPECT_FALSE(overlay.hasSpeaker());
}

TEST(GazeboMiniCallOverlayModel, StatusLineByPhaseDurationAndRecording)
{
    CallScreenFixture f;
    FixedRecording recording;
    recording.active = true;
    // Holding the ticket step keeps the join unfinished, so the model is built and read while
    // still connecting.
    f.hang(f.onTicket);
    Pending<> joining(f.call->join(f.gazebo("g1"), true));
    f.settle();
    GazeboMiniCallOverlayModel overlay(*f.call, &recording, f.clock, [] {});
    EXPECT_TRUE(overlay.shown());
    EXPECT_EQ(overlay.status(), QStringLiteral("Подключение…"));
    EXPECT_FALSE(overlay.statusRecording()) << "no dot before a connected time";
    EXPECT_FALSE(overlay.microphoneEnabled());
    EXPECT_FALSE(overlay.tickerRunning());
    EXPECT_EQ(overlay.returnAccessibleName(), QStringLiteral("Вернуться в звонок «Беседка g1»"));
}

TEST(GazeboMiniCallOverlayModel, ConnectedTimeTicksAndTheRecordingDot)
{
    CallScreenFixture f;
    FixedRecording recording;
    f.joinConnected("g1");
    GazeboMiniCallOverlayModel overlay(*f.call, &recording, f.clock, [] {});
    EXPECT_TRUE(overlay.tickerRunning());
    int repaints = 0;
    QObject::connect(&overlay, &GazeboMiniCallOverlayModel::changed, [&repaints] { ++repaints; });
    f.clock.advance(std::chrono::seconds(5));
    // A jump of five seconds gives five signals, one for each second passed, not one for the whole
    // jump.
    EXPECT_EQ(repaints, 5);
    EXPECT_EQ(overlay.status(), QStringLiteral("В звонке · 00:05"));
    // 5 + 3595 = 3600 seconds, exactly the point where the hour field joins the minutes and
    // seconds.
    f.clock.advance(std::chrono::seconds(3595));
    EXPECT_EQ(overlay.status(), QStringLiteral("В звонке · 01:00:00"));
    recording.set(true);
    EXPECT_TRUE(overlay.statusRecording());
    EXPECT_EQ(overlay.status(), QStringLiteral("● В звонке · 01:00:00"));
    EXPECT_TRUE(overlay.microphoneEnabled());
    EXPECT_TRUE(overlay.microphoneOn());
    overlay.toggleMicrophone();
    f.settle();
    EXPECT_FALSE(f.call->microphoneEnabled());
    overlay.leave();
    ASSERT_TRUE(f.waitPhase(GazeboCallPhase::idle));
    EXPECT_FALSE(overlay.shown());
    EXPECT_FALSE(overlay.tickerRunning());
}

TEST(GazeboMiniCallOverlayModel, StartsTopRightClampsAndSnaps)
{
    CallScreenFixture f;
    f.joinConnected("g1");
    GazeboMiniCallOverlayModel overlay(*f.call, nullptr, f.clock, [] {});
    overlay.layout(1280, 720, 0, 0, 0, 0, 0);
    // The right edge less margin and card: 1280 - 12 - 280 = 988.
    EXPECT_EQ(QPointF(overlay.x(), overlay.y()), QPointF(988, 12));
    EXPECT_EQ(overlay.cardWidth(), 280);
    EXPECT_EQ(overlay.cardHeight(), 72);
    overlay.dragStart();
    // 988 - 488 = 500 and 12 + 200 = 212. The card's centre is then at 500 + 140 = 640, half of
    // 1280, which sets up the tie on release.
    overlay.dragBy(-488, 200);
    EXPECT_TRUE(overlay.dragging());
    EXPECT_EQ(QPointF(overlay.x(), overlay.y()), QPointF(500, 212));
    overlay.dragEnd();
    EXPECT_FALSE(overlay.dragging());
    EXPECT_EQ(QPointF(overlay.x(), overlay.y()), QPointF(12, 212)) << "the exact middle goes left";
    overlay.layout(300, 200, 0, 0, 0, 0, 68); // a smaller shell clamps the stored position
    // 300 less a 12 margin on both sides leaves 276, below the usual 280. The last argument keeps
    // space free at the bottom, so the lowest top edge is 200 - 68 - 12 - 72 = 48.
    EXPECT_EQ(overlay.cardWidth(), 276);
    EXPECT_EQ(QPointF(overlay.x(), overlay.y()), QPointF(12, 48));
}

TEST(GazeboMiniCallOverlayModel, TheFirstPlacementWaitsForASizedShell)
{
    CallScreenFixture f;
    f.joinConnected("g1");
    GazeboMiniCallOverlayModel overlay(*f.call, nullptr, f.clock, [] {});
    // One zero side is enough to put the placement off. The real size afterwards must still give
    // the starting corner, so the empty sizes may not use up the first placement.
    for (const QSizeF empty : {QSizeF(0, 0), QSizeF(1280, 0), QSizeF(0, 720)}) {
        overlay.layout(empty.width(), empty.height(), 0, 0, 0, 0, 0);
        EXPECT_EQ(QPointF(overlay.x(), overlay.y()), QPointF(0, 0));
    }
    overlay.layout(1280, 720, 0, 0, 0, 0, 0);
    EXPECT_EQ(QPointF(overlay.x(), overlay.y()), QPointF(988, 12));
}

} // namespace
} // namespace quillora::test
