#pragma once
// Picks one photo and uploads it for an avatar (the upload purpose is fixed when the uploader
// is built, "user_avatar" for the own profile). The person picks a file, the caller frames it
// (the avatar editor), and the framed file is uploaded with progress reports.

#include "features/attachments/domain/picked_file.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>

namespace quillora {

// The outcome of one upload: the attachment id of the stored, scanned photo, or an error text
// for the person ("Подойдёт JPEG, PNG или WebP", "Файл больше 5 МБ", "Фото не загрузилось", ...).
struct AvatarUpload {
    std::optional<QString> attachmentId;
    std::optional<QString> error; // none on success
    PickedFile file;

    bool operator==(const AvatarUpload &) const = default;
};

class AvatarUploader {
public:
    // Receives the picked file and gives the framed one, or none when the person cancelled.
    using Frame = std::function<QCoro::Task<std::optional<PickedFile>>(PickedFile picked)>;
    // The fraction of bytes sent, 0 to 1.
    using Progress = std::function<void(double fraction)>;

    virtual ~AvatarUploader() = default;

    // None when nothing was picked or the framing was cancelled.
    virtual QCoro::Task<std::optional<AvatarUpload>> pickAndUpload(Frame frame,
                                                                   Progress onProgress) = 0;
};

} // namespace quillora
