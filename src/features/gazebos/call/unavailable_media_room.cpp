/*
 * Implements a media room that connects to nothing. Operations that need a live connection throw
 * through one shared helper, while switching off, stopping and disposing complete at once, so a
 * teardown can run after a failed connect.
 */
#include "features/gazebos/call/unavailable_media_room.h"

#include "features/gazebos/call/gazebo_media_failures.h"

namespace quillora {

namespace {

[[noreturn]] void refuse()
{
    throw GazeboMediaStateException(QStringLiteral("no media client in this build"));
}

} // namespace

QCoro::Task<> UnavailableMediaRoom::prepareConnection(QString, QString)
{
    refuse();
    // Never reached, but its presence makes the function a coroutine: the exception is kept in the
    // task and raised when the caller awaits it, not at the call itself.
    co_return;
}

QCoro::Task<> UnavailableMediaRoom::connect(QString, QString)
{
    refuse();
    co_return;
}

QCoro::Task<> UnavailableMediaRoom::disconnect() { co_return; }
QCoro::Task<> UnavailableMediaRoom::dispose() { co_return; }

QCoro::Task<> UnavailableMediaRoom::startAudioPlayback() { co_return; }

QCoro::Task<> UnavailableMediaRoom::setMicrophoneEnabled(bool enabled)
{
    // Disabling succeeds because there is nothing to turn off, which lets a teardown call this
    // freely.
    if (enabled)
        refuse();
    co_return;
}

QCoro::Task<> UnavailableMediaRoom::setScreenShareEnabled(bool enabled, std::optional<QString>)
{
    if (enabled)
        refuse();
    co_return;
}

// Admission is answered with false instead of an exception.
QCoro::Task<bool> UnavailableMediaRoom::requestScreenShareAdmission() { co_return false; }
QCoro::Task<> UnavailableMediaRoom::setAudioRoute(GazeboAudioRoute) { co_return; }
QCoro::Task<GazeboAudioDevices> UnavailableMediaRoom::audioDevices() { co_return GazeboAudioDevices{}; }

QCoro::Task<> UnavailableMediaRoom::setAudioInputDevice(GazeboAudioDevice)
{
    // Unlike setAudioRoute, which accepts a route and ignores it, choosing a device fails.
    refuse();
    co_return;
}

QCoro::Task<> UnavailableMediaRoom::setAudioOutputDevice(GazeboAudioDevice)
{
    refuse();
    co_return;
}

QCoro::Task<> UnavailableMediaRoom::stopAndUnpublish() { co_return; }

} // namespace quillora

#include "moc_unavailable_media_room.cpp"
