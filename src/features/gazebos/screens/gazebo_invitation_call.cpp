/*
 * Derives from the phase and the current gazebo whether the person is inside a given one; a gazebo
 * merely selected does not count.
 */
#include "features/gazebos/screens/gazebo_invitation_call.h"

namespace quillora {

bool GazeboInvitationCall::isIn(const QString &gazeboId) const
{
    const GazeboCallPhase now = phase();
    if (now != GazeboCallPhase::connected && now != GazeboCallPhase::reconnecting)
        return false;
    const std::optional<Gazebo> current = currentGazebo();
    return current && current->id == gazeboId;
}

} // namespace quillora
