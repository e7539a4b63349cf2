#pragma once
// Everything one bubble draws, decided in C++ from its message and row: the content
// presentation (through the registry), the surface style, the header (sender label,
// forwarded label, reply quote), the metadata row and its reserve, the reactions row, the
// thread chip and what a screen reader announces. QML reads the result as one map per row.

#include "core/time/instant.h"
#include "features/gazebos/presentation/gazebo_invitation_card_state.h"
#include "features/messages/domain/message_receipt.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimeZone>
#include <QVariantMap>

#include <functional>
#include <optional>
#include <vector>

namespace quillora {

struct Message;
class MessageContentRendererRegistry;
class TextMeasurer;

struct MessageBubbleInputs {
    const Message &message;
    bool isMine = false;
    bool joinsPrevious = false;
    bool joinsNext = false;
    bool selected = false;
    bool highlighted = false;
    bool isDeleting = false;
    bool canReact = false;
    bool showsReceipts = false;
    QString senderLabel;
    QString authorName;
    MessageReceipt receipt = MessageReceipt::None;
    QStringList reactionChoices;
    const QSet<QString> *expanded = nullptr; // unfolded long texts
    double windowWidth = 1280;
    double textScale = 1;
    Instant now;
    QTimeZone zone = QTimeZone::systemTimeZone();
    std::optional<QString> selfId;
    // An album row's items, oldest first (empty for a single message), and which of them take
    // a reaction.
    std::vector<Message> album;
    std::function<bool(const Message &)> canReactTo;
    // An invitation card's progress (the controller's and the call's); none: no controller.
    std::function<GazeboInvitationCardInputs(GazeboInvitationCardInputs)> invitationProgress;
    // Initials of a replier's face in the thread chip (empty when unknown).
    std::function<QString(const QString &userId)> initialsOf;
};

QVariantMap presentMessageBubble(const MessageBubbleInputs &in, TextMeasurer &measurer);

} // namespace quillora
