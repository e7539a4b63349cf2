// A screen share of the production client under a virtual X display (Xvfb) reaches the other
// room as VP8 frames of the shared screen's size.

#include "media_engine_fixture.h"

#include "features/gazebos/call/gazebo_video_track.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <unistd.h>

// GLib names a field "signals", which Qt defines as a keyword; the files built after this one
// in a batch still need Qt's.
#pragma push_macro("signals")
#undef signals
#include <gst/gst.h>
#pragma pop_macro("signals")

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

// Hides an element from GStreamer's registry for the object's life, as on a machine without
// its plugin.
class HiddenElement {
public:
    explicit HiddenElement(const char *name) : m_feature(lookUp(name))
    {
        if (m_feature)
            gst_registry_remove_feature(gst_registry_get(), m_feature);
    }
    ~HiddenElement()
    {
        if (m_feature) {
            gst_registry_add_feature(gst_registry_get(), m_feature);
            gst_object_unref(m_feature);
        }
    }
    HiddenElement(const HiddenElement &) = delete;
    HiddenElement &operator=(const HiddenElement &) = delete;
    bool hidden() const { return m_feature != nullptr; }

private:
    static GstPluginFeature *lookUp(const char *name)
    {
        gst_init(nullptr, nullptr); // the registry is filled on first use
        GstPluginFeature *feature = gst_registry_lookup_feature(gst_registry_get(), name);
        if (!feature)
            return nullptr;
        // Its plugin is loaded now: loaded later (for an encoder beside it), it would register
        // the element again.
        GstPluginFeature *loaded = gst_plugin_feature_load(feature);
        gst_object_unref(feature);
        return loaded;
    }
    GstPluginFeature *m_feature;
};

TEST_F(MediaScreenShareLoopbackTest, AShareThatCannotBeDecodedIsDroppedAndTheCallGoesOn)
{
    ASSERT_FALSE(display->name().isEmpty()) << "Xvfb did not start";
    const HiddenElement decoder("vp8dec");
    ASSERT_TRUE(decoder.hidden());
    AudioPeer &annaMedia = mediaPeer(440);
    AudioPeer &borisMedia = mediaPeer(660);
    annaMedia.engine->setX11Display(display->name());
    LoopbackPeer &anna = joinWith(annaMedia, QStringLiteral("u-anna"), QStringLiteral("Анна"));
    LoopbackPeer &boris = joinWith(borisMedia, QStringLiteral("u-boris"), QStringLiteral("Борис"));
    publishMicrophone(annaMedia, anna);
    auto share = test::waitFor(
        annaMedia.client->createScreenShareTrack(anna.room->options().defaultScreenShare));
    test::waitFor(anna.room->publishTrack(share));

    // Boris's side cannot decode the share: it says so in the log and shows no video of it.
    const auto logged = [&] {
        for (const QString &line : log.lines()) {
            if (line.contains(QStringLiteral("cannot receive"))
                && line.contains(QStringLiteral("vp8dec")))
                return true;
        }
        return false;
    };
    ASSERT_TRUE(runUntil(logged, 20'000))
        << server.state().dump() << "\n" << log.lines().join(QLatin1Char('\n')).toStdString();
    const auto remote = boris.remote(QStringLiteral("u-anna"));
    ASSERT_TRUE(remote);
    for (const MediaTrackPublication &publication : remote->videoPublications())
        EXPECT_FALSE(publication.track && publication.track->video());
    // Her voice still plays, after the share came and went undecoded.
    const qint64 played = borisMedia.sink->samplesPlayed();
    ASSERT_TRUE(runUntil([&] {
        return borisMedia.sink->samplesPlayed() > played + kCallSampleRate / 4
               && borisMedia.sink->powerAt(440) > kHeard;
    }, 10'000)) << "boris hears 440: " << borisMedia.sink->powerAt(440);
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
