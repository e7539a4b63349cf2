/*
 * Builds and tears down the GStreamer chains between a WebRTC element and the application's media.
 * Outgoing media enters at an appsrc, is encoded and payloaded, and leaves through a pad requested
 * from the WebRTC element. Incoming media runs from a given pad through a depayloader and decoder
 * to an appsink, whose callback passes it on from a streaming thread. A receiving chain is linked
 * and started inside the bin first, and only then joined to the incoming pad.
 */
#include "features/gazebos/call/media/gst/gst_media_branches.h"

#include "features/gazebos/call/gazebo_video_track.h"
#include "features/gazebos/call/media/gst/gst_video_frames.h"

#undef signals
#include <gst/app/gstappsink.h>
#include <gst/gst.h>

#include <QRandomGenerator>

#include <span>
#include <stdexcept>

namespace quillora {

namespace {

// The element comes back with a floating reference, which the bin or `MadeElements::hold` takes
// over. A missing plugin raises an exception that names the factory.
GstElement *make(const char *factory)
{
    GstElement *element = gst_element_factory_make(factory, nullptr);
    if (!element)
        throw std::runtime_error(std::string("missing GStreamer element ") + factory);
    return element;
}

GstElement *capsFilter(const QByteArray &description)
{
    GstElement *filter = make("capsfilter");
    GstCaps *caps = gst_caps_from_string(description.constData());
    g_object_set(filter, "caps", caps, nullptr);
    gst_caps_unref(caps);
    return filter;
}

// The elements of a receiving branch, held until the bin takes them: when one of them cannot
// be made (a missing plugin), those made before it are released rather than left floating.
class MadeElements {
public:
    MadeElements() = default;
    MadeElements(const MadeElements &) = delete;
    MadeElements &operator=(const MadeElements &) = delete;
    ~MadeElements()
    {
        for (GstElement *element : std::as_const(m_elements))
            gst_object_unref(element);
    }
    GstElement *hold(GstElement *element)
    {
        // Takes over the floating reference, so the bin then adds one of its own: two while the
        // branch is built, one after this object goes. If building fails before the bin has the
        // element, releasing this one frees it.
        m_elements.append(GST_ELEMENT(gst_object_ref_sink(element)));
        return element;
    }

private:
    QList<GstElement *> m_elements;
};

// Works in three passes, because elements should share the bin before they are linked and be
// linked before they follow its state. The list runs from first to last: {a, b, c} links a to b
// and b to c.
void addChain(GstElement *bin, const QList<GstElement *> &chain)
{
    for (GstElement *element : chain)
        gst_bin_add(GST_BIN(bin), element);
    GstElement *previous = nullptr;
    for (GstElement *element : chain) {
        if (previous)
            gst_element_link(previous, element);
        previous = element;
    }
    for (GstElement *element : chain)
        gst_element_sync_state_with_parent(element);
}

void linkInto(GstPad *pad, GstElement *first)
{
    GstPad *in = gst_element_get_static_pad(first, "sink");
    gst_pad_link(pad, in);
    gst_object_unref(in);
}

// Passes each sample reaching the appsink to `handle`, which only borrows it. Takes ownership of
// `target`, which must come from `new`. As `handle` is a plain function pointer, callers pass a
// lambda without captures, keep its state in `Target`, and name that type explicitly because it
// cannot be deduced from a lambda.
template <typename Target>
void setSampleCallback(GstElement *appsink, Target *target,
                       void (*handle)(Target *, GstSample *))
{
    struct Holder {
        Target *target;
        void (*handle)(Target *, GstSample *);
    };
    GstAppSinkCallbacks callbacks{};
    callbacks.new_sample = +[](GstAppSink *sink, gpointer data) -> GstFlowReturn {
        auto *holder = static_cast<Holder *>(data);
        if (GstSample *sample = gst_app_sink_pull_sample(sink)) {
            holder->handle(holder->target, sample);
            gst_sample_unref(sample);
        }
        return GST_FLOW_OK;
    };
    // The appsink copies the callbacks structure, so the local one may go. It runs the deleter
    // when it drops the callbacks, which frees the target even if the branch was never finished.
    gst_app_sink_set_callbacks(GST_APP_SINK(appsink), &callbacks, new Holder{target, handle},
                               [](gpointer data) {
                                   auto *holder = static_cast<Holder *>(data);
                                   delete holder->target;
                                   delete holder;
                               });
}

} // namespace

// The returned branch holds its own references to the source and the requested pad, which
// `removePublishBranch` gives back; the bin owns the elements. No media flows until something
// pushes into `branch.source`.
PublishBranch publishBranch(GstElement *bin, GstElement *webrtc, MediaTrackKind kind,
                            const QString &msid, const PublishSettings &settings)
{
    GstElement *source = make("appsrc");
    g_object_set(source, "format", GST_FORMAT_TIME, "is-live", TRUE, "do-timestamp", TRUE,
                 nullptr);
    // A busy machine must not build up delay: past 200 ms of audio (or two frames of video)
    // waiting to be encoded, the oldest goes.
    g_object_set(source, "max-bytes", guint64(0), "max-buffers",
                 guint64(kind == MediaTrackKind::audio ? 20 : 2), nullptr);
    gst_util_set_object_arg(G_OBJECT(source), "leaky-type", "downstream");
    // The stream's SSRC is fixed before the first buffer, so every offer declares it (a=ssrc):
    // a server that gets a second track of a kind with the same payload type (the microphone
    // switched on again beside the stopped one) can only route its packets by that SSRC.
    const guint32 ssrc = QRandomGenerator::global()->bounded(1u, 0xffffffffu);
    GstElement *last = nullptr;
    QList<GstElement *> chain;
    if (kind == MediaTrackKind::audio) {
        GstCaps *caps = gst_caps_new_simple("audio/x-raw", "format", G_TYPE_STRING, "S16LE",
                                            "rate", G_TYPE_INT, kCallSampleRate, "channels",
                                            G_TYPE_INT, 1, "layout", G_TYPE_STRING,
                                            "interleaved", nullptr);
        g_object_set(source, "caps", caps, nullptr);
        gst_caps_unref(caps);
        GstElement *encoder = make("opusenc");
        g_object_set(encoder, "dtx", settings.dtx ? TRUE : FALSE, "bitrate",
                     settings.opusBitrate, nullptr);
        gst_util_set_object_arg(G_OBJECT(encoder), "audio-type", "voice");
        GstElement *payloader = make("rtpopuspay");
        g_object_set(payloader, "pt", 111, "ssrc", ssrc, nullptr);
        last = make("queue");
        // The SSRC is typed as unsigned in the caps, since a bare number is parsed as a signed int
        // and 3000000000 would not fit. The closing queue gives the sending side a thread apart
        // from the encoder's.
        chain = {source, make("audioconvert"), encoder, payloader,
                 capsFilter(QByteArray("application/x-rtp,media=audio,encoding-name=OPUS,"
                                       "payload=111,clock-rate=48000,ssrc=(uint)")
                            + QByteArray::number(ssrc)),
                 last};
    } else {
        // A frame that cannot be encoded in time is dropped rather than queued.
        GstElement *queue = make("queue");
        g_object_set(queue, "leaky", 2 /* downstream */, "max-size-buffers", 2u,
                     "max-size-time", guint64(0), "max-size-bytes", 0u, nullptr);
        GstElement *encoder = make("vp8enc");
        // Set for live use: a deadline of 1 asks for the fastest encoding, and zero lag keeps the
        // encoder from holding frames back. The key frame distance counts frames, so 30 frames per
        // second gives 150, or five seconds.
        g_object_set(encoder, "deadline", gint64(1), "cpu-used", 8, "target-bitrate",
                     settings.videoBitrate, "keyframe-max-dist", settings.frameRate * 5,
                     "static-threshold", 100, "lag-in-frames", 0, "threads", 2, nullptr);
        gst_util_set_object_arg(G_OBJECT(encoder), "end-usage", "cbr");
        gst_util_set_object_arg(G_OBJECT(encoder), "error-resilient", "default");
        GstElement *payloader = make("rtpvp8pay");
        g_object_set(payloader, "pt", 96, "ssrc", ssrc, nullptr);
        gst_util_set_object_arg(G_OBJECT(payloader), "picture-id-mode", "15-bit");
        last = capsFilter(QByteArray("application/x-rtp,media=video,encoding-name=VP8,payload=96,"
                                     "clock-rate=90000,ssrc=(uint)")
                          + QByteArray::number(ssrc));
        // Unlike audio, the source gets no caps here, so pushed video has to bring its own, as
        // `GstCaptureFeed::push` does when given caps.
        chain = {source, queue, make("videoconvert"), encoder, payloader, last};
    }
    addChain(bin, chain);
    PublishBranch branch;
    branch.elements = chain;
    gst_object_ref(source);
    branch.source = source;
    branch.webrtcPad = gst_element_request_pad_simple(webrtc, "sink_%u");
    const QByteArray stream = msid.toUtf8();
    g_object_set(branch.webrtcPad, "msid", stream.constData(), nullptr);
    GstPad *out = gst_element_get_static_pad(last, "src");
    gst_pad_link(out, branch.webrtcPad);
    gst_object_unref(out);
    return branch;
}

// Expects a branch that `publishBranch` filled in, with its pad and source still set. Afterwards
// the branch is empty and cannot be removed again.
void removePublishBranch(GstElement *bin, GstElement *webrtc, PublishBranch &branch)
{
    // Stopped from its source on, so no element pushes into one already stopped. Nothing sends
    // an end of stream: it would reach the transport the connection's streams share.
    for (GstElement *element : std::as_const(branch.elements))
        gst_element_set_state(element, GST_STATE_NULL);
    if (GstPad *out = gst_pad_get_peer(branch.webrtcPad)) {
        gst_pad_unlink(out, branch.webrtcPad);
        gst_object_unref(out);
    }
    // The bin's reference may be the last one, so the elements have to be in the NULL state by
    // now, and the list is cleared straight after.
    for (GstElement *element : std::as_const(branch.elements))
        gst_bin_remove(GST_BIN(bin), element);
    branch.elements.clear();
    // Releasing takes the pad off the WebRTC element but leaves the reference the branch got with
    // it, hence the separate unref.
    gst_element_release_request_pad(webrtc, branch.webrtcPad);
    gst_object_unref(branch.webrtcPad);
    branch.webrtcPad = nullptr;
    gst_object_unref(branch.source);
    branch.source = nullptr;
}

// `ended` must not be null. It is read for each sample, so setting it cuts the track off from the
// playback sink even while the chain still runs.
void receiveAudio(GstElement *bin, GstPad *pad, std::shared_ptr<AudioPlaybackSink> playback,
                  const QString &trackSid, std::shared_ptr<std::atomic<bool>> ended)
{
    struct Target {
        std::shared_ptr<AudioPlaybackSink> playback;
        QString trackSid;
        std::shared_ptr<std::atomic<bool>> ended;
    };
    MadeElements made;
    GstElement *sink = made.hold(make("appsink"));
    g_object_set(sink, "sync", FALSE, "emit-signals", FALSE, nullptr);
    setSampleCallback<Target>(
        sink, new Target{std::move(playback), trackSid, std::move(ended)},
        [](Target *target, GstSample *sample) {
            GstBuffer *buffer = gst_sample_get_buffer(sample);
            GstMapInfo map;
            // Mapping is tried last, so an early return leaves no buffer mapped. The caps filter
            // below ensures mono 16-bit samples, so 960 bytes become 480 samples.
            if (!target->playback || *target->ended || !buffer
                || !gst_buffer_map(buffer, &map, GST_MAP_READ))
                return;
            target->playback->write(
                target->trackSid,
                std::span<const int16_t>(reinterpret_cast<const int16_t *>(map.data),
                                         map.size / sizeof(int16_t)));
            gst_buffer_unmap(buffer, &map);
        });
    GstElement *queue = made.hold(make("queue"));
    addChain(bin, {queue, made.hold(make("rtpopusdepay")), made.hold(make("opusdec")),
                   made.hold(make("audioconvert")), made.hold(make("audioresample")),
                   made.hold(capsFilter("audio/x-raw,format=S16LE,rate=48000,channels=1")),
                   sink});
    linkInto(pad, queue);
}

void receiveVideo(GstElement *bin, GstPad *pad, std::shared_ptr<GazeboVideoTrack> video)
{
    struct Target {
        std::shared_ptr<GazeboVideoTrack> video;
    };
    MadeElements made;
    GstElement *sink = made.hold(make("appsink"));
    // Frames are handed on as they arrive, not by their timestamps; when the callback falls
    // behind, the oldest waiting frame is dropped.
    g_object_set(sink, "sync", FALSE, "emit-signals", FALSE, "max-buffers", 2u, "drop", TRUE,
                 nullptr);
    setSampleCallback<Target>(sink, new Target{std::move(video)},
                              [](Target *target, GstSample *sample) {
                                  const QVideoFrame frame = videoFrameOf(sample);
                                  if (frame.isValid())
                                      target->video->pushFrame(frame);
                              });
    GstElement *queue = made.hold(make("queue"));
    addChain(bin, {queue, made.hold(make("rtpvp8depay")), made.hold(make("vp8dec")),
                   made.hold(make("videoconvert")),
                   made.hold(capsFilter("video/x-raw,format=I420")), sink});
    linkInto(pad, queue);
}

// Gives an unwanted pad somewhere to go, since a push into an unlinked pad returns an error to the
// element behind it. With `async` off, the sink's state change does not wait for a first buffer
// that may never come.
void discard(GstElement *bin, GstPad *pad)
{
    MadeElements made;
    GstElement *sink = made.hold(make("fakesink"));
    g_object_set(sink, "async", FALSE, "sync", FALSE, nullptr);
    addChain(bin, {sink});
    linkInto(pad, sink);
}

} // namespace quillora
