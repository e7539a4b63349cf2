/*
 * Builds the models behind two people screens from the root's parts and returns each as a plain
 * QObject. Both functions test the parts they depend on first and return null before making
 * anything. Steps that need the window, such as framing an avatar, going back or viewing a photo,
 * are handed to the models as callbacks. The profile model is then started, while the direct
 * chat's model is bound to its pane.
 */
#include "app/people_screens.h"

#include "app/root/quillora_app.h"
#include "features/attachments/presentation/attachments_scope.h"
#include "features/attachments/presentation/avatar_editor_view_model.h"
#include "features/attachments/presentation/photo_viewer_openers.h"
#include "features/home/presentation/direct_chat_info_binding.h"
#include "features/home/presentation/direct_chat_info_model.h"
#include "features/home/presentation/direct_info_pane_view_model.h"
#include "features/users/presentation/profile_screen_model.h"
#include "ui/kit/overlays.h"
#include "ui/kit/page_stack.h"

#include <QPointer>

namespace quillora {

QObject *newProfileScreen(QuilloraApp &root, QObject *owner)
{
    Overlays *overlays = root.overlays();
    PageStack *pages = root.pages();
    if (!overlays || !pages)
        return nullptr;
    AttachmentStagingFolder *staging = root.stagingFolder();
    AvatarUploader::Frame frame = [overlays, staging](PickedFile picked) {
        return showAvatarEditor(*overlays, std::move(picked), staging);
    };
    auto *model = new ProfileScreenModel(root.profile(), *overlays, std::move(frame),
                                         [pages] { pages->pop(); }, owner);
    model->start();
    return model;
}

QObject *newDirectChatInfoScreen(QuilloraApp &root, QObject *pane, AttachmentsScope *attachments,
                                 QObject *owner)
{
    // The cast gives null for a null pane and for one of another type, so the test below covers
    // both.
    auto *direct = qobject_cast<DirectInfoPaneViewModel *>(pane);
    Overlays *overlays = root.overlays();
    if (!direct || !overlays)
        return nullptr;
    // Held weakly because a photo may be opened after the scope is gone; the viewer then gets
    // null.
    QPointer<AttachmentsScope> scope(attachments);
    DirectChatInfoModel::OpenPhoto openPhoto = [overlays, scope](QString path, QString title) {
        return showPhotoViewer(*overlays, scope.data(), std::move(path), std::move(title));
    };
    auto *model = new DirectChatInfoModel(*overlays, root.pages(), root.clock(),
                                          std::move(openPhoto), owner);
    bindDirectChatInfo(*model, *direct);
    return model;
}

} // namespace quillora
