#pragma once
// The profile's avatar uploader until the upload pipeline is wired in: it picks nothing, so
// choosing an avatar ends without a change. seam: replace with the uploads' avatar uploader
// ("user_avatar", the platform picker and upload transport) in the root's services.

#include "features/attachments/data/avatar_uploader.h"

namespace quillora {

class UnavailableAvatarUploads final : public AvatarUploader {
public:
    QCoro::Task<std::optional<AvatarUpload>> pickAndUpload(Frame, Progress) override
    {
        co_return std::nullopt;
    }
};

} // namespace quillora
