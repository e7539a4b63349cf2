/*
 * Converts one I420 sample into a BGRx Qt frame by wrapping the mapped memory of the Qt frame as a
 * GStreamer buffer and letting GStreamer's converter write into it. It keeps no state between
 * calls and leaves the sample with the caller. A failed step gives an invalid frame, which callers
 * have to test for.
 */
#include "features/gazebos/call/media/gst/gst_video_frames.h"

#include <QVideoFrameFormat>

#undef signals
#include <gst/gst.h>
#include <gst/video/video.h>

namespace quillora {

QVideoFrame videoFrameOf(GstSample *sample)
{
    GstCaps *caps = gst_sample_get_caps(sample);
    GstBuffer *buffer = gst_sample_get_buffer(sample);
    GstVideoInfo info;
    if (!caps || !buffer || !gst_video_info_from_caps(&info, caps)
        || GST_VIDEO_INFO_FORMAT(&info) != GST_VIDEO_FORMAT_I420)
        return {};
    const QSize size(GST_VIDEO_INFO_WIDTH(&info), GST_VIDEO_INFO_HEIGHT(&info));
    QVideoFrame frame(QVideoFrameFormat(size, QVideoFrameFormat::Format_BGRX8888));
    if (!frame.map(QVideoFrame::WriteOnly))
        return {};

    // The converter writes straight into the frame's memory, with the frame's row stride.
    GstVideoInfo outInfo;
    gst_video_info_set_format(&outInfo, GST_VIDEO_FORMAT_BGRx, guint(size.width()),
                              guint(size.height()));
    // The converter takes only a change of format: rate, shape and interlacing stay.
    outInfo.fps_n = info.fps_n;
    outInfo.fps_d = info.fps_d;
    outInfo.par_n = info.par_n;
    outInfo.par_d = info.par_d;
    outInfo.interlace_mode = info.interlace_mode;
    // Qt may pad its rows: a picture 100 pixels wide needs 400 bytes a row, but the frame may use
    // more. With the default stride, each row would then start at the wrong place.
    outInfo.stride[0] = frame.bytesPerLine(0);
    outInfo.size = gsize(frame.mappedBytes(0));
    // The buffer borrows the frame's memory without copying, and with no release callback, so the
    // memory stays Qt's to free.
    GstBuffer *target = gst_buffer_new_wrapped_full(GstMemoryFlags(0), frame.bits(0),
                                                     gsize(frame.mappedBytes(0)), 0,
                                                     gsize(frame.mappedBytes(0)), nullptr,
                                                     nullptr);
    GstVideoFrame from;
    GstVideoFrame to;
    bool converted = false;
    if (gst_video_frame_map(&from, &info, buffer, GST_MAP_READ)) {
        if (gst_video_frame_map(&to, &outInfo, target, GST_MAP_WRITE)) {
            if (GstVideoConverter *converter = gst_video_converter_new(&info, &outInfo, nullptr)) {
                gst_video_converter_frame(converter, &from, &to);
                gst_video_converter_free(converter);
                converted = true;
            }
            gst_video_frame_unmap(&to);
        }
        gst_video_frame_unmap(&from);
    }
    // The buffer points into the mapping, so it goes before the frame is unmapped.
    gst_buffer_unref(target);
    frame.unmap();
    return converted ? frame : QVideoFrame();
}

} // namespace quillora
