/*
 * Gives both track kinds an ending that takes effect once. For a local track, stop and the
 * destructor meet in stopNow, guarded by m_stopped; for a remote one, end and the destructor share
 * m_active.
 */
#include "features/gazebos/call/media/webrtc_media_track.h"

#include <QUuid>

#include <utility>

namespace quillora {

WebRtcLocalTrack::WebRtcLocalTrack(MediaTrackKind kind, MediaTrackSource source,
                                   std::unique_ptr<LocalCapture> capture,
                                   std::shared_ptr<GazeboVideoTrack> video)
    : m_kind(kind), m_source(source),
      m_cid(QUuid::createUuid().toString(QUuid::WithoutBraces)), m_capture(std::move(capture)),
      m_video(std::move(video))
{
}

WebRtcLocalTrack::~WebRtcLocalTrack()
{
    stopNow();
}

void WebRtcLocalTrack::stopNow()
{
    if (m_stopped)
        return;
    // Set before the capture is stopped, so a nested call returns at the check above.
    m_stopped = true;
    if (m_capture)
        m_capture->stop();
}

QCoro::Task<> WebRtcLocalTrack::stop()
{
    stopNow();
    co_return;
}

QCoro::Task<std::optional<double>> WebRtcLocalTrack::senderAudioLevel()
{
    if (m_stopped || m_kind != MediaTrackKind::audio || !m_capture)
        co_return std::nullopt;
    co_return m_capture->level();
}

WebRtcRemoteTrack::WebRtcRemoteTrack(MediaTrackKind kind, MediaTrackSource source, QString sid,
                                     std::shared_ptr<GazeboVideoTrack> video)
    : m_kind(kind), m_source(source), m_sid(std::move(sid)), m_video(std::move(video))
{
    // Remote video thus has a frame target from construction on; audio without one keeps null.
    if (m_kind == MediaTrackKind::video && !m_video)
        m_video = std::make_shared<GazeboVideoTrack>();
}

WebRtcRemoteTrack::~WebRtcRemoteTrack()
{
    end();
}

void WebRtcRemoteTrack::end()
{
    // The flag drops before the callback runs, so the callback sees an inactive track and may call
    // end again harmlessly.
    if (!std::exchange(m_active, false))
        return;
    // Moving the callback into a local keeps it alive while it runs and frees its captures
    // afterwards.
    if (const auto onEnded = std::exchange(m_onEnded, {}))
        onEnded();
}

QCoro::Task<> WebRtcRemoteTrack::stop()
{
    // Stopping does not end a remote track: it stays active until end or destruction.
    co_return;
}

QCoro::Task<std::optional<double>> WebRtcRemoteTrack::senderAudioLevel()
{
    co_return std::nullopt;
}

} // namespace quillora
