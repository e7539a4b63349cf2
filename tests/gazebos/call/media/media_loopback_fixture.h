/*
 * Joins rooms of the production client to a loopback media server for tests to drive. join()
 * creates a room, gets it a token from the server and blocks until it has connected, so a test
 * starts with a peer already in the call. Later events land in that peer's list while the event
 * loop runs, and a test reads them back with count() and remote().
 */
#pragma once
// Rooms of the production media client on the loopback media server, with every client event
// each room emitted kept, and the run's log captured.

#include "fake_media_client.h"
#include "features/gazebos/call/media/webrtc_media_client.h"
#include "features/gazebos/call/media/webrtc_media_room.h"
#include "features/gazebos/call/livekit_gazebo_media_room.h"
#include "event_loop.h"
#include "log_capture.h"
#include "test_media_server.h"

#include "core/time/clock.h"

#include <QCoreApplication>
#include <QEvent>
#include <QNetworkAccessManager>

#include <gtest/gtest.h>

#include <memory>

namespace quillora::test {

struct LoopbackPeer {
    std::unique_ptr<MediaClientRoom> room;
    QList<MediaClientEvent> events;
    QString token;

    int count(MediaClientEventKind kind) const
    {
        return int(std::count_if(events.begin(), events.end(),
                                 [kind](const MediaClientEvent &e) { return e.kind == kind; }));
    }
    // The result is a copy of the participant as it is at the call, so a test waiting for a change
    // has to call this again on each pass. It is nullopt while nobody with that identity is in the
    // room.
    std::optional<MediaParticipant> remote(const QString &identity) const
    {
        for (const MediaParticipant &participant : room->remoteParticipants()) {
            if (participant.identity == identity)
                return participant;
        }
        return std::nullopt;
    }
};

class MediaLoopbackFixture : public ::testing::Test {
protected:
    explicit MediaLoopbackFixture(TestMediaServerOptions options = signallingOnly())
        : server(options)
    {
    }
    ~MediaLoopbackFixture() override
    {
        // Rooms go first, while the client, network and server they work with still exist; the
        // objects they left to deleteLater() are then destroyed here too, before those members.
        peers.clear();
        test::drain();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Static because the constructor's default argument calls it before the object exists.
    static TestMediaServerOptions signallingOnly()
    {
        TestMediaServerOptions options;
        options.media = false;
        return options;
    }

    LoopbackPeer &join(const QString &identity, const QString &name,
                       const QString &room = QStringLiteral("gazebo-1"),
                       WebRtcMediaClient *via = nullptr)
    {
        auto peer = std::make_unique<LoopbackPeer>();
        peer->room = (via ? *via : client).createRoom(LiveKitGazeboMediaRoom::roomOptions());
        peer->token = server.token(identity, name, room);
        LoopbackPeer *raw = peer.get();
        // Connected before connectToRoom() so that events emitted during the join are kept. The
        // raw pointer stays valid when the unique_ptr moves into peers, as the LoopbackPeer itself
        // does not move.
        QObject::connect(peer->room.get(), &MediaClientRoom::clientEvent,
                         [raw](const MediaClientEvent &event) { raw->events << event; });
        test::waitFor(peer->room->connectToRoom(server.url(), peer->token));
        peers.push_back(std::move(peer));
        return *raw;
    }

    // The log of the whole run holds neither a token nor a query of the socket address.
    void expectNoSecretsLogged() const
    {
        // Tokens are taken from peers, so call this while the rooms under test are still held
        // there.
        for (const QString &line : log.lines()) {
            EXPECT_FALSE(line.contains(QStringLiteral("access_token"))) << line.toStdString();
            for (const auto &peer : peers)
                EXPECT_FALSE(line.contains(peer->token)) << line.toStdString();
        }
    }

    CapturedLog log;
    TestMediaServer server;
    SystemClock clock;
    QNetworkAccessManager network;
    FakeMediaHardware hardware;
    // Declared after the network, clock and hardware it is built from, so it is destroyed before
    // them. The null engine leaves these rooms without media.
    WebRtcMediaClient client{network, clock, hardware, nullptr};
    std::vector<std::unique_ptr<LoopbackPeer>> peers;
};

} // namespace quillora::test
