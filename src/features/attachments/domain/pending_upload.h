#pragma once
// One file in a chat's upload tray, on its way to becoming an attachment.

#include "features/attachments/domain/attachment.h"
#include "features/attachments/domain/attachment_enums.h"
#include "features/attachments/domain/picked_file.h"

#include <QString>

#include <optional>

namespace quillora {

struct PendingUpload {
    QString clientId;                   // random version-4 UUID, unique in its tray
    std::optional<QString> operationId; // the durable outbox operation, once queued
    PickedFile file;
    UploadPhase phase = UploadPhase::preparing;
    qint64 sentBytes = 0;               // direct uploads only
    std::optional<Attachment> attachment;
    std::optional<QString> error;       // the Russian reason of a failure
    bool isRetryable = false;

    struct Changes {
        std::optional<UploadPhase> phase;
        std::optional<qint64> sentBytes;
        std::optional<Attachment> attachment;
        std::optional<QString> error;
        std::optional<bool> isRetryable;
    };
    // A copy with the given values. The error is replaced too when not given: every change
    // but a failure clears it. `clientId`, `operationId` and `file` never change.
    PendingUpload copyWith(const Changes &changes) const;

    // Ready, with an attachment that is stored and scanned.
    bool isSendable() const;

    // What a message carries: the attachment when there is one; else, once queued, a
    // provisional one under the client id with its future download path; else none.
    std::optional<Attachment> messageAttachment() const;

    // What a pending message shows at once: `messageAttachment`, or a provisional one without
    // a download path.
    Attachment optimisticAttachment() const;

    bool operator==(const PendingUpload &) const = default;
};

} // namespace quillora
