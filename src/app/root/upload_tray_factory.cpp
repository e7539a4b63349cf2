/*
 * Wires a new upload tray to the root: the uploads client and the current durable queue are taken
 * at creation, while the session token and revalidation go through callbacks that ask the root at
 * each call.
 */
#include "app/root/upload_tray_factory.h"

#include "app/root/quillora_app.h"
#include "core/identity/random_client_id.h"
#include "features/attachments/data/attachment_upload_store.h"
#include "features/attachments/data/qt_upload_transport.h"
#include "features/attachments/presentation/uploads_scope.h"
#include "features/auth/data/auth_repository.h"

namespace quillora {

UploadTrayFactory::UploadTrayFactory(QuilloraApp &root, AttachmentIntake &intake)
    : m_root(root), m_intake(intake)
{
}

std::unique_ptr<AttachmentUploadStore> UploadTrayFactory::create(const QString &chatId,
                                                                 QObject *parent) const
{
    UploadsApi *uploads = UploadsScope::maybeOf(&m_root.uploadsScope());
    if (!uploads)
        return nullptr;
    // The callbacks capture the root itself and not this factory, so they stay valid after the
    // factory is gone.
    QuilloraApp &root = m_root;
    AttachmentUploadStore::Revalidate revalidate = [&root]() { return root.auth().revalidate(); };
    auto tray = std::make_unique<AttachmentUploadStore>(
        *uploads, chatId, root.cacheScope().durableAttachments, std::move(revalidate),
        [&root] { return root.sessionToken(); },
        AttachmentUploadStore::Collaborators{m_intake, QtUploadTransport::factory(root.clock()),
                                             root.clock(), [] { return randomClientId(); }},
        parent);
    // With no queue at creation, the tray gets a getter that reads the cache scope afresh on each
    // call.
    if (!tray->hasQueue())
        tray->followAttachedQueue([&root] { return root.cacheScope().durableAttachments; });
    return tray;
}

} // namespace quillora
