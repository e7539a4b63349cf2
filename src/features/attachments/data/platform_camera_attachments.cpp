/*
 * Leaves the keeping of the photograph to photographToFile, giving it the bytes, the fixed display
 * name and the borrowed folder pointer.
 */
#include "features/attachments/data/platform_camera_attachments.h"

#include "features/attachments/data/picked_bytes.h"

namespace quillora {

PlatformCameraAttachments::PlatformCameraAttachments(AttachmentStagingFolder *staging)
    : m_staging(staging)
{
}

QCoro::Task<std::optional<PickedFile>> PlatformCameraAttachments::describe(QByteArray bytes)
{
    co_return co_await photographToFile(m_staging, std::move(bytes), kPhotographName);
}

} // namespace quillora
