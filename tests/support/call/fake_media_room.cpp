/*
 * Simulates a call's media room in memory: an operation first logs its arguments, applies its
 * refusals, then awaits a scripted answer, and most state changes follow only when that answer
 * succeeds. A failing script throws out of the await, so the lines after it are skipped. Because a
 * test may destroy the room while an answer is held, code that touches members after an await
 * checks a QPointer first. Events pass through one emitter that drops them after disposal and
 * counts nesting, and the factory's deleter reads that count to choose between immediate and
 * deferred deletion.
 */
#include "fake_media_room.h"

#include "features/gazebos/call/gazebo_media_failures.h"

#include <QPointer>
#include <QVideoFrame>
#include <QVideoFrameFormat>

#include <cstring>

namespace quillora::test {

namespace {
Json deviceArgs(const GazeboAudioDevice &device)
{
    return Json{{"id", toStd(device.id)}, {"label", toStd(device.label)}};
}
} // namespace

std::shared_ptr<GazeboVideoTrack> makeGeneratedVideoTrack(QSize size, QColor color)
{
    auto track = std::make_shared<GazeboVideoTrack>();
    QVideoFrame frame(QVideoFrameFormat(size, QVideoFrameFormat::Format_BGRA8888));
    if (frame.map(QVideoFrame::WriteOnly)) {
        const quint32 pixel = color.rgba(); // 0xAARRGGBB: B, G, R, A in memory
        for (int y = 0; y < size.height(); ++y) {
            // Rows are addressed by stride, since a mapped frame may pad them: at width 640 the
            // pixels take 2560 bytes, but the next row can start later.
            auto *row = reinterpret_cast<quint32 *>(frame.bits(0) + y * frame.bytesPerLine(0));
            for (int x = 0; x < size.width(); ++x)
                row[x] = pixel;
        }
        // Unmapped before the push, because a frame still mapped for writing cannot be mapped
        // again by whoever reads it.
        frame.unmap();
    }
    track->pushFrame(frame);
    return track;
}

FakeMediaRoom::FakeMediaRoom(QObject *parent) : GazeboMediaRoom(parent)
{
    for (ScriptedCall<void> *call :
         {&onPrepareConnection, &onConnect, &onDisconnect, &onDispose, &onStartAudioPlayback,
          &onSetMicrophoneEnabled, &onSetScreenShareEnabled, &onSetAudioRoute,
          &onSetAudioInputDevice, &onSetAudioOutputDevice, &onStopAndUnpublish})
        call->answerAlways([] {});
    onRequestScreenShareAdmission.answerAlways([] { return true; });
    QPointer<FakeMediaRoom> self(this);
    // The list is read when the answer runs, not here, so devices set later by a test and ids
    // chosen through the setters show up. The guarded pointer covers an answer that outlives the
    // room.
    onAudioDevices.answerAlways([self] {
        if (!self)
            throw std::runtime_error("fake media room is gone");
        return self->devices;
    });
}

void FakeMediaRoom::setLocalScreenSharing(bool sharing)
{
    if (!sharing) {
        m_localShare.reset();
        return;
    }
    // Generated once and reused by later shares, so changing `generatedVideoSize` after the first
    // share has no effect.
    if (!m_generatedTrack)
        m_generatedTrack = makeGeneratedVideoTrack(generatedVideoSize, Qt::darkCyan);
    m_localShare = GazeboScreenShare{m_generatedTrack, localName, true};
}

std::optional<GazeboScreenShare> FakeMediaRoom::screenShare() const
{
    // The local share wins when both exist; the remote one shows again once the local one is
    // reset.
    return m_localShare ? m_localShare : m_remoteShare;
}

void FakeMediaRoom::emitEvent(const GazeboMediaEvent &event)
{
    if (m_disposed) {
        ++m_droppedEvents;
        return;
    }
    // A counter rather than a flag, because a handler may emit again: it goes 1, 2, then back to 1
    // while the outer emission is still running.
    ++m_emitting;
    QPointer<FakeMediaRoom> self(this);
    emit mediaEvent(event);
    // A handler may have destroyed the room, in which case the counter is gone too.
    if (self)
        --m_emitting;
}

void FakeMediaRoom::emitAudioPlaybackChanged(bool playing)
{
    // Set before the event so that a handler asking `canPlaybackAudio` sees the new value; it
    // changes even when disposal drops the event.
    m_canPlaybackAudio = playing;
    emitEvent(GazeboMediaEvent::audioPlaybackChangedEvent(playing));
}

void FakeMediaRoom::setLocalMuted(bool muted)
{
    for (GazeboCallParticipant &row : m_participants) {
        if (row.isLocal) {
            row.muted = muted;
            // A muted row cannot stay marked as speaking; unmuting leaves the flag alone, since it
            // does not prove speech.
            if (muted)
                row.speaking = false;
        }
    }
}

void FakeMediaRoom::emitChangedAfterSwitch()
{
    if (emitChangedOnSwitch)
        emitChanged();
}

QCoro::Task<> FakeMediaRoom::prepareConnection(QString url, QString token)
{
    calls.record("prepareConnection", Json{{"url", toStd(url)}, {"token", toStd(token)}});
    if (m_disposed)
        throw GazeboMediaStateException(QStringLiteral("LiveKit room is disposed"));
    co_await onPrepareConnection.next();
}

QCoro::Task<> FakeMediaRoom::connect(QString url, QString token)
{
    calls.record("connect", Json{{"url", toStd(url)}, {"token", toStd(token)}});
    if (m_disposed)
        throw GazeboMediaStateException(QStringLiteral("LiveKit room is disposed"));
    if (m_connectStarted)
        throw GazeboMediaStateException(QStringLiteral("LiveKit room is already connected"));
    // Set before the await, so a second connect is refused while the first is still held. It is
    // not reset on failure either: a room whose connect failed cannot be connected again.
    m_connectStarted = true;
    QPointer<FakeMediaRoom> self(this);
    co_await onConnect.next();
    // Disposal during a held connect ends it quietly, without marking the room connected or adding
    // a row.
    if (!self || m_disposed)
        co_return;
    m_connected = true;
    if (m_participants.isEmpty())
        m_participants.append(GazeboCallParticipant{localIdentity, localName, false, true,
                                                    !m_microphoneEnabled, true});
}

QCoro::Task<> FakeMediaRoom::disconnect()
{
    calls.record("disconnect", Json::object());
    QPointer<FakeMediaRoom> self(this);
    co_await onDisconnect.next();
    if (self)
        m_connected = false;
}

QCoro::Task<> FakeMediaRoom::dispose()
{
    calls.record("dispose", Json::object());
    if (m_disposed)
        co_return;
    // Takes effect before the script answers, so events are dropped even while disposal hangs. A
    // repeated call is logged but returns early and uses up no scripted answer.
    m_disposed = true;
    co_await onDispose.next();
}

QCoro::Task<> FakeMediaRoom::startAudioPlayback()
{
    calls.record("startAudioPlayback", Json::object());
    co_await onStartAudioPlayback.next();
}

QCoro::Task<> FakeMediaRoom::setMicrophoneEnabled(bool enabled)
{
    calls.record("setMicrophoneEnabled", Json{{"enabled", enabled}});
    // Only switching on is refused; switching off still works on a retired room.
    if (enabled && m_retired)
        throw GazeboMediaStateException(QStringLiteral("LiveKit room is retired"));
    QPointer<FakeMediaRoom> self(this);
    co_await onSetMicrophoneEnabled.next();
    if (!self || m_disposed)
        co_return;
    m_microphoneEnabled = enabled;
    setLocalMuted(!enabled);
    emitChangedAfterSwitch();
}

QCoro::Task<> FakeMediaRoom::setScreenShareEnabled(bool enabled, std::optional<QString> sourceId)
{
    calls.record("setScreenShareEnabled",
                 Json{{"enabled", enabled}, {"sourceId", callArg(sourceId)}});
    if (enabled && m_retired)
        throw GazeboMediaStateException(QStringLiteral("LiveKit room is retired"));
    QPointer<FakeMediaRoom> self(this);
    co_await onSetScreenShareEnabled.next();
    if (!self || m_disposed)
        co_return;
    if (!enabled)
        setLocalScreenSharing(false);
    else if (publishScreenShareOnSuccess)
        setLocalScreenSharing(true);
    // Runs even when the share was held back by `publishScreenShareOnSuccess`, so listeners get a
    // change notice with no local share behind it.
    emitChangedAfterSwitch();
}

QCoro::Task<bool> FakeMediaRoom::requestScreenShareAdmission()
{
    calls.record("requestScreenShareAdmission", Json::object());
    co_return co_await onRequestScreenShareAdmission.next();
}

QCoro::Task<> FakeMediaRoom::setAudioRoute(GazeboAudioRoute route)
{
    calls.record("setAudioRoute", Json{{"route", toStd(toName(route))}});
    QPointer<FakeMediaRoom> self(this);
    co_await onSetAudioRoute.next();
    // Unlike the microphone and screen share switches, this checks only that the room exists, so
    // the route is stored even after disposal, and no event follows.
    if (self)
        m_audioRoute = route;
}

QCoro::Task<GazeboAudioDevices> FakeMediaRoom::audioDevices()
{
    calls.record("audioDevices", Json::object());
    co_return co_await onAudioDevices.next();
}

QCoro::Task<> FakeMediaRoom::setAudioInputDevice(GazeboAudioDevice device)
{
    calls.record("setAudioInputDevice", deviceArgs(device));
    QPointer<FakeMediaRoom> self(this);
    co_await onSetAudioInputDevice.next();
    if (self)
        devices.selectedInputId = device.id;
}

QCoro::Task<> FakeMediaRoom::setAudioOutputDevice(GazeboAudioDevice device)
{
    calls.record("setAudioOutputDevice", deviceArgs(device));
    QPointer<FakeMediaRoom> self(this);
    co_await onSetAudioOutputDevice.next();
    if (self)
        devices.selectedOutputId = device.id;
}

QCoro::Task<> FakeMediaRoom::stopAndUnpublish()
{
    calls.record("stopAndUnpublish", Json::object());
    // Retired before the await, so switching on is refused while the stop is pending, and stays
    // refused if the stop fails; microphone and share change only on success.
    m_retired = true;
    QPointer<FakeMediaRoom> self(this);
    co_await onStopAndUnpublish.next();
    if (!self)
        co_return;
    m_microphoneEnabled = false;
    setLocalMuted(true);
    setLocalScreenSharing(false);
}

std::shared_ptr<GazeboMediaRoom> FakeMediaRoomFactory::create()
{
    // Deleted at once unless the room is inside one of its own emissions: the factory keeps
    // every room, so the last owner usually lets go at the end of a test.
    std::shared_ptr<FakeMediaRoom> room(new FakeMediaRoom, [](FakeMediaRoom *doomed) {
        // Deleting the sender inside its own emission would pull it from under the running
        // handlers, so deletion then waits for the event loop.
        if (doomed->isEmitting())
            doomed->deleteLater();
        else
            delete doomed;
    });
    // Called before the room is stored, so the current size is its index: 0 for the first room,
    // and `rooms()` does not list it yet.
    if (prepare)
        prepare(*room, static_cast<int>(m_rooms.size()));
    m_rooms.append(room);
    return room;
}

} // namespace quillora::test

#include "moc_fake_media_room.cpp"
