/*
 * Turns a row's state into plain drawing values. bubbleStyleOf reads nothing but its inputs, so
 * equal inputs give equal styles. The frame flags are settled first, because the fill, shadow and
 * clipping further down are chosen from them. Beside it stand the qualified text of the two enums
 * and the test of whether a message can be acted on.
 */
#include "features/conversation/presentation/bubble/message_bubble_style.h"

#include "features/messages/domain/message.h"

#include <algorithm>

namespace quillora {

QString toText(MessageBubbleChrome chrome)
{
    return QStringLiteral("MessageBubbleChrome.") + toName(chrome);
}

QString toText(MessageMetadataPlacement placement)
{
    return QStringLiteral("MessageMetadataPlacement.") + toName(placement);
}

bool isActionableMessage(const Message &message, bool isDeleting)
{
    return message.delivery == MessageDelivery::Stored && !message.deletedAt
        && !message.content.isTombstone() && !isDeleting;
}

BubbleStyle bubbleStyleOf(const BubbleStyleInputs &in)
{
    BubbleStyle s;
    s.unframed = in.chrome == MessageBubbleChrome::bare
        || in.chrome == MessageBubbleChrome::ownedSurface;
    s.maxWidth = 420;
    // Off pointer platforms a 400 px screen gives 328 px, and from about 513 px the 420 cap holds.
    // The caller must set screenWidth there, since its default of 0 would give a width of 0.
    if (!in.pointerPlatform && in.chrome == MessageBubbleChrome::inset)
        s.maxWidth = std::min(0.82 * in.screenWidth, 420.0);
    s.emphasised = in.plated || in.delivery == MessageDelivery::Failed || in.selected
        || in.highlighted;
    s.mediaOnly = in.isMedia && in.placement == MessageMetadataPlacement::overlay && in.headerEmpty;

    switch (in.chrome) {
    case MessageBubbleChrome::inset:
        s.insets = {10, in.repliesToAnother ? 10 : 6, 10, 6};
        break;
    case MessageBubbleChrome::bare:
        s.insets = {6, 6, 6, 6};
        break;
    case MessageBubbleChrome::edgeToEdge:
    case MessageBubbleChrome::ownedSurface:
        s.insets = {};
        break;
    }

    if (s.unframed)
        s.fill = s.emphasised ? BubbleFill::translucent : BubbleFill::none;
    else if (s.mediaOnly)
        s.fill = BubbleFill::none;
    else
        s.fill = in.isMine ? BubbleFill::own : BubbleFill::incoming;

    // The author's bottom corner is always the small one; a run's joined top corner too.
    s.corners.topLeft = !in.isMine && in.joinsPrevious ? 4 : 16;
    s.corners.topRight = in.isMine && in.joinsPrevious ? 4 : 16;
    // An incoming bubble that joins the previous one has 4 at both left corners and 16 at both
    // right ones; an own bubble mirrors this.
    s.corners.bottomLeft = in.isMine ? 16 : 4;
    s.corners.bottomRight = in.isMine ? 4 : 16;

    // Failure outranks selection, and selection outranks the highlight. The shadow below looks at
    // the highlight alone, so a failed, highlighted row has the danger border with the accent
    // shadow.
    if (in.delivery == MessageDelivery::Failed) {
        s.border = BubbleBorder::danger;
        s.borderWidth = 1;
    } else if (in.selected) {
        s.border = BubbleBorder::selected;
        s.borderWidth = 2;
    } else if (in.highlighted) {
        s.border = BubbleBorder::accent;
        s.borderWidth = 2;
    }

    if (in.highlighted)
        s.shadow = BubbleShadow::accentTint;
    else if (s.unframed || in.isMine)
        s.shadow = BubbleShadow::none;
    else
        s.shadow = BubbleShadow::incoming;

    s.clips = !s.unframed;
    s.bottomSpacing = in.joinsNext ? 2 : 8;
    return s;
}

} // namespace quillora
