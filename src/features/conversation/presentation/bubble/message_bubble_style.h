#pragma once
// How a message bubble frames its body: the chrome and the place of the metadata a content
// renderer asks for, and the surface the bubble draws from them and the row's state (fill,
// corners of a run, border, shadow, inner spacing, spacing below). QML only lays these out.

#include "core/util/enum_names.h"
#include "features/messages/domain/message_delivery.h"

#include <QString>

namespace quillora {

struct Message;

enum class MessageBubbleChrome {
    inset,
    edgeToEdge,
    bare,
    ownedSurface,
};
QUILLORA_ENUM_NAMES(MessageBubbleChrome,
                    {MessageBubbleChrome::inset, "inset"},
                    {MessageBubbleChrome::edgeToEdge, "edgeToEdge"},
                    {MessageBubbleChrome::bare, "bare"},
                    {MessageBubbleChrome::ownedSurface, "ownedSurface"});

enum class MessageMetadataPlacement {
    embedded,
    overlay,
    belowCaption,
    trailingRow,
};
QUILLORA_ENUM_NAMES(MessageMetadataPlacement,
                    {MessageMetadataPlacement::embedded, "embedded"},
                    {MessageMetadataPlacement::overlay, "overlay"},
                    {MessageMetadataPlacement::belowCaption, "belowCaption"},
                    {MessageMetadataPlacement::trailingRow, "trailingRow"});

// "MessageBubbleChrome.inset", "MessageMetadataPlacement.overlay".
QString toText(MessageBubbleChrome chrome);
QString toText(MessageMetadataPlacement placement);

// Stored, not deleted, not a tombstone and not being deleted: only such a message offers
// reply, forward, delete, edit, receipts, reactions, pin and select.
bool isActionableMessage(const Message &message, bool isDeleting);

// The palette role a surface is filled or bordered with; QML maps each to the theme's colour.
enum class BubbleFill {
    none,
    translucent, // the translucent surface colour of an emphasised bare body
    own,         // bubbleOutgoing
    incoming,    // bubbleIncoming
};
QUILLORA_ENUM_NAMES(BubbleFill,
                    {BubbleFill::none, "none"},
                    {BubbleFill::translucent, "translucent"},
                    {BubbleFill::own, "own"},
                    {BubbleFill::incoming, "incoming"});

enum class BubbleBorder {
    none,
    danger,   // 1 px, a failed send
    selected, // 2 px white
    accent,   // 2 px, highlighted after a jump
};
QUILLORA_ENUM_NAMES(BubbleBorder,
                    {BubbleBorder::none, "none"},
                    {BubbleBorder::danger, "danger"},
                    {BubbleBorder::selected, "selected"},
                    {BubbleBorder::accent, "accent"});

enum class BubbleShadow {
    none,
    accentTint, // highlighted: one shadow in the accent tint, blur 12
    incoming,   // the theme's incoming-bubble shadows
};
QUILLORA_ENUM_NAMES(BubbleShadow,
                    {BubbleShadow::none, "none"},
                    {BubbleShadow::accentTint, "accentTint"},
                    {BubbleShadow::incoming, "incoming"});

struct BubbleInsets {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    bool operator==(const BubbleInsets &) const = default;
};

struct BubbleCorners {
    int topLeft = 16;
    int topRight = 16;
    int bottomRight = 16;
    int bottomLeft = 16;
    bool operator==(const BubbleCorners &) const = default;
};

struct BubbleStyleInputs {
    MessageBubbleChrome chrome = MessageBubbleChrome::inset;
    MessageMetadataPlacement placement = MessageMetadataPlacement::embedded;
    bool isMedia = false;
    bool isMine = false;
    bool joinsPrevious = false;
    bool joinsNext = false;
    bool repliesToAnother = false;
    bool headerEmpty = true; // no sender label, forwarded label or reply quote
    MessageDelivery delivery = MessageDelivery::Stored;
    bool selected = false;
    bool highlighted = false;
    bool plated = false;       // the lifted copy of the touch menu
    bool pointerPlatform = true;
    double screenWidth = 0;    // read off pointer platforms only
};

struct BubbleStyle {
    bool unframed = false;
    bool emphasised = false;
    bool mediaOnly = false;
    double maxWidth = 420;
    BubbleInsets insets;
    BubbleFill fill = BubbleFill::none;
    BubbleCorners corners;
    BubbleBorder border = BubbleBorder::none;
    int borderWidth = 0;
    BubbleShadow shadow = BubbleShadow::none;
    bool clips = true;
    int bottomSpacing = 8;
};

BubbleStyle bubbleStyleOf(const BubbleStyleInputs &in);

} // namespace quillora
