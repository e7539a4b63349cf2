#pragma once
// Rooms of a build that carries no media-server client: every connection attempt fails with
// GazeboMediaStateException, so a join ends in the failed phase with the general join text;
// everything a teardown asks completes at once.

#include "features/gazebos/call/gazebo_media_room.h"

namespace quillora {

class UnavailableMediaRoom final : public GazeboMediaRoom {
    Q_OBJECT
public:
    using GazeboMediaRoom::GazeboMediaRoom;

    QList<GazeboCallParticipant> participants() const override { return {}; }
    bool canPlaybackAudio() const override { return true; }
    QCoro::Task<> prepareConnection(QString url, QString token) override;
    QCoro::Task<> connect(QString url, QString token) override;
    QCoro::Task<> disconnect() override;
    QCoro::Task<> dispose() override;
    QCoro::Task<> startAudioPlayback() override;
    QCoro::Task<> setMicrophoneEnabled(bool enabled) override;
    QCoro::Task<> setScreenShareEnabled(bool enabled, std::optional<QString> sourceId) override;
    QCoro::Task<bool> requestScreenShareAdmission() override;
    GazeboAudioRoute audioRoute() const override { return GazeboAudioRoute::automatic; }
    QCoro::Task<> setAudioRoute(GazeboAudioRoute route) override;
    QCoro::Task<GazeboAudioDevices> audioDevices() override;
    QCoro::Task<> setAudioInputDevice(GazeboAudioDevice device) override;
    QCoro::Task<> setAudioOutputDevice(GazeboAudioDevice device) override;
    QCoro::Task<> stopAndUnpublish() override;
};

class UnavailableMediaRoomFactory final : public GazeboMediaRoomFactory {
public:
    std::shared_ptr<GazeboMediaRoom> create() override
    {
        return shareMediaRoom(new UnavailableMediaRoom());
    }
};

} // namespace quillora
