#pragma once
// What the invitation controller reads of the application's one call and asks of it, over the
// call controller: the phase, the running call's gazebo, the selection generation, the
// microphone wish, joining, switching and staging an invitation's ticket.

#include "features/gazebos/screens/gazebo_invitation_call.h"

namespace quillora {

class GazeboCallController;

class CallControllerInvitationCall final : public GazeboInvitationCall {
public:
    explicit CallControllerInvitationCall(GazeboCallController &call) : m_call(call) {}

    GazeboCallPhase phase() const override;
    std::optional<Gazebo> currentGazebo() const override;
    qint64 selectionGeneration() const override;
    bool microphoneWish() const override;
    QCoro::Task<> join(Gazebo gazebo, bool microphoneEnabled) override;
    QCoro::Task<> switchTo(Gazebo gazebo) override;
    void stageInvitationTicket(GazeboInvitationAdmission admission) override;

private:
    GazeboCallController &m_call;
};

} // namespace quillora
