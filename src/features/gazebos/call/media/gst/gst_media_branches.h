#pragma once
// The GStreamer branches between a peer connection (webrtcbin) and the call's media:
//
// - publish: an appsrc fed by a capture, encoded (Opus with DTX for audio; VP8 for video at
//   the share's bit rate) and payloaded into a new sink pad of the publisher's webrtcbin;
// - receive: a pad of the subscriber's webrtcbin, depayloaded and decoded into an appsink that
//   hands audio to the playback sink under its track sid, or video frames to a
//   GazeboVideoTrack.
//
// Every function adds its elements to `bin` in the bin's state and links them; they run on
// any thread.

#include "features/gazebos/call/media/audio_io.h"
#include "features/gazebos/call/media_track.h"

#include <QList>
#include <QString>

#include <atomic>
#include <memory>

typedef struct _GstElement GstElement;
typedef struct _GstPad GstPad;

namespace quillora {

class GazeboVideoTrack;

struct PublishBranch {
    GstElement *source = nullptr; // the appsrc (a reference of its own)
    GstPad *webrtcPad = nullptr;  // the webrtcbin's requested sink pad (a reference)
    QList<GstElement *> elements; // the branch from the appsrc on, in order (the bin's)
};

struct PublishSettings {
    bool dtx = true;
    int opusBitrate = 32000;     // bit/s
    int videoBitrate = 2500000;  // bit/s
    int frameRate = 15;
};

PublishBranch publishBranch(GstElement *bin, GstElement *webrtc, MediaTrackKind kind,
                            const QString &msid, const PublishSettings &settings);
// Takes a branch out of `bin` and gives the connection its pad back; the branch's feed must
// already be detached. Releases the branch's references.
void removePublishBranch(GstElement *bin, GstElement *webrtc, PublishBranch &branch);

// The audio of `trackSid` plays until `ended` is set (the track's end): from then on what
// still arrives is dropped, so the sink that forgot the track does not hear it again.
// The receiving branches throw when an element they need cannot be made (a plugin missing);
// nothing of the branch is left in `bin` then and `pad` stays unlinked.
void receiveAudio(GstElement *bin, GstPad *pad, std::shared_ptr<AudioPlaybackSink> playback,
                  const QString &trackSid, std::shared_ptr<std::atomic<bool>> ended);
void receiveVideo(GstElement *bin, GstPad *pad, std::shared_ptr<GazeboVideoTrack> video);
void discard(GstElement *bin, GstPad *pad);

} // namespace quillora
