/*
 * Builds and runs a GStreamer pipeline that grabs an X11 screen or window, converts, scales and
 * paces it, and ends in an appsink. The constructor only stores its arguments; start() builds the
 * pipeline and sets it playing, and stop(), which the destructor also calls, tears it down. In
 * between, the appsink callback gets the frames on a streaming thread, hands the raw buffer to
 * push() and a converted picture to the preview. The stopped and paused flags are shared with that
 * thread and are therefore atomic.
 */
#include "features/gazebos/call/media/gst/gst_screen_capture.h"

#include "features/gazebos/call/media/gst/gst_video_frames.h"

#include <QGuiApplication>
#include <QScreen>

#undef signals
#include <gst/app/gstappsink.h>
#include <gst/gst.h>

#include <stdexcept>

namespace quillora {

namespace {

constexpr int kMaxWidth = 1920;
constexpr int kMaxHeight = 1080;

GstElement *make(const char *factory)
{
    GstElement *element = gst_element_factory_make(factory, nullptr);
    if (!element)
        throw std::runtime_error(std::string("missing GStreamer element ") + factory);
    return element;
}

// A window's native id from "window:<id>" (decimal or 0x…), or 0.
quint64 windowIdOf(const std::optional<QString> &sourceId)
{
    if (!sourceId || !sourceId->startsWith(QLatin1String("window:")))
        return 0;
    bool ok = false;
    // Base 0 lets the prefix choose the radix: "window:0x1f" and "window:31" both give 31.
    const quint64 id = sourceId->mid(7).toULongLong(&ok, 0);
    return ok ? id : 0;
}

} // namespace

GstScreenCapture::GstScreenCapture(ScreenShareCaptureOptions options, QString display)
    : m_options(std::move(options)), m_display(std::move(display))
{
}

GstScreenCapture::~GstScreenCapture()
{
    // The appsink callback reaches this object through a raw pointer, so its thread has to end
    // before the members go away.
    stop();
}

void GstScreenCapture::start()
{
    const QByteArray display =
        (m_display.isEmpty() ? qEnvironmentVariable("DISPLAY") : m_display).toUtf8();
    if (display.isEmpty())
        throw std::runtime_error("screen capture needs an X11 display");

    GstElement *source = make("ximagesrc");
    g_object_set(source, "display-name", display.constData(), "use-damage", FALSE,
                 "show-pointer", TRUE, nullptr);
    // A window id takes precedence over a screen name. Names are looked up only under a
    // QGuiApplication, since a plain core application has no screens to list.
    if (const quint64 window = windowIdOf(m_options.sourceId)) {
        g_object_set(source, "xid", guint64(window), nullptr);
    } else if (m_options.sourceId && qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        // A screen by its QScreen name: its part of the display, in device pixels.
        for (QScreen *screen : QGuiApplication::screens()) {
            if (screen->name() != *m_options.sourceId)
                continue;
            const QRect area(screen->geometry().topLeft() * screen->devicePixelRatio(),
                             screen->geometry().size() * screen->devicePixelRatio());
            // QRect::right() is left + width - 1, so the end values name the last pixel inside the
            // area: a 1920 pixel wide screen at x 1920 runs from 1920 to 3839.
            g_object_set(source, "startx", guint(area.left()), "starty", guint(area.top()),
                         "endx", guint(area.right()), "endy", guint(area.bottom()), nullptr);
        }
    }
    const int frameRate = m_options.frameRate > 0 ? m_options.frameRate : 15;
    GstElement *convert = make("videoconvert");
    GstElement *scale = make("videoscale");
    GstElement *rate = make("videorate");
    GstElement *filter = make("capsfilter");
    // The size is a range, so videoscale can choose one that keeps the picture's shape with square
    // pixels: 3840 × 1600 becomes 1920 × 800, while a window already inside the limits keeps its
    // size. Asked sizes can lower the limits but not raise them.
    GstCaps *caps = gst_caps_from_string(
        QStringLiteral("video/x-raw,format=I420,width=[16,%1],height=[16,%2],"
                       "pixel-aspect-ratio=1/1,framerate=%3/1")
            .arg(m_options.width > 0 ? std::min(m_options.width, kMaxWidth) : kMaxWidth)
            .arg(m_options.height > 0 ? std::min(m_options.height, kMaxHeight) : kMaxHeight)
            .arg(frameRate)
            .toUtf8()
            .constData());
    g_object_set(filter, "caps", caps, nullptr);
    gst_caps_unref(caps);
    GstElement *sink = make("appsink");
    // Frames are delivered without waiting for the clock, and at most two are queued. When the
    // callback falls behind, the oldest frame is dropped, so the share skips pictures instead of
    // building up delay.
    g_object_set(sink, "sync", FALSE, "max-buffers", 2, "drop", TRUE, nullptr);

    m_pipeline = gst_pipeline_new("screen");
    // The bin takes over the elements' floating references, so releasing the pipeline also frees
    // them on the error paths below.
    gst_bin_add_many(GST_BIN(m_pipeline), source, convert, scale, rate, filter, sink, nullptr);
    if (!gst_element_link_many(source, convert, scale, rate, filter, sink, nullptr)) {
        gst_object_unref(m_pipeline);
        m_pipeline = nullptr;
        throw std::runtime_error("the screen capture pipeline does not link");
    }

    GstAppSinkCallbacks callbacks{};
    callbacks.new_sample = +[](GstAppSink *appsink, gpointer data) -> GstFlowReturn {
        auto *self = static_cast<GstScreenCapture *>(data);
        GstSample *sample = gst_app_sink_pull_sample(appsink);
        // No sample comes back when the sink is at its end or shutting down, which is no error for
        // the stream.
        if (!sample)
            return GST_FLOW_OK;
        // A paused capture still pulls its samples, so the pipeline keeps running and resumes at
        // once; they are just not passed on.
        if (!self->m_stopped && !self->m_paused) {
            self->push(gst_sample_get_buffer(sample), gst_sample_get_caps(sample));
            const QVideoFrame frame = videoFrameOf(sample);
            if (frame.isValid())
                self->m_preview->pushFrame(frame);
        }
        gst_sample_unref(sample);
        return GST_FLOW_OK;
    };
    // The appsink copies the callback struct, so a local one is enough.
    gst_app_sink_set_callbacks(GST_APP_SINK(sink), &callbacks, this, nullptr);

    // A missing display or window shows as a failed state change, before any frame.
    if (gst_element_set_state(m_pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
        // Elements have to be back in the NULL state before their last reference is dropped, even
        // after a failed start.
        gst_element_set_state(m_pipeline, GST_STATE_NULL);
        gst_object_unref(m_pipeline);
        m_pipeline = nullptr;
        throw std::runtime_error("the screen cannot be captured");
    }
}

void GstScreenCapture::stop()
{
    // Only the first call tears down, so an explicit stop() followed by the destructor is fine.
    // Setting the flag first also makes a callback still in flight discard its sample. The flag is
    // not cleared again, so one object serves one capture.
    if (m_stopped.exchange(true))
        return;
    if (!m_pipeline)
        return;
    // Stopping joins the streaming thread: no frame arrives afterwards.
    gst_element_set_state(m_pipeline, GST_STATE_NULL);
    gst_object_unref(m_pipeline);
    m_pipeline = nullptr;
}

} // namespace quillora
