#include "features/gazebos/call/media/gst/gst_video_frames.h"

#include <QVideoFrameFormat>

#undef signals
#include <gst/gst.h>
#include <gst/video/video.h>

#include <cstring>

namespace quillora {

QVideoFrame videoFrameOf(GstSample *sample)
{
    GstCaps *caps = gst_sample_get_caps(sample);
    GstBuffer *buffer = gst_sample_get_buffer(sample);
    GstVideoInfo info;
    if (!caps || !buffer || !gst_video_info_from_caps(&info, caps)
        || GST_VIDEO_INFO_FORMAT(&info) != GST_VIDEO_FORMAT_I420)
        return {};
    GstVideoFrame source;
    if (!gst_video_frame_map(&source, &info, buffer, GST_MAP_READ))
        return {};
    const QSize size(GST_VIDEO_INFO_WIDTH(&info), GST_VIDEO_INFO_HEIGHT(&info));
    QVideoFrame frame(QVideoFrameFormat(size, QVideoFrameFormat::Format_YUV420P));
    if (frame.map(QVideoFrame::WriteOnly)) {
        for (int plane = 0; plane < 3; ++plane) {
            const int rows = GST_VIDEO_FRAME_COMP_HEIGHT(&source, plane);
            const int width = GST_VIDEO_FRAME_COMP_WIDTH(&source, plane);
            const int sourceStride = GST_VIDEO_FRAME_PLANE_STRIDE(&source, plane);
            const auto *from = static_cast<const uchar *>(GST_VIDEO_FRAME_PLANE_DATA(&source, plane));
            uchar *to = frame.bits(plane);
            const int stride = frame.bytesPerLine(plane);
            for (int row = 0; row < rows; ++row)
                std::memcpy(to + row * stride, from + row * sourceStride,
                            size_t(std::min(width, std::min(stride, sourceStride))));
        }
        frame.unmap();
    }
    gst_video_frame_unmap(&source);
    return frame;
}

} // namespace quillora
