/*
 * Gives each test a media room whose client and time are both fakes, so the test decides when a
 * step finishes and when a timer fires. The factory makes the room, the fake client hands back its
 * side of it, and every event the room emits lands in one list that the helpers filter. Rooms
 * start unconnected; tests that need a connection call connectRoom() first.
 */
#pragma once
// A LiveKitGazeboMediaRoom over the scripted media client, with every event it emits kept.

#include "fake_clock.h"
#include "fake_media_client.h"
#include "features/gazebos/call/livekit_gazebo_media_room.h"
#include "features/gazebos/call/livekit_gazebo_media_room_factory.h"
#include "pending.h"

#include <QCoreApplication>
#include <QEvent>

#include <gtest/gtest.h>

namespace quillora::test {

class LiveKitRoomFixture : public ::testing::Test {
protected:
    LiveKitRoomFixture()
    {
        client.fakeHardware.devices = {audioInput("mic", "Mic"), audioOutput("spk", "Speakers")};
        QObject::connect(&room, &GazeboMediaRoom::mediaEvent,
                         [this](const GazeboMediaEvent &event) { events << event; });
    }
    ~LiveKitRoomFixture() override
    {
        // The room must go while events and the client still exist, since its signal handler
        // writes to events; room and clientRoom must not be used after this.
        handle.reset();
        test::drain();
        // deleteLater outside a running event loop waits for an explicit request.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void connectRoom()
    {
        test::waitFor(room.connect(QStringLiteral("wss://media.example"),
                                   QStringLiteral("ticket-token")));
    }
    QList<GazeboMediaEventKind> kinds() const
    {
        QList<GazeboMediaEventKind> out;
        for (const GazeboMediaEvent &event : events)
            out << event.kind;
        return out;
    }
    int countOf(GazeboMediaEventKind kind) const
    {
        return static_cast<int>(kinds().count(kind));
    }
    QList<double> levels() const
    {
        QList<double> out;
        for (const GazeboMediaEvent &event : events) {
            // The level is read for this kind alone, as other events carry none.
            if (event.kind == GazeboMediaEventKind::audioLevel)
                out << *event.audioLevel;
        }
        return out;
    }
    // The client's local publications of `source` whose track is still live.
    QList<MediaTrackPublication> live(MediaTrackSource source) const
    {
        QList<MediaTrackPublication> out;
        for (const MediaTrackPublication &publication : clientRoom.localPublications(source)) {
            if (!publication.muted && publication.track && publication.track->isActive())
                out << publication;
        }
        return out;
    }

    // The order of these members matters: the factory needs the client and clock, and lastRoom()
    // has a room to return only after handle is made.
    FakeClock clock;
    FakeMediaClient client;
    LiveKitGazeboMediaRoomFactory factory{client, clock};
    std::shared_ptr<GazeboMediaRoom> handle = factory.create();
    LiveKitGazeboMediaRoom &room = static_cast<LiveKitGazeboMediaRoom &>(*handle);
    FakeMediaClientRoom &clientRoom = *client.lastRoom();
    QList<GazeboMediaEvent> events;
};

} // namespace quillora::test
