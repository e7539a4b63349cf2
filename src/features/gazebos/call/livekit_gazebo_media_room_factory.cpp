/*
 * Hands out a new media room on each call, as a shared pointer to the interface, built on the
 * client and clock the factory only refers to.
 */
#include "features/gazebos/call/livekit_gazebo_media_room_factory.h"

#include "features/gazebos/call/livekit_gazebo_media_room.h"

namespace quillora {

LiveKitGazeboMediaRoomFactory::LiveKitGazeboMediaRoomFactory(MediaClient &client, Clock &clock)
    : m_client(client), m_clock(clock)
{
}

std::shared_ptr<GazeboMediaRoom> LiveKitGazeboMediaRoomFactory::create()
{
    return shareMediaRoom<GazeboMediaRoom>(new LiveKitGazeboMediaRoom(m_client, m_clock));
}

} // namespace quillora
