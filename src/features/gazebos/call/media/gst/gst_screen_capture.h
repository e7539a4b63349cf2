#pragma once
// The capture of a screen share on X11: GStreamer's ximagesrc on a whole screen (by the name
// of its QScreen, or the display's first screen) or on one window (by its native id, the
// source id "window:<id>"), scaled to at most 1920 × 1080 and paced at the asked frame rate,
// as raw I420 frames. Each frame is pushed to the attached publishers' appsrc elements and
// shown by the local preview's GazeboVideoTrack.
//
// Without an X11 display (a bare Wayland session) `start` fails with a clear error.

#include "features/gazebos/call/gazebo_video_track.h"
#include "features/gazebos/call/media/gst/gst_capture_feed.h"
#include "features/gazebos/call/media/webrtc_media_track.h"
#include "features/gazebos/call/media_room_options.h"

#include <atomic>
#include <memory>

typedef struct _GstElement GstElement;

namespace quillora {

class GstScreenCapture final : public LocalCapture, public GstCaptureFeed {
public:
    // `display`: the X11 display to capture from (empty: the environment's DISPLAY).
    GstScreenCapture(ScreenShareCaptureOptions options, QString display);
    ~GstScreenCapture() override;

    // Starts capturing; throws when there is no X11 display or the source does not exist.
    void start();
    const std::shared_ptr<GazeboVideoTrack> &preview() const { return m_preview; }
    const ScreenShareCaptureOptions &options() const { return m_options; }

    void stop() override;
    void setMuted(bool muted) override { m_paused = muted; }
    std::optional<double> level() const override { return std::nullopt; }

private:
    struct Shared;
    ScreenShareCaptureOptions m_options;
    QString m_display;
    GstElement *m_pipeline = nullptr;
    std::shared_ptr<GazeboVideoTrack> m_preview = std::make_shared<GazeboVideoTrack>();
    std::atomic<bool> m_paused{false};
    std::atomic<bool> m_stopped{false};
};

} // namespace quillora
