#include "features/gazebos/call/media/gst/gst_peer_session.h"

#include "core/async/completer.h"
#include "features/gazebos/call/gazebo_video_track.h"
#include "features/gazebos/call/media/gst/gst_capture_feed.h"
#include "features/gazebos/call/media/gst/gst_media_branches.h"
#include "features/gazebos/call/media/gst/gst_screen_capture.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>
#include <QLoggingCategory>

// GLib names struct members `signals`; Qt's keyword macro must not rewrite them.
#undef signals
#include <gst/app/gstappsink.h>
#include <gst/app/gstappsrc.h>
#include <gst/gst.h>
#include <gst/sdp/sdp.h>
#define GST_USE_UNSTABLE_API
#include <gst/webrtc/webrtc.h>

namespace quillora {

Q_LOGGING_CATEGORY(lcMediaPeers, "quillora.media.peers")

namespace sig = media::signal;

namespace {

// A GstPromise whose reply is handed to the UI thread.
struct PromiseReply {
    Completer<> done;
};

GstPromise *newPromise(Completer<> done)
{
    auto *reply = new PromiseReply{std::move(done)};
    return gst_promise_new_with_change_func(
        [](GstPromise *, gpointer data) {
            Completer<> done = static_cast<PromiseReply *>(data)->done;
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [done]() mutable { done.complete(); },
                Qt::QueuedConnection);
        },
        reply, [](gpointer data) { delete static_cast<PromiseReply *>(data); });
}

QCoro::Task<GstPromise *> emitAndWait(GstElement *webrtc, const char *name, gpointer argument)
{
    Completer<> done;
    auto future = done.future();
    GstPromise *promise = newPromise(done);
    g_signal_emit_by_name(webrtc, name, argument, promise);
    co_await future;
    co_return promise; // the caller unrefs
}

// Why the connection refused a request, from its promise's reply; empty when it did not.
std::string refusalOf(GstPromise *promise)
{
    const GstStructure *reply = gst_promise_get_reply(promise);
    if (!reply || !gst_structure_has_field(reply, "error"))
        return {};
    GError *error = nullptr;
    gst_structure_get(reply, "error", G_TYPE_ERROR, &error, nullptr);
    std::string why = error ? error->message : "refused";
    if (error)
        g_error_free(error);
    // Only its first sentence: some go on to quote the description's ICE credentials.
    if (const auto end = why.find(". "); end != std::string::npos)
        why.resize(end);
    return why;
}

QString sdpTextOf(GstPromise *promise, const char *field)
{
    const GstStructure *reply = gst_promise_get_reply(promise);
    GstWebRTCSessionDescription *description = nullptr;
    if (reply && gst_structure_has_field(reply, field))
        gst_structure_get(reply, field, GST_TYPE_WEBRTC_SESSION_DESCRIPTION, &description,
                          nullptr);
    if (!description) {
        // The connection says why (its state, a section it cannot answer).
        const std::string refusal = refusalOf(promise);
        throw std::runtime_error("the peer connection made no session description"
                                 + (refusal.empty() ? std::string() : ": " + refusal));
    }
    gchar *text = gst_sdp_message_as_text(description->sdp);
    const QString sdp = QString::fromUtf8(text);
    g_free(text);
    gst_webrtc_session_description_free(description);
    return sdp;
}

GstWebRTCSessionDescription *descriptionOf(const QString &sdp, GstWebRTCSDPType type)
{
    GstSDPMessage *message = nullptr;
    gst_sdp_message_new(&message);
    const QByteArray text = sdp.toUtf8();
    if (gst_sdp_message_parse_buffer(reinterpret_cast<const guint8 *>(text.constData()),
                                     guint(text.size()), message)
        != GST_SDP_OK) {
        gst_sdp_message_free(message);
        throw std::runtime_error("the session description does not parse");
    }
    return gst_webrtc_session_description_new(type, message);
}

QCoro::Task<> setDescription(GstElement *webrtc, const char *signal,
                             GstWebRTCSessionDescription *description)
{
    GstPromise *promise = co_await emitAndWait(webrtc, signal, description);
    const std::string refusal = refusalOf(promise);
    gst_promise_unref(promise);
    gst_webrtc_session_description_free(description);
    if (!refusal.empty())
        throw std::runtime_error("the peer connection refused the session description: "
                                 + refusal);
}

GstElement *make(const char *factory)
{
    GstElement *element = gst_element_factory_make(factory, nullptr);
    if (!element)
        throw std::runtime_error(std::string("missing GStreamer element ") + factory);
    return element;
}

} // namespace

