/*
 * Completes a card's inputs with what the controller and the call know of its invitation, treating
 * a disposed controller like a missing one.
 */
#include "features/gazebos/screens/gazebo_invitation_card_inputs.h"

#include "features/gazebos/screens/gazebo_invitation_call.h"
#include "features/gazebos/screens/gazebo_invitation_controller.h"

namespace quillora {

GazeboInvitationCardInputs withInvitationProgress(GazeboInvitationCardInputs inputs,
                                                  const GazeboInvitationController *controller,
                                                  const GazeboInvitationCall *call)
{
    const QString &id = inputs.invitation.invitationId;
    // Set first, because the next three lines rely on it to keep a null controller from being
    // dereferenced; without a controller they give false, false and no error.
    inputs.controllerPresent = controller != nullptr && !controller->isDisposed();
    inputs.busy = inputs.controllerPresent && controller->isBusy(id);
    inputs.acceptedHere = inputs.controllerPresent && controller->isAccepted(id);
    inputs.error = inputs.controllerPresent ? controller->error(id) : std::nullopt;
    inputs.inThisCall = call != nullptr && call->isIn(inputs.invitation.gazeboId);
    return inputs;
}

} // namespace quillora
