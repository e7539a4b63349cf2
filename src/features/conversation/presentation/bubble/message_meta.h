#pragma once
// The metadata row of a bubble (time, "изменено", the delivery mark or the deleting state), the
// room a text keeps for it on its last line, and the conversation's time label.

#include "core/time/instant.h"
#include "features/conversation/presentation/bubble/text_measurer.h"
#include "features/messages/domain/message_delivery.h"
#include "features/messages/domain/message_receipt.h"

#include <QSizeF>
#include <QString>
#include <QTimeZone>

namespace quillora {

// The local time as "HH:mm" (09:05).
QString formatMessageTime(Instant time, const QTimeZone &zone = QTimeZone::systemTimeZone());

// The delivery mark of an own message: its Lucide glyph, size, colour role and tooltip.
struct DeliveryMark {
    int glyph = 0;
    int size = 13;
    QString colorRole; // "danger", "row" (the row's colour) or "read" (the override, else white)
    QString tooltip;
    bool opensFailureActions = false;
    bool operator==(const DeliveryMark &) const = default;
};
DeliveryMark deliveryMarkOf(MessageDelivery delivery, MessageReceipt receipt);

// The style of the metadata row: 11 px, line height 1.35.
TextStyleSpec metaTextStyle();

struct MetaReserveInputs {
    QString timeText;
    bool edited = false; // editedAt set, not deleted, not a tombstone
    bool isMine = false;
    bool isDeleting = false;
};
// While deleting: "Удаляется…" + 16 by 14.85; else the time, + "изменено" + 4 when edited,
// + 21 for own messages; 21 high for own messages, else 14.85.
QSizeF metaReserve(TextMeasurer &measurer, const MetaReserveInputs &in, double scale = 1);

// A text with the metadata tucked into its last line: the reserved width (plus 8 px) stays on
// the last line when it fits there, else it takes a line of its own under the text; the
// metadata is never drawn over the text.
struct InlineMetaLayout {
    double width = 0;  // the text block's width, the reserve included
    double height = 0; // the text block's height, the metadata's own line included
    double textHeight = 0;
    int lineCount = 0;
    bool metaOnOwnLine = false;
};
InlineMetaLayout inlineMetaLayout(const TextMeasure &text, double reserveWidth, double maxWidth);

} // namespace quillora