struct GstPeerSession::Published {
    std::shared_ptr<WebRtcLocalTrack> track;
    PublishBranch branch;
};

GstPeerSession::GstPeerSession(const QList<sig::ICEServer> &iceServers,
                               const MediaRoomOptions &options,
                               std::shared_ptr<AudioPlaybackSink> playback)
    : m_playback(std::move(playback))
{
    m_publish.dtx = options.audioPublish.dtx;
    if (options.defaultScreenShare.maxBitrate > 0)
        m_publish.videoBitrate = options.defaultScreenShare.maxBitrate;
    if (options.defaultScreenShare.frameRate > 0)
        m_publish.frameRate = options.defaultScreenShare.frameRate;
    m_pipeline = gst_pipeline_new("call");
    m_publisher = make("webrtcbin");
    m_subscriber = make("webrtcbin");
    for (GstElement *webrtc : {m_publisher, m_subscriber}) {
        g_object_set(webrtc, "bundle-policy", GST_WEBRTC_BUNDLE_POLICY_MAX_BUNDLE, nullptr);
        for (const sig::ICEServer &server : iceServers) {
            for (const std::string &url : server.urls()) {
                const QString address = QString::fromStdString(url);
                if (address.startsWith(QLatin1String("stun:"))) {
                    const QByteArray stun = "stun://" + address.mid(5).toUtf8();
                    g_object_set(webrtc, "stun-server", stun.constData(), nullptr);
                } else if (address.startsWith(QLatin1String("turn"))) {
                    // turn(s)://user:credential@host:port
                    const QString scheme = address.section(QLatin1Char(':'), 0, 0);
                    const QString rest = address.section(QLatin1Char(':'), 1).split(QLatin1Char('?')).first();
                    const QByteArray turn = (scheme + QStringLiteral("://")
                                             + QString::fromLatin1(QUrl::toPercentEncoding(QString::fromStdString(server.username())))
                                             + QLatin1Char(':')
                                             + QString::fromLatin1(QUrl::toPercentEncoding(QString::fromStdString(server.credential())))
                                             + QLatin1Char('@') + rest)
                                                .toUtf8();
                    gboolean added = false;
                    g_signal_emit_by_name(webrtc, "add-turn-server", turn.constData(), &added);
                }
            }
        }
        gst_bin_add(GST_BIN(m_pipeline), webrtc);
    }
    g_signal_connect(m_publisher, "on-ice-candidate",
                     G_CALLBACK(+[](GstElement *, guint mline, gchar *candidate, gpointer self) {
                         static_cast<GstPeerSession *>(self)->handleLocalCandidate(true, mline,
                                                                                candidate);
                     }),
                     this);
    g_signal_connect(m_subscriber, "on-ice-candidate",
                     G_CALLBACK(+[](GstElement *, guint mline, gchar *candidate, gpointer self) {
                         static_cast<GstPeerSession *>(self)->handleLocalCandidate(false, mline,
                                                                                candidate);
                     }),
                     this);
    for (GstElement *webrtc : {m_publisher, m_subscriber}) {
        g_signal_connect(webrtc, "notify::ice-connection-state",
                         G_CALLBACK(+[](GstElement *webrtc, GParamSpec *, gpointer self) {
                             static_cast<GstPeerSession *>(self)->handleIceState(webrtc);
                         }),
                         this);
    }
    g_signal_connect(m_subscriber, "pad-added", G_CALLBACK(+[](GstElement *, GstPad *pad, gpointer self) {
                         static_cast<GstPeerSession *>(self)->handleSubscriberPad(pad);
                     }),
                     this);
    gst_element_set_state(m_pipeline, GST_STATE_PLAYING);
}

GstPeerSession::~GstPeerSession()
{
    close();
}

void GstPeerSession::close()
{
    if (m_closed)
        return;
    m_closed = true;
    for (const auto &published : std::as_const(m_published)) {
        if (auto *feed = dynamic_cast<GstCaptureFeed *>(published->track->capture()))
            feed->detach(published->branch.source);
    }
    // Stopping the pipeline joins GStreamer's threads: nothing calls back afterwards.
    gst_element_set_state(m_pipeline, GST_STATE_NULL);
    for (const auto &published : std::as_const(m_published)) {
        if (published->branch.webrtcPad)
            gst_object_unref(published->branch.webrtcPad);
        gst_object_unref(published->branch.source);
    }
    m_published.clear();
    gst_object_unref(m_pipeline);
    m_pipeline = m_publisher = m_subscriber = nullptr;
}

