/*
 * Reads the receipt counts of a message and, when present, the list of its recipients. A missing
 * message id or "recipients" object throws, while faults further down are absorbed: a bad count
 * becomes 0 and a bad detail entry is skipped.
 */
#include "features/messages/domain/receipt_summary.h"

#include "core/json/json.h"

namespace quillora {

namespace {

qint64 countIn(const Json &recipients, std::string_view key)
{
    const auto count = lenientInt(recipients, key);
    return count && *count >= 0 ? *count : 0;
}

} // namespace

std::optional<ReceiptDetail> ReceiptDetail::tryFrom(const Json &value)
{
    const auto userId = lenientString(value, "userId");
    if (!userId || userId->isEmpty())
        return std::nullopt;
    return ReceiptDetail{*userId, lenientBool(value, "delivered").value_or(false),
                         lenientBool(value, "read").value_or(false)};
}

ReceiptSummary ReceiptSummary::fromJson(const Json &json)
{
    // The id is required but not stored in the summary, so the caller must keep track of which
    // message it belongs to.
    const auto messageId = lenientString(json, "messageId");
    if (!messageId || messageId->isEmpty())
        throw FormatException("receipt summary without a messageId");
    const Json *recipients = lenientObject(json, "recipients");
    if (!recipients)
        throw FormatException("receipt summary without recipients");

    ReceiptSummary summary;
    summary.eligibleCount = countIn(*recipients, "eligibleCount");
    summary.deliveredCount = countIn(*recipients, "deliveredCount");
    summary.readCount = countIn(*recipients, "readCount");
    // An array sets `details` even when it is empty or all its entries are refused, and
    // isAggregate() is then false. Without an array `details` stays unset.
    if (const Json *details = lenientArray(*recipients, "details")) {
        QList<ReceiptDetail> read;
        for (const Json &item : *details) {
            if (auto detail = item.is_object() ? ReceiptDetail::tryFrom(item) : std::nullopt)
                read.append(std::move(*detail));
        }
        summary.details = std::move(read);
    }
    return summary;
}

} // namespace quillora
