// A screen share of the production client under a virtual X display (Xvfb) reaches the other
// room as VP8 frames of the shared screen's size.

#include "media_engine_fixture.h"

#include "features/gazebos/call/gazebo_video_track.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <unistd.h>

namespace quillora::test {
namespace {

using Kind = MediaClientEventKind;

// A virtual X display of a given size, on the first free display number from a per-process
// base; stopped with the object.
class VirtualDisplay {
public:
    VirtualDisplay(int width, int height)
    {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (xvfb.isEmpty())
            return;
        for (int number = 200 + int(getpid() % 400); number < 1000; ++number) {
            if (QFileInfo::exists(QStringLiteral("/tmp/.X%1-lock").arg(number)))
                continue;
            m_process.start(xvfb, {QStringLiteral(":%1").arg(number), QStringLiteral("-screen"),
                                   QStringLiteral("0"),
                                   QStringLiteral("%1x%2x24").arg(width).arg(height),
                                   QStringLiteral("-nolisten"), QStringLiteral("tcp")});
            const QString socket = QStringLiteral("/tmp/.X11-unix/X%1").arg(number);
            if (runUntil([&] {
                    return QFileInfo::exists(socket)
                           || m_process.state() == QProcess::NotRunning;
                }, 5000)
                && m_process.state() == QProcess::Running) {
                m_name = QStringLiteral(":%1").arg(number);
                return;
            }
            m_process.kill();
            m_process.waitForFinished(2000);
        }
    }
    ~VirtualDisplay()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.terminate();
            if (!m_process.waitForFinished(3000))
                m_process.kill();
            m_process.waitForFinished(2000);
        }
    }
    const QString &name() const { return m_name; }

private:
    QProcess m_process;
    QString m_name;
};

class MediaScreenShareLoopbackTest : public MediaEngineFixture {
protected:
    // One display for the suite: it outlives every capture of its tests (a capture whose
    // display goes away takes the process with it).
    static void SetUpTestSuite() { display = new VirtualDisplay(640, 360); }
    static void TearDownTestSuite()
    {
        delete display;
        display = nullptr;
    }
    static VirtualDisplay *display;

    // What the media server received of a published track of u-anna: {count, width, height}.
    Json serverFramesOfShare(const QString &sid)
    {
        const Json rooms = server.state().value("rooms", Json::object());
        for (const Json &people : rooms) {
            for (const Json &person : people) {
                if (person.value("identity", "") == "u-anna")
                    return person.value("media", Json::object())
                        .value("frames", Json::object())
                        .value(sid.toStdString(), Json::object());
            }
        }
        return Json::object();
    }
};

VirtualDisplay *MediaScreenShareLoopbackTest::display = nullptr;

TEST_F(MediaScreenShareLoopbackTest, TheOtherRoomReceivesTheSharedScreensFrames)
{
    ASSERT_FALSE(display->name().isEmpty()) << "Xvfb did not start";
    AudioPeer &annaMedia = mediaPeer(440);
    AudioPeer &borisMedia = mediaPeer(660);
    annaMedia.engine->setX11Display(display->name());
    LoopbackPeer &anna = joinWith(annaMedia, QStringLiteral("u-anna"), QStringLiteral("Анна"));
    LoopbackPeer &boris = joinWith(borisMedia, QStringLiteral("u-boris"), QStringLiteral("Борис"));

    ScreenShareCaptureOptions options = anna.room->options().defaultScreenShare;
    auto share = test::waitFor(annaMedia.client->createScreenShareTrack(options));
    ASSERT_TRUE(share->video());
    test::waitFor(anna.room->publishTrack(share));

    std::shared_ptr<GazeboVideoTrack> received;
    ASSERT_TRUE(runUntil([&] {
        const auto remote = boris.remote(QStringLiteral("u-anna"));
        if (!remote)
            return false;
        for (const MediaTrackPublication &publication : remote->videoPublications()) {
            if (publication.track && publication.track->video())
                received = publication.track->video();
        }
        return received && received->frameCount() >= 5;
    }, 20'000)) << server.state().dump() << "\n" << server.errors().toStdString();
    EXPECT_EQ(received->frameSize(), QSize(640, 360));
    // The media server's own decoder (another WebRTC stack) reads the published stream as
    // frames of the same size, so the size is what was sent, not what the receiver made of it.
    const QList<MediaTrackPublication> published =
        anna.room->localParticipant()->videoPublications();
    ASSERT_EQ(published.size(), 1);
    const QString sid = published.first().sid;
    ASSERT_TRUE(runUntil([&] { return serverFramesOfShare(sid).value("count", 0) >= 5; }, 10'000))
        << server.state().dump();
    const Json frames = serverFramesOfShare(sid);
    EXPECT_EQ(QSize(frames.value("width", 0), frames.value("height", 0)), QSize(640, 360));
    EXPECT_GE(boris.count(Kind::trackSubscribed), 1);
    EXPECT_GE(share->video()->frameCount(), 1u); // the local preview shows the share too

    // Stopped, the share leaves the other room (its section of the offer goes inactive).
    test::waitFor(anna.room->switchScreenShareOff());
    ASSERT_TRUE(runUntil([&] {
        const auto remote = boris.remote(QStringLiteral("u-anna"));
        return remote && remote->videoPublications().isEmpty();
    }, 10'000)) << server.state().dump();
    expectNoSecretsLogged();
}

TEST_F(MediaScreenShareLoopbackTest, WithoutAnXDisplayTheShareFailsClearly)
{
    AudioPeer &annaMedia = mediaPeer(440);
    annaMedia.engine->setX11Display(QStringLiteral(":9999"));
    ScreenShareCaptureOptions options;
    EXPECT_THROW(test::waitFor(annaMedia.client->createScreenShareTrack(options)),
                 std::exception);
}

} // namespace
} // namespace quillora::test