void GstPeerSession::addTrack(std::shared_ptr<WebRtcLocalTrack> track)
{
    if (m_closed)
        return;
    auto *feed = dynamic_cast<GstCaptureFeed *>(track->capture());
    if (!feed)
        return;
    auto published = std::make_shared<Published>();
    published->track = track;
    PublishSettings settings = m_publish;
    if (auto *screen = dynamic_cast<GstScreenCapture *>(feed)) {
        // The share's own encoding limits, where it was captured with any.
        if (screen->options().maxBitrate > 0)
            settings.videoBitrate = screen->options().maxBitrate;
        if (screen->options().frameRate > 0)
            settings.frameRate = screen->options().frameRate;
    }
    published->branch =
        publishBranch(m_pipeline, m_publisher, track->kind(), track->cid(), settings);
    feed->attach(published->branch.source);
    m_published.append(published);
}

void GstPeerSession::removeTrack(const QString &cid)
{
    if (m_closed)
        return;
    for (qsizetype i = 0; i < m_published.size(); ++i) {
        if (m_published[i]->track->cid() != cid)
            continue;
        const auto published = m_published.takeAt(i);
        if (auto *feed = dynamic_cast<GstCaptureFeed *>(published->track->capture()))
            feed->detach(published->branch.source);
        unpublish(*published);
        return;
    }
}

void GstPeerSession::unpublish(Published &published)
{
    // A stopped video (a screen share) is marked inactive in the next offer: that is how the
    // media server learns it was unpublished, so the others stop showing it. (A microphone
    // switched on again is replaced by its new track instead, and the audio section keeps the
    // bundle's transport in use while the new one is negotiated.) The transceiver outlives
    // the pad, so the mark stays once the pad is given back.
    if (published.track->kind() == MediaTrackKind::video && published.branch.webrtcPad) {
        GstWebRTCRTPTransceiver *transceiver = nullptr;
        g_object_get(published.branch.webrtcPad, "transceiver", &transceiver, nullptr);
        if (transceiver) {
            g_object_set(transceiver, "direction",
                         GST_WEBRTC_RTP_TRANSCEIVER_DIRECTION_INACTIVE, nullptr);
            gst_object_unref(transceiver);
        }
    }
    // The branch leaves without an end of stream: the streams of one connection share one
    // bundled transport, and an end of stream that reaches it while this is its only stream
    // (a new track not yet added) ends the transport, so the track that replaces this one
    // would never be sent.
    removePublishBranch(m_pipeline, m_publisher, published.branch);
}

QCoro::Task<QString> GstPeerSession::createPublisherOffer(bool iceRestart)
{
    // GStreamer 1.22's webrtcbin cannot restart ICE: create-offer takes no restart option and
    // keeps the credentials of its current description, its ICE layer never restarts a libnice
    // stream, and libnice refuses new remote credentials outside a restart. A resume therefore
    // renegotiates over the transports already established, which a dropped signalling
    // socket leaves working. A transport that failed cannot be renewed here: the room waits
    // for its checks to succeed again and otherwise ends (see transportFailed).
    Q_UNUSED(iceRestart);
    QPointer self(this);
    GstPromise *promise = co_await emitAndWait(m_publisher, "create-offer", nullptr);
    if (!self || m_closed) {
        gst_promise_unref(promise);
        throw std::runtime_error("the peer session closed");
    }
    const QString sdp = sdpTextOf(promise, "offer");
    gst_promise_unref(promise);
    co_await setDescription(m_publisher, "set-local-description",
                            descriptionOf(sdp, GST_WEBRTC_SDP_TYPE_OFFER));
    co_return sdp;
}

QCoro::Task<> GstPeerSession::setPublisherAnswer(QString sdp)
{
    if (m_closed)
        co_return;
    co_await setDescription(m_publisher, "set-remote-description",
                            descriptionOf(sdp, GST_WEBRTC_SDP_TYPE_ANSWER));
}

QHash<QString, GstPeerSession::OfferedMedia> GstPeerSession::offeredMedia(const QString &sdp)
{
    QHash<QString, OfferedMedia> offered;
    QString kind;
    QString mid;
    QString trackSid;
    const auto finish = [&] {
        if (!mid.isEmpty())
            offered.insert(mid, OfferedMedia{kind, trackSid});
    };
    for (QStringView line : QStringView(sdp).split(u'\n')) {
        line = line.trimmed();
        if (line.startsWith(u"m=")) {
            finish();
            kind = line.mid(2).toString().section(QLatin1Char(' '), 0, 0);
            mid.clear();
            trackSid.clear();
        } else if (line.startsWith(u"a=mid:")) {
            mid = line.mid(6).toString();
        } else if (line.startsWith(u"a=msid:")) {
            // "a=msid:<stream id> <track id>"; the server's stream id is
            // "<participant sid>|<track sid>", which names the track when no track id is given.
            const QString value = line.mid(7).toString();
            const QString track = value.section(QLatin1Char(' '), 1, 1);
            trackSid = !track.isEmpty() ? track
                                        : value.section(QLatin1Char(' '), 0, 0)
                                              .section(QLatin1Char('|'), 1, 1);
        }
    }
    finish();
    return offered;
}

