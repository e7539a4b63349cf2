// The scripted media room keeps the room contract the call controller relies on: refusals,
// events that stop at dispose, state that follows successful switches, and a record of calls.

#include "fake_media_room.h"
#include "features/gazebos/call/gazebo_media_failures.h"
#include "pending.h"

#include <QVideoSink>

#include <gtest/gtest.h>

using namespace quillora;
using namespace quillora::test;

namespace {

// A second connect on the same room is refused, and so the controller needs a fresh room for each
// attempt. The local participant is present straight after connecting and starts muted.
TEST(FakeMediaRoomTest, ConnectsOnceAndRefusesAfterDispose)
{
    FakeMediaRoomFactory factory;
    auto room = factory.create();
    auto *fake = factory.last();
    test::waitFor(room->connect(QStringLiteral("wss://m"), QStringLiteral("t")));
    EXPECT_TRUE(fake->isConnected());
    ASSERT_EQ(room->participants().size(), 1);
    EXPECT_TRUE(room->participants().first().isLocal);
    EXPECT_TRUE(room->participants().first().muted);

    EXPECT_THROW(test::waitFor(room->connect(QStringLiteral("wss://m"), QStringLiteral("t"))),
                 GazeboMediaStateException);
    test::waitFor(room->dispose());
    // A repeated dispose has to finish without an error, yet it is still recorded: the count below
    // is 2, so a test can notice a double teardown.
    test::waitFor(room->dispose());
    EXPECT_EQ(fake->calls.count(QStringLiteral("dispose")), 2);
    EXPECT_EQ(fake->calls.argsOf(QStringLiteral("connect")).first()["token"], "t");
}

TEST(FakeMediaRoomTest, ScriptsFailuresAndHangs)
{
    FakeMediaRoomFactory factory;
    // Runs while the factory creates the room, which puts the failure in place before anyone can
    // call connect.
    factory.prepare = [](FakeMediaRoom &room, int) {
        room.onConnect.fail(GazeboExpiredTicketAdmission());
    };
    auto room = factory.create();
    EXPECT_THROW(test::waitFor(room->connect(QStringLiteral("u"), QStringLiteral("t"))),
                 GazeboExpiredTicketAdmission);

    auto *fake = factory.last();
    // The switch stays open while its answer is held, and the state reads as enabled once the
    // answer has succeeded.
    auto held = fake->onSetMicrophoneEnabled.hold();
    Pending<> switching(room->setMicrophoneEnabled(true));
    test::drain();
    EXPECT_FALSE(switching.isDone());
    held.complete();
    ASSERT_TRUE(switching.waitDone());
    EXPECT_TRUE(fake->microphoneEnabled());
}

TEST(FakeMediaRoomTest, EventsStopAtDisposeAndSwitchesEmitChanged)
{
    FakeMediaRoomFactory factory;
    auto room = factory.create();
    auto *fake = factory.last();
    QList<GazeboMediaEventKind> seen;
    // Attached before connect. The expected list begins with `reconnecting`, so connecting itself
    // sends no media event.
    QObject::connect(room.get(), &GazeboMediaRoom::mediaEvent,
                     [&](const GazeboMediaEvent &event) { seen << event.kind; });
    test::waitFor(room->connect(QStringLiteral("u"), QStringLiteral("t")));
    fake->emitReconnecting();
    test::waitFor(room->setScreenShareEnabled(true, QStringLiteral("screen:1")));
    EXPECT_TRUE(room->localScreenSharing());
    ASSERT_TRUE(room->screenShare());
    EXPECT_EQ(room->screenShare()->track->frameSize(), QSize(640, 360));
    QVideoSink sink;
    // The sink receives the current frame during addSink: its size is read on the next line
    // without a turn of the event loop.
    room->screenShare()->track->addSink(&sink);
    EXPECT_EQ(sink.videoFrame().size(), QSize(640, 360));

    test::waitFor(room->stopAndUnpublish());
    // After stopAndUnpublish() switching on is refused but switching off still succeeds, so a
    // teardown may switch off without checking the state first.
    EXPECT_THROW(test::waitFor(room->setMicrophoneEnabled(true)), GazeboMediaStateException);
    test::waitFor(room->setMicrophoneEnabled(false));
    test::waitFor(room->dispose());
    fake->emitReconnected();
    EXPECT_EQ(seen, (QList<GazeboMediaEventKind>{GazeboMediaEventKind::reconnecting,
                                                 GazeboMediaEventKind::changed,
                                                 GazeboMediaEventKind::changed}));
    // The `reconnected` sent after dispose is missing from `seen` and counted here instead, which
    // shows that it was held back and not merely lost.
    EXPECT_EQ(fake->droppedEvents(), 1);
    EXPECT_EQ(fake->calls.argsOf(QStringLiteral("setScreenShareEnabled")).first()["sourceId"],
              "screen:1");
}

} // namespace
