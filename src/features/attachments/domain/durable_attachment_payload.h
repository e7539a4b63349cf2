#pragma once
// The payload of every outbox operation of kind attachment: what the upload needs to run after
// a restart (the file's name, type, size and local path, its picture size, the uploads-service
// purpose and the chat it is meant for), and its fingerprint.

#include "features/attachments/domain/picked_file.h"

#include <QString>

#include <optional>

namespace quillora {

struct DurableAttachmentPayload {
    QString fileName;
    QString contentType;
    qint64 size = 0;          // > 0; also the Content-Length of the PUT
    QString locator;          // absolute local path of the bytes
    std::optional<qint64> width;  // >= 1 when present
    std::optional<qint64> height; // >= 1 when present
    QString purpose;
    std::optional<QString> chatId;

    static DurableAttachmentPayload fromFile(const PickedFile &file, const QString &purpose,
                                             const std::optional<QString> &chatId);

    // Compact JSON with all eight keys in order, absent values as null.
    QString encode() const;
    // FormatException "attachment outbox payload is not an object" for text that is not a JSON
    // object, "invalid attachment outbox payload" for an object that breaks a rule.
    static DurableAttachmentPayload decode(const QString &text);

    // SHA-256 (64 lower-case hex digits) of the compact {"fileName","contentType","size",
    // "purpose"}: the same file name, type and size for the same purpose give the same one.
    QString fingerprint() const;

    PickedFile file() const;

    bool operator==(const DurableAttachmentPayload &) const = default;
};

} // namespace quillora
