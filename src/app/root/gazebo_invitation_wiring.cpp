// The root's side of gazebo invitations: the controller made on first use over the gazebos
// client, the session's token and the call, and the call as the controller sees it.

#include "app/root/gazebo_invitation_wiring.h"

#include "app/root/quillora_app.h"
#include "app/root/root_services.h"

namespace quillora {

GazeboCallPhase CallControllerInvitationCall::phase() const { return m_call.phase(); }

std::optional<Gazebo> CallControllerInvitationCall::currentGazebo() const
{
    return m_call.currentGazebo();
}

qint64 CallControllerInvitationCall::selectionGeneration() const
{
    return m_call.selectionGeneration();
}

bool CallControllerInvitationCall::microphoneWish() const
{
    return m_call.microphonePreferenceEnabled();
}

QCoro::Task<> CallControllerInvitationCall::join(Gazebo gazebo, bool microphoneEnabled)
{
    return m_call.join(std::move(gazebo), microphoneEnabled);
}

QCoro::Task<> CallControllerInvitationCall::switchTo(Gazebo gazebo)
{
    return m_call.switchTo(std::move(gazebo));
}

void CallControllerInvitationCall::stageInvitationTicket(GazeboInvitationAdmission admission)
{
    m_call.stageInvitationTicket(std::move(admission));
}

GazeboInvitationCall &QuilloraApp::invitationCall()
{
    Services &s = *m_services;
    if (!s.invitationCall)
        s.invitationCall = std::make_unique<CallControllerInvitationCall>(call());
    return *s.invitationCall;
}

GazeboInvitationController &QuilloraApp::invitations() { return m_services->invitations.get(); }

void QuilloraApp::clearInvitations()
{
    m_services->invitations.ifCreated(
        [](GazeboInvitationController &invitations) { invitations.clear(); });
}

} // namespace quillora
