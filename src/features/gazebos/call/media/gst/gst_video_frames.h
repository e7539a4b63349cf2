#pragma once
// Video samples of GStreamer (raw I420) as Qt video frames, for the GazeboVideoTrack of a local
// share's preview and of every received video track.

#include <QVideoFrame>

typedef struct _GstSample GstSample;

namespace quillora {

// An invalid frame when the sample is not raw I420 video.
QVideoFrame videoFrameOf(GstSample *sample);

} // namespace quillora
