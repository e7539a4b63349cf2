#pragma once
// What an invitation card's rule takes from the invitation controller and the call for its
// invitation: whether a controller is there, whether an accept of it runs, whether an accept
// brought the person in during this session, the error the last accept recorded, and whether
// the call is now in the invited gazebo. The bubble's renderer fills the rest (the message, its
// sender, the signed-in person, the time) and hands the accept button to the accept flow.

#include "features/gazebos/presentation/gazebo_invitation_card_state.h"

namespace quillora {

class GazeboInvitationCall;
class GazeboInvitationController;

// `controller` and `call` may be null (none made yet): the card then offers no action.
GazeboInvitationCardInputs withInvitationProgress(GazeboInvitationCardInputs inputs,
                                                  const GazeboInvitationController *controller,
                                                  const GazeboInvitationCall *call);

} // namespace quillora
