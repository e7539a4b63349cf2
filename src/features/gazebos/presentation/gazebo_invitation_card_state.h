#pragma once
// What the invitation card in a chat shows, decided from the invitation message, the message's
// sender as the server attributes it, the signed-in person, and what the invitation controller
// and the call report. The bubble's renderer fills it; GazeboInvitationCard.qml draws it.
//
// Who sent the invitation is never taken from the payload: a person who can post this content
// type could otherwise write another person's name into it. The payload's inviter name is used
// only when the timeline knows no name for the sender.

#include "core/time/instant.h"
#include "features/gazebos/domain/gazebo_invitation_message.h"
#include "features/gazebos/presentation/gazebo_presentation_strings.h"

#include <QMetaType>
#include <QObject>
#include <QString>

#include <optional>

namespace quillora {

struct GazeboInvitationCardInputs {
    GazeboInvitationMessage invitation;
    Instant now;
    QString senderId;                   // the message's sender, as the server attributes it
    std::optional<QString> senderName;  // that sender's name as the timeline knows it
    std::optional<QString> ownUserId;   // the signed-in person
    // The invitation controller: absent, or what it reports for this invitation.
    bool controllerPresent = false;
    bool busy = false;                  // an accept of this invitation runs
    bool acceptedHere = false;          // accepted in this session
    std::optional<QString> error;       // the error text it recorded, unworded
    // The call is connected or reconnecting in the invited gazebo.
    bool inThisCall = false;
};

struct GazeboInvitationCardState {
    Q_GADGET
    Q_PROPERTY(QString gazeboTitle MEMBER gazeboTitle CONSTANT)
    Q_PROPERTY(QString inviterName MEMBER inviterName CONSTANT)
    Q_PROPERTY(bool sentByMe MEMBER sentByMe CONSTANT)
    Q_PROPERTY(QString statusLine MEMBER statusLine CONSTANT)
    Q_PROPERTY(bool isError MEMBER isError CONSTANT)
    Q_PROPERTY(bool showAction MEMBER showAction CONSTANT)
    Q_PROPERTY(bool busy MEMBER busy CONSTANT)
    Q_PROPERTY(bool actionEnabled MEMBER actionEnabled CONSTANT)
    Q_PROPERTY(QString actionLabel MEMBER actionLabel CONSTANT)
    Q_PROPERTY(QString busyLabel MEMBER busyLabel CONSTANT)
    Q_PROPERTY(QString cardKey MEMBER cardKey CONSTANT)
    Q_PROPERTY(QString actionKey MEMBER actionKey CONSTANT)
public:
    QString gazeboTitle;
    QString inviterName;
    bool sentByMe = false;
    std::optional<QString> statusText; // the state's line, before the error and the default
    std::optional<QString> errorText;  // the recorded error, worded for the card
    QString statusLine;                // what the card shows under the title
    bool isError = false;              // the line is the error (drawn in the error colour)
    bool showAction = false;
    bool busy = false;
    bool actionEnabled = false;        // an action is given (a controller) and no accept runs
    QString actionLabel;
    QString busyLabel;
    QString cardKey;                   // "gazebo-invitation-" + id
    QString actionKey;                 // "gazebo-invitation-accept-" + id

    bool operator==(const GazeboInvitationCardState &) const = default;
};

GazeboInvitationCardState gazeboInvitationCardState(
    const GazeboInvitationCardInputs &inputs,
    const GazeboPresentationStrings &strings = GazeboPresentationStrings::forLocale());

} // namespace quillora

Q_DECLARE_METATYPE(quillora::GazeboInvitationCardState)
