/*
 * Reads pins and pages of pins from JSON, and gives pins an order and a printable form. A page
 * skips entries that lack an id, but an exception from one entry is not caught here and ends the
 * reading of the whole page.
 */
#include "features/messages/domain/pinned_message.h"

#include "core/json/json.h"
#include "core/time/instant.h"

namespace quillora {

std::optional<PinnedMessage> PinnedMessage::tryFrom(const Json &value)
{
    const auto messageId = lenientString(value, "messageId");
    const auto chatId = lenientString(value, "chatId");
    if (!messageId || messageId->isEmpty() || !chatId || chatId->isEmpty())
        return std::nullopt;
    // The time is checked but not kept in the result; a missing one passes.
    if (const auto pinnedAt = lenientString(value, "pinnedAt"); pinnedAt && !parseIso8601(*pinnedAt))
        throw FormatException("pinned message with an unreadable pinnedAt");
    // These reads serve only as type checks, so their results are discarded.
    if (const Json *pinnedBy = lenientObject(value, "pinnedBy")) {
        (void)optionalString(*pinnedBy, "userId");
        (void)optionalString(*pinnedBy, "displayName");
    }
    (void)optionalString(value, "contentType");
    const auto preview = optionalString(value, "preview");
    // The chat id is required above yet not stored. A missing sequence becomes 0, which sorts
    // before positive ones.
    return PinnedMessage{*messageId, lenientInt(value, "sequence").value_or(0),
                         preview.value_or(QString())};
}

int PinnedMessage::compare(const PinnedMessage &a, const PinnedMessage &b)
{
    // Compared rather than subtracted, as the difference of two 64-bit numbers may not fit the int
    // result.
    if (a.sequence != b.sequence)
        return a.sequence < b.sequence ? -1 : 1;
    return a.messageId.compare(b.messageId, Qt::CaseSensitive);
}

QString PinnedMessage::toString() const
{
    return QStringLiteral("PinnedMessage(%1, seq %2)").arg(messageId, QString::number(sequence));
}

PinnedMessagePage PinnedMessagePage::fromJson(const Json &json)
{
    PinnedMessagePage page;
    if (const Json *items = lenientArray(json, "items")) {
        for (const Json &item : *items) {
            if (auto pin = PinnedMessage::tryFrom(item))
                page.pins.append(std::move(*pin));
        }
    }
    page.nextCursor = optionalString(json, "nextCursor");
    return page;
}

} // namespace quillora
