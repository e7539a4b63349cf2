#pragma once
// What the uploads service answers to a create call: a grant to PUT the bytes to storage, or
// the attachment that already exists under the client-chosen identifier.

#include "core/json/json.h"
#include "core/time/instant.h"
#include "features/attachments/domain/attachment.h"

#include <QList>
#include <QString>

#include <utility>
#include <variant>

namespace quillora {

struct UploadGrant {
    QString id;        // the attachment identifier the server reserved
    QString uploadUrl; // presigned: its query is a credential, never logged or shown
    QList<std::pair<QString, QString>> headers; // what storage requires on the PUT, in order
    Instant expiresAt; // the epoch when the server gave none or an unreadable one

    // FormatException "upload grant without an id" / "upload grant without an upload URL".
    // Header keys and values that are not text are taken in their text form.
    static UploadGrant fromJson(const Json &json);

    bool operator==(const UploadGrant &) const = default;
};

// The bytes still have to be sent.
struct UploadGrantIssued {
    UploadGrant upload;
    bool operator==(const UploadGrantIssued &) const = default;
};

// An attachment with the given identifier already exists; nothing is to be sent.
struct UploadLifecycleRecovered {
    Attachment attachment;
    bool operator==(const UploadLifecycleRecovered &) const = default;
};

using UploadCreateResult = std::variant<UploadGrantIssued, UploadLifecycleRecovered>;

} // namespace quillora
