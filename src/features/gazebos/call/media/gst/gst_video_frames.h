#pragma once
// Video samples of GStreamer (raw I420) as Qt video frames, for the GazeboVideoTrack of a local
// share's preview and of every received video track.

#include <QVideoFrame>

typedef struct _GstSample GstSample;

namespace quillora {

// The sample's picture as a BGRx frame, converted here on GStreamer's thread (with its own
// optimised converter), so the thread that draws it only copies it. An invalid frame when the
// sample is not raw I420 video.
QVideoFrame videoFrameOf(GstSample *sample);

} // namespace quillora
