// The machine's audio devices through Qt Multimedia, and the video handle the call screen draws.

#include "event_loop.h"
#include "features/gazebos/call/gazebo_video_track.h"
#include "features/gazebos/call/qt_media_hardware.h"

#include <QAudioDevice>
#include <QMediaDevices>
#include <QSignalSpy>
#include <QThread>
#include <QVideoFrameFormat>
#include <QVideoSink>

#include <gtest/gtest.h>

using namespace quillora;

namespace {

// The frame has a format and a size but no pixels are written, which is enough because the tests
// compare sizes.
QVideoFrame frameOf(QSize size)
{
    return QVideoFrame(QVideoFrameFormat(size, QVideoFrameFormat::Format_BGRA8888));
}

TEST(QtMediaHardwareTest, ListsAudioDevicesAndStartsAtTheSystemDefaults)
{
    QtMediaHardware hardware;
    const QList<MediaDeviceInfo> devices = test::waitFor(hardware.enumerateDevices());
    // Counted from Qt at run time, so the test also holds on a machine without audio devices,
    // where both lists are empty.
    const qsizetype expected = QMediaDevices::audioInputs().size()
                               + QMediaDevices::audioOutputs().size();
    EXPECT_EQ(devices.size(), expected);
    for (const MediaDeviceInfo &device : devices) {
        EXPECT_TRUE(device.kind == MediaDeviceInfo::kAudioInput
                    || device.kind == MediaDeviceInfo::kAudioOutput);
    }
    const QAudioDevice defaultInput = QMediaDevices::defaultAudioInput();
    // A machine without a default input gives a null device, which must appear as no selection,
    // not as an empty id.
    EXPECT_EQ(hardware.selectedAudioInputId(),
              defaultInput.isNull() ? std::nullopt
                                    : std::optional<QString>(QString::fromUtf8(defaultInput.id())));

    QSignalSpy selections(&hardware, &MediaHardware::selectionChanged);
    const MediaDeviceInfo headset{QStringLiteral("hs"), QStringLiteral("Headset"),
                                  MediaDeviceInfo::kAudioOutput};
    hardware.selectAudioOutput(headset);
    // Selecting the same device again must not notify, hence one signal for two calls. The id is
    // kept although no such device is plugged in.
    hardware.selectAudioOutput(headset);
    EXPECT_EQ(selections.count(), 1);
    EXPECT_EQ(hardware.selectedAudioOutputId(), QStringLiteral("hs"));
    EXPECT_TRUE(QtMediaHardware::audioOutputById(QStringLiteral("no such device")).isNull());
}

TEST(GazeboVideoTrackTest, HandsEveryFrameToItsSinksAndTheLastOneToANewSink)
{
    GazeboVideoTrack track;
    QSignalSpy sizes(&track, &GazeboVideoTrack::frameSizeChanged);
    QVideoSink early;
    track.addSink(&early);
    // Added twice on purpose: the sink count below must still be 1.
    track.addSink(&early);
    track.pushFrame(frameOf(QSize(320, 180)));
    EXPECT_EQ(early.videoFrame().size(), QSize(320, 180));
    EXPECT_EQ(track.sinkCount(), 1);

    QVideoSink late;
    track.addSink(&late);
    // No frame was pushed since this sink was added, so what it shows is the last one, handed over
    // by addSink().
    EXPECT_EQ(late.videoFrame().size(), QSize(320, 180));
    track.removeSink(&early);
    track.pushFrame(frameOf(QSize(640, 360)));
    EXPECT_EQ(early.videoFrame().size(), QSize(320, 180));
    EXPECT_EQ(late.videoFrame().size(), QSize(640, 360));
    // Two sizes so far, 320x180 and 640x360, gave one signal each.
    EXPECT_EQ(sizes.count(), 2);
    EXPECT_EQ(track.frameCount(), 2u);

    {
        // Destroyed at the end of this block without removeSink(). The next push must not touch
        // it, and the count falls back to the one remaining sink.
        QVideoSink gone;
        track.addSink(&gone);
    }
    track.pushFrame(frameOf(QSize(640, 360)));
    EXPECT_EQ(track.sinkCount(), 1);
}

TEST(GazeboVideoTrackTest, FramesFromAnotherThreadArriveOnItsOwnThread)
{
    GazeboVideoTrack track;
    QVideoSink sink;
    track.addSink(&sink);
    std::unique_ptr<QThread> producer(QThread::create([&track] {
        track.pushFrame(frameOf(QSize(160, 90)));
    }));
    producer->start();
    producer->wait();
    // wait() blocks this thread without running its event loop, so the frame cannot have been
    // delivered yet. It arrives once runUntil() turns the loop.
    EXPECT_EQ(track.frameCount(), 0u);
    ASSERT_TRUE(test::runUntil([&] { return track.frameCount() == 1; }));
    EXPECT_EQ(sink.videoFrame().size(), QSize(160, 90));
}

TEST(GazeboVideoTrackTest, FramesFromAnotherThreadThatComeFasterThanItTakesThemKeepOnlyTheNewest)
{
    GazeboVideoTrack track;
    QVideoSink sink;
    track.addSink(&sink);
    std::unique_ptr<QThread> producer(QThread::create([&track] {
        // All three frames, 160x90, 320x180 and 640x360, are pushed before this thread's loop runs
        // again, so just the last may come through.
        for (const int width : {160, 320, 640})
            track.pushFrame(frameOf(QSize(width, width * 9 / 16)));
    }));
    producer->start();
    producer->wait();
    ASSERT_TRUE(test::runUntil([&] { return track.frameCount() >= 1; }));
    // Lets anything still queued arrive, so that a second delivery would show in the count.
    test::drain();
    EXPECT_EQ(track.frameCount(), 1u);
    EXPECT_EQ(sink.videoFrame().size(), QSize(640, 360));

    // Once taken, the next frame is delivered again.
    std::unique_ptr<QThread> later(QThread::create([&track] {
        // Taking a frame must clear whatever marks one as pending, or this later push would never
        // be delivered.
        track.pushFrame(frameOf(QSize(320, 180)));
    }));
    later->start();
    later->wait();
    ASSERT_TRUE(test::runUntil([&] { return track.frameCount() == 2; }));
    EXPECT_EQ(sink.videoFrame().size(), QSize(320, 180));
}

} // namespace
