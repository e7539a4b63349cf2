#pragma once
// What a message bubble shows for one attachment, chosen from the attachment alone: a picture,
// the video view, a refused notice, a file row that saves, or a notice while the server still
// stores or scans the file; and the size a picture is drawn at for the window's width.

#include "core/util/enum_names.h"
#include "features/attachments/domain/attachment.h"

#include <QSize>
#include <QSizeF>

#include <optional>

namespace quillora {

enum class AttachmentBodyKind {
    picture,
    video,
    refused,
    fileRow,
    uploading,
};
QUILLORA_ENUM_NAMES(AttachmentBodyKind,
                    {AttachmentBodyKind::picture, "picture"},
                    {AttachmentBodyKind::video, "video"},
                    {AttachmentBodyKind::refused, "refused"},
                    {AttachmentBodyKind::fileRow, "fileRow"},
                    {AttachmentBodyKind::uploading, "uploading"});

enum class PictureState {
    rejected,  // the server's upload or scan failed
    ready,     // downloaded and drawn; a click opens the viewer
    loading,   // not stored yet and no local file (sent from another device)
    uploading, // the local file under a veil and a spinner
};
QUILLORA_ENUM_NAMES(PictureState,
                    {PictureState::rejected, "rejected"},
                    {PictureState::ready, "ready"},
                    {PictureState::loading, "loading"},
                    {PictureState::uploading, "uploading"});

namespace attachment_body_texts {
inline const QString kPictureRejected =
    QStringLiteral("Изображение не прошло проверку безопасности");
inline const QString kFileRejected = QStringLiteral("Файл не прошёл проверку безопасности");
inline const QString kDownloadFailed = QStringLiteral("Не удалось загрузить изображение");
inline const QString kUndecodable = QStringLiteral("Не удалось показать изображение");
inline const QString kSaveFailed = QStringLiteral("Не удалось сохранить файл");
} // namespace attachment_body_texts

// By type first (a failed picture or video keeps its own view), then by the server's states.
AttachmentBodyKind attachmentBodyKindOf(const Attachment &attachment);
PictureState pictureStateOf(const Attachment &attachment);

// The drawn size of a picture in a window `windowWidth` wide: `measured` (the size decoded from
// its bytes, when known) wins over the server's width and height; the picture is scaled into the
// window's media box (small ones grow too); without a size it takes the box's width at 3:2.
QSizeF pictureDisplaySize(const Attachment &attachment, std::optional<QSize> measured,
                          double windowWidth);

// Whether a new attachment object for the same place starts its picture's download again: its
// addresses changed, or it has just become ready.
bool pictureDownloadRestarts(const Attachment &previous, const Attachment &next);

// The address a ready picture is fetched from: its preview when it has one.
QString pictureFetchUrl(const Attachment &attachment);

} // namespace quillora
