#pragma once
// What the accept button of an invitation card does: brings the running call to the front when
// the person is already in the invited gazebo; asks before leaving a call to another gazebo;
// gives up when the call changed while the question was open; otherwise accepts through the
// invitation controller and says how it went ("Вы вошли в беседку", or the error with
// "Повторить", which runs the flow again).
//
// The conversation's renderer makes one per card (or shares one) and calls `run` from the
// card's button.

#include "features/gazebos/domain/gazebo_invitation_message.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>

#include <functional>

namespace quillora {

class GazeboInvitationCall;
class GazeboInvitationController;
class Overlays;

class GazeboInvitationAcceptFlow : public QObject {
    Q_OBJECT
public:
    // `reveal` shows the running call (revealExistingGazeboCall).
    GazeboInvitationAcceptFlow(GazeboInvitationController &controller,
                               GazeboInvitationCall &call, Overlays &overlays,
                               std::function<void()> reveal, QObject *parent = nullptr);

    QCoro::Task<> run(GazeboInvitationMessage invitation);

private:
    void offerRetry(const QString &text, const GazeboInvitationMessage &invitation);

    QPointer<GazeboInvitationController> m_controller;
    GazeboInvitationCall &m_call;
    Overlays &m_overlays;
    std::function<void()> m_reveal;
};

} // namespace quillora
