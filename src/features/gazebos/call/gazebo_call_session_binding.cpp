/*
 * Turns the store's forced-exit signal into a spawned leave on the call controller, for as long as
 * the subscription lasts.
 */
#include "features/gazebos/call/gazebo_call_session_binding.h"

#include "core/async/spawn.h"
#include "features/gazebos/call/gazebo_call_controller.h"
#include "features/gazebos/data/gazebo_store.h"

namespace quillora {

// `call` is the connection's context object, so Qt also drops the connection when the controller
// is destroyed.
GazeboCallSessionBinding::GazeboCallSessionBinding(GazeboStore &store, GazeboCallController &call)
{
    // The exit's own reason is not consulted: a lost gazebo always ends as revoked access.
    m_subscription = QObject::connect(&store, &GazeboStore::forcedExit, &call,
                                      [&call](const GazeboForcedExit &exit) {
                                          spawn(call.forceLeaveForGazebo(
                                                    exit.gazeboId,
                                                    GazeboLeaveReason::accessRevoked),
                                                "leave a gazebo the person lost");
                                      });
}

GazeboCallSessionBinding::~GazeboCallSessionBinding()
{
    dispose();
}

void GazeboCallSessionBinding::dispose()
{
    // Disconnecting twice is harmless, so an explicit dispose may precede the destructor.
    QObject::disconnect(m_subscription);
}

} // namespace quillora
