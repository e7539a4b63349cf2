#pragma once
// Makes one LiveKitGazeboMediaRoom per connection attempt over the application's media client.

#include "features/gazebos/call/gazebo_media_room.h"

namespace quillora {

class Clock;
class MediaClient;

class LiveKitGazeboMediaRoomFactory final : public GazeboMediaRoomFactory {
public:
    // The client and the clock must outlive the factory and every room it made.
    LiveKitGazeboMediaRoomFactory(MediaClient &client, Clock &clock);
    std::shared_ptr<GazeboMediaRoom> create() override;

private:
    MediaClient &m_client;
    Clock &m_clock;
};

} // namespace quillora
