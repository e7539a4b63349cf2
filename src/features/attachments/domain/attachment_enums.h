#pragma once
// The states of an attachment on the server, and the client-side enumerations of the upload
// pipeline. The names are the wire texts.

#include "core/util/enum_names.h"

namespace quillora {

// Whether the bytes are stored.
enum class UploadStatus {
    pending,
    ready,
    failed,
};
QUILLORA_ENUM_NAMES(UploadStatus,
                    {UploadStatus::pending, "pending"},
                    {UploadStatus::ready, "ready"},
                    {UploadStatus::failed, "failed"});

// Result of the server's security scan.
enum class ScanStatus {
    pending,
    ready,
    failed,
};
QUILLORA_ENUM_NAMES(ScanStatus,
                    {ScanStatus::pending, "pending"},
                    {ScanStatus::ready, "ready"},
                    {ScanStatus::failed, "failed"});

// State of a preview picture or of the playable rendition of a video.
enum class PreviewStatus {
    pending,
    ready,
    failed,
    unsupported,
};
QUILLORA_ENUM_NAMES(PreviewStatus,
                    {PreviewStatus::pending, "pending"},
                    {PreviewStatus::ready, "ready"},
                    {PreviewStatus::failed, "failed"},
                    {PreviewStatus::unsupported, "unsupported"});

// What the file picker offers: pictures and videos, or any file.
enum class AttachmentKind {
    media,
    document,
};
QUILLORA_ENUM_NAMES(AttachmentKind,
                    {AttachmentKind::media, "media"},
                    {AttachmentKind::document, "document"});

// Client-side state of one file in a chat's upload tray.
enum class UploadPhase {
    preparing,
    uploading,
    finishing,
    ready,
    failed,
};
QUILLORA_ENUM_NAMES(UploadPhase,
                    {UploadPhase::preparing, "preparing"},
                    {UploadPhase::uploading, "uploading"},
                    {UploadPhase::finishing, "finishing"},
                    {UploadPhase::ready, "ready"},
                    {UploadPhase::failed, "failed"});

} // namespace quillora