GstPeerSession::OfferedMedia GstPeerSession::offeredFor(GstPad *pad) const
{
    // A received pad belongs to a transceiver; the transceiver's mid names its media section
    // of the subscriber's offer, whose msid names the server's track.
    GstWebRTCRTPTransceiver *transceiver = nullptr;
    g_object_get(pad, "transceiver", &transceiver, nullptr);
    gchar *mid = nullptr;
    if (transceiver) {
        g_object_get(transceiver, "mid", &mid, nullptr);
        gst_object_unref(transceiver);
    }
    const QString key = QString::fromUtf8(mid ? mid : "");
    g_free(mid);
    std::lock_guard lock(m_offerMutex);
    return m_offered.value(key);
}

QCoro::Task<QString> GstPeerSession::answerSubscriberOffer(QString sdp)
{
    QPointer self(this);
    {
        // Pads of the offer's sections may be added while the description is being set, so
        // each video section has its track before then. A section offered again for the same
        // track keeps the one its pad may already feed.
        QHash<QString, OfferedMedia> offered = offeredMedia(sdp);
        std::lock_guard lock(m_offerMutex);
        for (auto it = offered.begin(); it != offered.end(); ++it) {
            if (it->kind != QLatin1String("video"))
                continue;
            const OfferedMedia known = m_offered.value(it.key());
            it->video = known.video && known.trackSid == it->trackSid
                            ? known.video
                            : std::make_shared<GazeboVideoTrack>();
        }
        for (auto it = offered.begin(); it != offered.end(); ++it)
            m_offered.insert(it.key(), it.value());
    }
    co_await setDescription(m_subscriber, "set-remote-description",
                            descriptionOf(sdp, GST_WEBRTC_SDP_TYPE_OFFER));
    if (!self || m_closed)
        throw std::runtime_error("the peer session closed");
    GstPromise *promise = co_await emitAndWait(m_subscriber, "create-answer", nullptr);
    if (!self || m_closed) {
        gst_promise_unref(promise);
        throw std::runtime_error("the peer session closed");
    }
    const QString answer = sdpTextOf(promise, "answer");
    gst_promise_unref(promise);
    co_await setDescription(m_subscriber, "set-local-description",
                            descriptionOf(answer, GST_WEBRTC_SDP_TYPE_ANSWER));
    co_return answer;
}

void GstPeerSession::addRemoteCandidate(sig::SignalTarget target, const QString &candidateJson)
{
    if (m_closed)
        return;
    const QJsonObject init = QJsonDocument::fromJson(candidateJson.toUtf8()).object();
    const QByteArray candidate = init.value(QStringLiteral("candidate")).toString().toUtf8();
    if (candidate.isEmpty())
        return;
    const guint mline = guint(init.value(QStringLiteral("sdpMLineIndex")).toInt(0));
    GstElement *webrtc = target == sig::PUBLISHER ? m_publisher : m_subscriber;
    g_signal_emit_by_name(webrtc, "add-ice-candidate", mline, candidate.constData());
}

void GstPeerSession::handleLocalCandidate(bool publisher, unsigned mline, const char *candidate)
{
    const QJsonObject init{{QStringLiteral("candidate"), QString::fromUtf8(candidate)},
                           {QStringLiteral("sdpMLineIndex"), int(mline)},
                           {QStringLiteral("sdpMid"), QString::number(mline)}};
    const QString json = QString::fromUtf8(QJsonDocument(init).toJson(QJsonDocument::Compact));
    QPointer self(this);
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [self, publisher, json] {
            if (self && !self->m_closed && self->onLocalCandidate)
                self->onLocalCandidate(
                    publisher ? sig::PUBLISHER : sig::SUBSCRIBER, json);
        },
        Qt::QueuedConnection);
}

