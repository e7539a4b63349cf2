/*
 * Takes one press of the accept button through to its toast. `run` looks at the call first, asks
 * the person if another gazebo would be left, hands over to the controller and then checks the
 * call once more before it reports success. Retry buttons start `run` again with the same
 * invitation. Either wait can outlast this object, so a guarded pointer is tested before members
 * are used again.
 */
#include "features/gazebos/screens/gazebo_invitation_accept_flow.h"

#include "core/async/spawn.h"
#include "features/gazebos/presentation/gazebo_call_switch_confirmation.h"
#include "features/gazebos/presentation/gazebo_presentation_strings.h"
#include "features/gazebos/screens/gazebo_invitation_call.h"
#include "features/gazebos/screens/gazebo_invitation_controller.h"
#include "ui/kit/overlays.h"

namespace quillora {

namespace {

// In other phases no question is asked; if `isRunning` still counts such a phase, the controller
// refuses the unconfirmed accept and names the call to finish.
bool connectedOrReconnecting(GazeboCallPhase phase)
{
    return phase == GazeboCallPhase::connected || phase == GazeboCallPhase::reconnecting;
}

} // namespace

GazeboInvitationAcceptFlow::GazeboInvitationAcceptFlow(GazeboInvitationController &controller,
                                                       GazeboInvitationCall &call,
                                                       Overlays &overlays,
                                                       std::function<void()> reveal,
                                                       QObject *parent)
    : QObject(parent), m_controller(&controller), m_call(call), m_overlays(overlays),
      m_reveal(std::move(reveal))
{
}

// The toast can outlast this object, so its button holds a guarded pointer and a copy of the
// invitation. A retry goes through `run` from the start, so an earlier yes does not carry over to
// it.
void GazeboInvitationAcceptFlow::offerRetry(const QString &text,
                                            const GazeboInvitationMessage &invitation)
{
    QPointer self(this);
    const GazeboPresentationStrings strings = GazeboPresentationStrings::forLocale();
    m_overlays.showToast(text, AppToastTone::Failure,
                         ToastAction{strings.invitationRetry(), [self, invitation] {
                                         if (self)
                                             spawn(self->run(invitation), "accept an invitation");
                                     }});
}

QCoro::Task<> GazeboInvitationAcceptFlow::run(GazeboInvitationMessage invitation)
{
    if (!m_controller)
        co_return;
    const GazeboPresentationStrings strings = GazeboPresentationStrings::forLocale();
    if (m_call.isIn(invitation.gazeboId)) {
        // `reveal` may be empty; the press then ends here without effect.
        if (m_reveal)
            m_reveal();
        co_return;
    }
    bool switchConfirmed = false;
    const std::optional<Gazebo> current = m_call.currentGazebo();
    if (current && connectedOrReconnecting(m_call.phase())) {
        // The answer holds only for the call named in the question: if the generation was 4 when
        // it opened and is 5 afterwards, the yes no longer counts.
        const qint64 selection = m_call.selectionGeneration();
        QPointer self(this);
        const bool confirmed = co_await showGazeboCallSwitchConfirmation(
            m_overlays, current->title, invitation.gazeboTitle);
        // Saying no ends the flow without a toast.
        if (!self || !m_controller || !confirmed)
            co_return;
        if (m_call.selectionGeneration() != selection) {
            // The change may have led into the invited gazebo itself, which is what the press
            // wanted, so it is no failure.
            if (m_call.isIn(invitation.gazeboId)) {
                if (m_reveal)
                    m_reveal();
                co_return;
            }
            const QString changed =
                strings.invitationCurrentCallChanged(invitation.gazeboTitle);
            // Read again, as `current` describes the call from before the question. The toast gets
            // a retry button only while a call is running.
            const std::optional<Gazebo> now = m_call.currentGazebo();
            if (now && isRunning(m_call.phase()))
                offerRetry(changed, invitation);
            else
                m_overlays.showToast(changed, AppToastTone::Failure);
            co_return;
        }
        switchConfirmed = true;
    }

    QPointer self(this);
    // The controller can go during the accept while this object stays, so it is tested on its own
    // afterwards.
    QPointer<GazeboInvitationController> controller = m_controller;
    const bool inside = co_await controller->accept(invitation, switchConfirmed);
    if (!self)
        co_return;
    // Success needs both the controller's yes and a call that is still in the gazebo.
    if (inside && m_call.isIn(invitation.gazeboId)) {
        m_overlays.showToast(strings.invitationJoined(), AppToastTone::Success);
        co_return;
    }
    // The general text serves when no error was recorded, as when the controller was cleared
    // during the accept or is gone.
    const std::optional<QString> error =
        controller ? controller->error(invitation.invitationId) : std::nullopt;
    offerRetry(error.value_or(strings.invitationFailed()), invitation);
}

} // namespace quillora

#include "moc_gazebo_invitation_accept_flow.cpp"
