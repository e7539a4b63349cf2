#pragma once
// Who received and read one own message, as the receipts endpoint reports it.

#include "core/json/json_fwd.h"

#include <QList>
#include <QString>

#include <optional>

namespace quillora {

struct ReceiptDetail {
    QString userId; // non-empty
    bool delivered = false;
    bool read = false;

    // Needs a non-empty string "userId"; the flags are true only for the JSON value true.
    static std::optional<ReceiptDetail> tryFrom(const Json &value);

    bool operator==(const ReceiptDetail &) const = default;
};

struct ReceiptSummary {
    qint64 eligibleCount = 0;
    qint64 deliveredCount = 0;
    qint64 readCount = 0;
    std::optional<QList<ReceiptDetail>> details; // none when the server sent counts only

    // Format errors: "receipt summary without a messageId", "receipt summary without
    // recipients". Counts that are not integers of at least 0 read as 0.
    static ReceiptSummary fromJson(const Json &json);

    bool isAggregate() const { return !details.has_value(); }

    bool operator==(const ReceiptSummary &) const = default;
};

} // namespace quillora