void GstPeerSession::handleIceState(GstElement *webrtc)
{
    GstWebRTCICEConnectionState state = GST_WEBRTC_ICE_CONNECTION_STATE_NEW;
    g_object_get(webrtc, "ice-connection-state", &state, nullptr);
    const bool publisher = webrtc == m_publisher;
    // "disconnected" is a pause the checks may still mend; only "failed" is given up.
    const bool failed = state == GST_WEBRTC_ICE_CONNECTION_STATE_FAILED;
    QPointer self(this);
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [self, publisher, failed] {
            if (!self || self->m_closed)
                return;
            const bool wasFailed = self->transportFailed();
            (publisher ? self->m_publisherFailed : self->m_subscriberFailed) = failed;
            if (wasFailed == self->transportFailed())
                return;
            qCInfo(lcMediaPeers).noquote()
                << "the" << (publisher ? "publisher" : "subscriber") << "connection"
                << (failed ? "failed" : "works again");
            if (failed && self->onFailed)
                self->onFailed();
        },
        Qt::QueuedConnection);
}

void GstPeerSession::handleSubscriberPad(GstPad *pad)
{
    if (GST_PAD_DIRECTION(pad) != GST_PAD_SRC)
        return;
    OfferedMedia offered = offeredFor(pad);
    QString trackSid = offered.trackSid;
    if (trackSid.isEmpty()) {
        // Fall back on the stream id the pad advertises: "<participant sid>|<track sid>".
        gchar *msid = nullptr;
        g_object_get(pad, "msid", &msid, nullptr);
        trackSid = QString::fromUtf8(msid ? msid : "").section(QLatin1Char('|'), 1, 1);
        g_free(msid);
    }
    QString media = offered.kind;
    if (media.isEmpty()) {
        GstCaps *caps = gst_pad_get_current_caps(pad);
        if (!caps)
            caps = gst_pad_query_caps(pad, nullptr);
        if (caps && gst_caps_get_size(caps) > 0) {
            const char *name = gst_structure_get_string(gst_caps_get_structure(caps, 0), "media");
            media = QString::fromUtf8(name ? name : "");
        }
        if (caps)
            gst_caps_unref(caps);
    }
    const MediaTrackKind kind =
        media == QLatin1String("video") ? MediaTrackKind::video : MediaTrackKind::audio;
    // The reference taken here goes to the UI thread with the result, whatever it is, so the
    // track is never released on this thread.
    std::shared_ptr<GazeboVideoTrack> video = std::move(offered.video);
    // A video received outside any answered offer's section has no track to show it in.
    bool received = (media == QLatin1String("audio")
                     || (media == QLatin1String("video") && video))
                    && !trackSid.isEmpty();
    auto ended = std::make_shared<std::atomic<bool>>(false);
    // This runs inside GStreamer's signal on its streaming thread: an exception must not leave
    // it. A track that cannot be decoded here (its plugin missing) is dropped like an unwanted
    // one, and the rest of the call goes on.
    std::string failure;
    if (received) {
        try {
            if (kind == MediaTrackKind::video)
                receiveVideo(m_pipeline, pad, video);
            else
                receiveAudio(m_pipeline, pad, m_playback, trackSid, ended);
        } catch (const std::exception &error) {
            failure = error.what();
            received = false;
        }
    }
    if (!received) {
        try {
            discard(m_pipeline, pad);
        } catch (const std::exception &) {
            // Left unlinked: GStreamer stops that one stream, not the connection.
        }
    }

    QPointer self(this);
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [self, received, media, trackSid, kind, video = std::move(video), ended,
         playback = m_playback, failure = std::move(failure)] {
            // Logged here: a message built on GStreamer's thread makes Qt objects there.
            if (!failure.empty())
                qCWarning(lcMediaPeers) << "cannot receive" << media << "track" << trackSid
                                        << "-" << failure.c_str();
            else
                qCDebug(lcMediaPeers) << "received" << media << "track" << trackSid
                                      << (received ? "" : "(discarded)");
            if (!received)
                return;
            const auto endAudio = [ended, playback, trackSid, kind] {
                ended->store(true);
                if (playback && kind == MediaTrackKind::audio)
                    playback->trackEnded(trackSid);
            };
            if (!self || self->m_closed || !self->onRemoteTrack) {
                endAudio();
                return;
            }
            const MediaTrackSource source = kind == MediaTrackKind::video
                                                ? MediaTrackSource::screenShareVideo
                                                : MediaTrackSource::microphone;
            auto track = std::make_shared<WebRtcRemoteTrack>(kind, source, trackSid, video);
            track->setOnEnded(endAudio);
            self->onRemoteTrack(trackSid, std::move(track));
        },
        Qt::QueuedConnection);
}

} // namespace quillora

#include "moc_gst_peer_session.cpp"
