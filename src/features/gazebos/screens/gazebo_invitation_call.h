#pragma once
// What the invitation controller and the accept flow read of the application's one call and ask
// of it: the phase, the gazebo of the running call, the selection generation (raised by every
// select, switch, clearing of the selection and leave), the microphone wish, joining, switching
// and staging an invitation's ticket. The root's is over the call controller; tests script
// their own.

#include "features/gazebos/call/gazebo_call_phase.h"
#include "features/gazebos/call/gazebo_invitation_admission.h"
#include "features/gazebos/domain/gazebo.h"

#include <QCoroTask>

#include <optional>

namespace quillora {

class GazeboInvitationCall {
public:
    virtual ~GazeboInvitationCall() = default;

    virtual GazeboCallPhase phase() const = 0;
    virtual std::optional<Gazebo> currentGazebo() const = 0;
    virtual qint64 selectionGeneration() const = 0;
    virtual bool microphoneWish() const = 0;
    virtual QCoro::Task<> join(Gazebo gazebo, bool microphoneEnabled) = 0;
    // Leaves the running call and joins the gazebo.
    virtual QCoro::Task<> switchTo(Gazebo gazebo) = 0;
    virtual void stageInvitationTicket(GazeboInvitationAdmission admission) = 0;

    // The person is in the gazebo: the running call's gazebo has its id and the call is
    // connected or reconnecting.
    bool isIn(const QString &gazeboId) const;
};

} // namespace quillora
