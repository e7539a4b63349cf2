#pragma once
// A photograph from the camera sheet as a file for the upload tray: "Фото.png" in the client's
// private upload folder.

#include "features/attachments/domain/picked_file.h"

#include <QByteArray>
#include <QCoroTask>

#include <optional>

namespace quillora {

class AttachmentStagingFolder;

inline const QString kPhotographName = QStringLiteral("Фото.png");

class PlatformCameraAttachments {
public:
    // `staging` (may be null: then no photograph can be kept) outlives the reader.
    explicit PlatformCameraAttachments(AttachmentStagingFolder *staging);

    // None for empty bytes or when they cannot be kept.
    QCoro::Task<std::optional<PickedFile>> describe(QByteArray bytes);

private:
    AttachmentStagingFolder *m_staging;
};

} // namespace quillora
