/*
 * Turns the facts known about one invitation into the finished values its card draws, keeping
 * nothing between calls. Identity is settled first, then whether the invitation is still live,
 * then the texts. An error and a status text are worked out separately and merged into one line
 * near the end. The action's label and enabled flag read those earlier results, so the order of
 * the steps matters.
 */
#include "features/gazebos/presentation/gazebo_invitation_card_state.h"

#include "core/util/trim_unicode.h"

namespace quillora {

namespace {

QString shownInviterName(const GazeboInvitationCardInputs &inputs)
{
    // A name made only of white space trims to empty and counts as no name, so the payload's name
    // is tried next.
    const QString sender = inputs.senderName ? trimUnicode(*inputs.senderName) : QString();
    if (!sender.isEmpty())
        return sender;
    const QString fromPayload = trimUnicode(inputs.invitation.inviterDisplayName);
    if (!fromPayload.isEmpty())
        return fromPayload;
    // Neither the timeline nor the payload names anybody: the nameless participant's word.
    return QStringLiteral("Участник");
}

} // namespace

GazeboInvitationCardState gazeboInvitationCardState(const GazeboInvitationCardInputs &inputs,
                                                    const GazeboPresentationStrings &strings)
{
    const GazeboInvitationMessage &invitation = inputs.invitation;
    GazeboInvitationCardState card;
    card.gazeboTitle = invitation.gazeboTitle;
    card.inviterName = shownInviterName(inputs);
    // An empty sender id never counts as one's own, even if the signed-in id were empty too.
    card.sentByMe = inputs.ownUserId && !inputs.senderId.isEmpty()
                    && inputs.senderId == *inputs.ownUserId;

    const GazeboInvitationState state = invitation.state;
    // Acceptance does not stop the clock: an accepted invitation also ends, and one that expires
    // exactly at now is already over.
    const bool live = (state == GazeboInvitationState::active
                       || state == GazeboInvitationState::accepted)
                      && invitation.expiresAt > inputs.now;
    const bool accepted = inputs.controllerPresent && inputs.acceptedHere;
    card.busy = inputs.controllerPresent && inputs.busy;
    if (inputs.controllerPresent && inputs.error)
        card.errorText = strings.invitationError(inputs.error);

    // The order is the precedence: a person in the call reads "joined" even after the invitation
    // was revoked or ran out.
    if (inputs.inThisCall)
        card.statusText = strings.invitationJoined();
    else if (state == GazeboInvitationState::revoked)
        card.statusText = strings.invitationRevoked();
    else if (!live)
        card.statusText = strings.invitationExpired();
    else if (accepted || state == GazeboInvitationState::accepted)
        card.statusText = strings.invitationAccepted();

    // Being in the call keeps the way back to it visible after expiry.
    card.showAction = !card.sentByMe && (inputs.inThisCall || live);
    if (inputs.inThisCall)
        card.actionLabel = strings.invitationReturnToCall();
    else if (card.errorText)
        card.actionLabel = strings.invitationRetry();
    else
        card.actionLabel = strings.invitationJoin();
    card.busyLabel = strings.invitationBusy();
    // Without a controller the action may still be shown, but it stays disabled.
    card.actionEnabled = inputs.controllerPresent && !card.busy;

    card.isError = card.errorText.has_value();
    if (card.errorText)
        card.statusLine = *card.errorText;
    else if (card.statusText)
        card.statusLine = *card.statusText;
    else if (card.sentByMe)
        card.statusLine = QStringLiteral("Вы отправили приглашение");
    else
        card.statusLine = card.inviterName + QStringLiteral(" приглашает вас присоединиться");

    card.cardKey = QStringLiteral("gazebo-invitation-") + invitation.invitationId;
    card.actionKey = QStringLiteral("gazebo-invitation-accept-") + invitation.invitationId;
    return card;
}

} // namespace quillora

#include "moc_gazebo_invitation_card_state.cpp"
