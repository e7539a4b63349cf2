#pragma once
// The two peer connections of one room on GStreamer's webrtcbin: the publisher (local tracks
// in, this client offers) and the subscriber (the server offers, this client answers; every
// received audio track is decoded and handed to the playback sink under its track sid).
//
// GStreamer calls back on its own threads; every result is handed to the UI thread through
// this object's event queue, and dropped if the session is gone by then. No Qt object is made,
// parented or destroyed on those threads, nor a log message written (its stream makes one):
// Qt would attach its thread data to GLib's pooled threads and tear it down whenever GLib
// retires one. The video track of each offered video section is therefore made on the UI
// thread when the offer is answered, and the pad that later receives the section only feeds
// it.

#include "features/gazebos/call/media/audio_io.h"
#include "features/gazebos/call/media/gst/gst_media_branches.h"
#include "features/gazebos/call/media/media_engine.h"

#include <QHash>
#include <QObject>
#include <QPointer>

#include <memory>
#include <mutex>

typedef struct _GstElement GstElement;
typedef struct _GstPad GstPad;

namespace quillora {

class GazeboVideoTrack;

class GstPeerSession final : public QObject, public MediaPeerSession {
    Q_OBJECT
public:
    GstPeerSession(const QList<media::signal::ICEServer> &iceServers,
                   const MediaRoomOptions &options, std::shared_ptr<AudioPlaybackSink> playback);
    ~GstPeerSession() override;

    void addTrack(std::shared_ptr<WebRtcLocalTrack> track) override;
    void removeTrack(const QString &cid) override;
    QCoro::Task<QString> createPublisherOffer(bool iceRestart) override;
    QCoro::Task<> setPublisherAnswer(QString sdp) override;
    QCoro::Task<QString> answerSubscriberOffer(QString sdp) override;
    void addRemoteCandidate(media::signal::SignalTarget target,
                            const QString &candidateJson) override;
    void close() override;
    bool transportFailed() const override { return m_publisherFailed || m_subscriberFailed; }

    // --- called from GStreamer's threads
    void handleLocalCandidate(bool publisher, unsigned mline, const char *candidate);
    void handleSubscriberPad(GstPad *pad);
    void handleIceState(GstElement *webrtc);

    // What the subscriber's offer says of each media section, by its mid.
    struct OfferedMedia {
        QString kind;     // "audio" or "video"
        QString trackSid; // the track id of the section's msid
        // The frames of a video section, made on the UI thread once its offer is answered.
        std::shared_ptr<GazeboVideoTrack> video;
    };
    static QHash<QString, OfferedMedia> offeredMedia(const QString &sdp);

private:
    struct Published;
    OfferedMedia offeredFor(GstPad *pad) const;
    void unpublish(Published &published);
    GstElement *m_pipeline = nullptr;
    GstElement *m_publisher = nullptr;
    GstElement *m_subscriber = nullptr;
    std::shared_ptr<AudioPlaybackSink> m_playback;
    QList<std::shared_ptr<Published>> m_published;
    PublishSettings m_publish;
    bool m_closed = false;
    bool m_publisherFailed = false;
    bool m_subscriberFailed = false;
    mutable std::mutex m_offerMutex; // pads are added on GStreamer's threads
    QHash<QString, OfferedMedia> m_offered;
};

} // namespace quillora
