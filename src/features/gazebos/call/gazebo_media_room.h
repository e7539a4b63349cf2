#pragma once
// The media room of one join attempt, as the call controller sees it.
//
// Contract:
// - A room lives for one connection attempt. The factory makes it unconnected; the caller
//   listens to `mediaEvent` right away (before `connect`), may warm the connection up with
//   `prepareConnection`, connects, uses it, and tears it down in this order:
//   `setScreenShareEnabled(false)` (may run alongside), `stopAndUnpublish`, `disconnect`,
//   `dispose`. A room that failed to connect is torn down the same way and never reused.
// - `mediaEvent` may have any number of listeners; the room's own events flow once `connect`
//   has begun, and nothing is emitted after `dispose` has begun. Listeners run synchronously
//   inside the emission (connect them directly).
// - Every operation runs on the UI thread and returns a task that completes when it is done or
//   fails with its failure. `connect` fails with GazeboExpiredTicketAdmission when the server
//   refused the ticket as expired, and with GazeboMediaStateException when called a second
//   time or after `dispose`. `setMicrophoneEnabled(true)` fails with
//   GazeboMicrophoneUnavailable when no input device can be used. A later microphone or screen
//   share request supersedes an earlier one still running. After `stopAndUnpublish` switching
//   the microphone or the screen share on fails; switching them off still works. `dispose` is
//   safe to call more than once.
// - `participants()` gives the current rows, local first; empty before the connection.
//   `localScreenSharing()` and `screenShare()` are false and none unless the implementation
//   knows better.
//
// The signal is `mediaEvent`, not `event`: QObject already has a virtual `event(QEvent *)`.
// `connect` and `disconnect` hide QObject's functions of those names inside subclasses: write
// `QObject::connect` there.
//
// Rooms are handed out as shared pointers whose deleter uses deleteLater, because the last
// owner often lets a room go from inside one of the room's own events.

#include "features/gazebos/call/gazebo_audio_device.h"
#include "features/gazebos/call/gazebo_audio_route.h"
#include "features/gazebos/call/gazebo_call_participant.h"
#include "features/gazebos/call/gazebo_media_event.h"
#include "features/gazebos/call/gazebo_screen_share.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

namespace quillora {

class GazeboMediaRoom : public QObject {
    Q_OBJECT
public:
    explicit GazeboMediaRoom(QObject *parent = nullptr);

    virtual QList<GazeboCallParticipant> participants() const = 0;
    // False while the platform blocks playback until a user gesture.
    virtual bool canPlaybackAudio() const = 0;

    // Warms up the connection to the media server; may fail; never required for `connect`.
    virtual QCoro::Task<> prepareConnection(QString url, QString token) = 0;
    virtual QCoro::Task<> connect(QString url, QString token) = 0;
    virtual QCoro::Task<> disconnect() = 0;
    virtual QCoro::Task<> dispose() = 0;

    // Asks the platform to allow playback; an audioPlaybackChanged event follows a change.
    virtual QCoro::Task<> startAudioPlayback() = 0;
    virtual QCoro::Task<> setMicrophoneEnabled(bool enabled) = 0;
    // `sourceId`: the capture source picked by the person (none: the platform's default).
    virtual QCoro::Task<> setScreenShareEnabled(bool enabled,
                                                std::optional<QString> sourceId = std::nullopt) = 0;
    // True when the platform lets the room start a screen capture now.
    virtual QCoro::Task<bool> requestScreenShareAdmission() = 0;

    virtual GazeboAudioRoute audioRoute() const = 0;
    virtual QCoro::Task<> setAudioRoute(GazeboAudioRoute route) = 0;
    // The room's view of the devices and its selected ids.
    virtual QCoro::Task<GazeboAudioDevices> audioDevices() = 0;
    // Each fails when the device is gone.
    virtual QCoro::Task<> setAudioInputDevice(GazeboAudioDevice device) = 0;
    virtual QCoro::Task<> setAudioOutputDevice(GazeboAudioDevice device) = 0;
    // The loudness of the call's sound, 0 to 1 (1 until changed).
    virtual double outputVolume() const { return 1.0; }
    virtual void setOutputVolume(double volume) { Q_UNUSED(volume); }

    // Stops every local capture and publication and refuses switching on from now on.
    virtual QCoro::Task<> stopAndUnpublish() = 0;

    // The local participant publishes a live screen share.
    virtual bool localScreenSharing() const { return false; }
    // What the call screen shows: the local share first, else a remote one.
    virtual std::optional<GazeboScreenShare> screenShare() const { return std::nullopt; }

signals:
    void mediaEvent(const GazeboMediaEvent &event);
};

// Makes one new, unconnected room per connection attempt.
class GazeboMediaRoomFactory {
public:
    virtual ~GazeboMediaRoomFactory() = default;
    virtual std::shared_ptr<GazeboMediaRoom> create() = 0;
};

// A shared handle to `room` whose deleter uses deleteLater.
template<typename Room>
std::shared_ptr<Room> shareMediaRoom(Room *room)
{
    return std::shared_ptr<Room>(room, [](Room *doomed) { doomed->deleteLater(); });
}

} // namespace quillora
