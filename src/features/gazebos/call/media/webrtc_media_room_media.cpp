// The media side of WebRtcMediaRoom: the publisher's offers, the subscriber's answers and the
// received tracks, matched to their publications by the server's track sid.

#include "features/gazebos/call/media/webrtc_media_room.h"

#include "core/async/spawn.h"
#include "features/gazebos/call/media/media_engine.h"

#include <QLoggingCategory>

namespace quillora {

Q_DECLARE_LOGGING_CATEGORY(lcMediaRoom)

namespace sig = media::signal;

void WebRtcMediaRoom::renegotiatePublisher(bool iceRestart)
{
    if (!m_peers)
        return;
    m_restartIce = m_restartIce || iceRestart;
    if (m_negotiating) {
        m_renegotiate = true;
        return;
    }
    m_negotiating = true;
    spawn(negotiatePublisher(std::exchange(m_restartIce, false), m_generation),
          "negotiate the publisher connection");
}

QCoro::Task<> WebRtcMediaRoom::negotiatePublisher(bool iceRestart, quint64 generation)
{
    QPointer self(this);
    QString offer;
    try {
        offer = co_await m_peers->createPublisherOffer(iceRestart);
    } catch (const std::exception &failure) {
        if (self)
            m_negotiating = false;
        qCWarning(lcMediaRoom) << "the publisher offer failed:" << failure.what();
        co_return;
    }
    if (!self || m_generation != generation || !m_peers) {
        if (self)
            m_negotiating = false;
        co_return;
    }
    sig::SignalRequest request;
    request.mutable_offer()->set_type("offer");
    request.mutable_offer()->set_sdp(offer.toStdString());
    if (!send(request))
        m_negotiating = false;
    // The answer arrives as a message (onPublisherAnswer) and ends this negotiation.
}

void WebRtcMediaRoom::onPublisherAnswer(QString sdp)
{
    if (!m_peers)
        return;
    QPointer self(this);
    auto apply = [](MediaPeerSession *peers, QString answer) -> QCoro::Task<> {
        co_await peers->setPublisherAnswer(std::move(answer));
    };
    spawn(apply(m_peers.get(), std::move(sdp)), "apply the publisher answer");
    m_negotiating = false;
    if (std::exchange(m_renegotiate, false))
        renegotiatePublisher(false);
}

void WebRtcMediaRoom::onSubscriberOffer(QString sdp)
{
    if (!m_peers)
        return;
    // Offers are answered one at a time, in the order they came: a second offer applied while
    // the first is still being answered would find the connection in the wrong state.
    m_subscriberOffers.append(std::move(sdp));
    if (!m_answering) {
        m_answering = true;
        spawn(answerSubscriber(m_generation), "answer the subscriber offers");
    }
}

QCoro::Task<> WebRtcMediaRoom::answerSubscriber(quint64 generation)
{
    QPointer self(this);
    while (m_peers && !m_subscriberOffers.isEmpty()) {
        const QString offer = m_subscriberOffers.takeFirst();
        QString answer;
        try {
            answer = co_await m_peers->answerSubscriberOffer(offer);
        } catch (const std::exception &failure) {
            if (!self)
                co_return;
            qCWarning(lcMediaRoom) << "the subscriber answer failed:" << failure.what();
            continue;
        }
        if (!self)
            co_return;
        if (!m_peers || m_generation != generation)
            break;
        sig::SignalRequest request;
        request.mutable_answer()->set_type("answer");
        request.mutable_answer()->set_sdp(answer.toStdString());
        send(request);
    }
    m_answering = false;
    if (!m_subscriberOffers.isEmpty() && m_peers) {
        // Offers of a newer connection came while the last answer of an older one finished.
        m_answering = true;
        spawn(answerSubscriber(m_generation), "answer the subscriber offers");
    }
}

void WebRtcMediaRoom::onRemoteTrack(const QString &trackSid,
                                    std::shared_ptr<WebRtcRemoteTrack> track)
{
    for (Remote &remote : m_remotes) {
        for (const sig::TrackInfo &info : std::as_const(remote.tracks)) {
            if (QString::fromStdString(info.sid()) != trackSid)
                continue;
            if (auto old = remote.received.value(trackSid); old && old != track)
                old->end();
            remote.received.insert(trackSid, std::move(track));
            emitEvent(MediaClientEventKind::trackSubscribed);
            return;
        }
    }
    // A track whose publication the room does not know (yet): it ends unused.
    track->end();
}

} // namespace quillora
