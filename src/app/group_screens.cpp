/*
 * Wires one group information screen to a home group pane. Fixed services such as overlays,
 * clipboard and photo openers are passed once to the view model's constructor, while everything
 * that depends on the pane or the directory goes in as one inputs object. That object mixes values
 * copied at the moment it is built with callbacks that reach the pane later. A change signal from
 * either source therefore rebuilds the whole object, and both the first binding and the later ones
 * go through the same function.
 */
#include "app/group_screens.h"

#include "app/root/quillora_app.h"
#include "core/platform/text_clipboard.h"
#include "features/attachments/data/attachment_intake.h"
#include "features/attachments/data/platform_avatar_uploader.h"
#include "features/attachments/data/qt_upload_transport.h"
#include "features/attachments/presentation/attachments_scope.h"
#include "features/attachments/presentation/avatar_editor_view_model.h"
#include "features/attachments/presentation/photo_viewer_openers.h"
#include "features/chats/presentation/group_info_view_model.h"
#include "features/gazebos/data/gazebo_store.h"
#include "features/home/presentation/group_info_pane_view_model.h"
#include "features/users/data/user_directory_store.h"
#include "features/users/presentation/user_profile_card.h"
#include "ui/kit/overlays.h"

#include <QPointer>

namespace quillora {

namespace {

// The group photo's uploader, kept as long as the screen that uses it.
class GroupPhotoUploader : public QObject {
public:
    // The token is fetched through a callback each time the uploader asks, so a token renewed
    // while the screen is open is picked up. The callback holds the root by reference, so the root
    // must outlive this object.
    GroupPhotoUploader(QuilloraApp &root, QObject *parent)
        : QObject(parent),
          uploader(root.uploads(), kChatAvatarPurpose, [&root] { return root.sessionToken(); },
                   root.attachmentIntake().picker(), QtUploadTransport::factory(root.clock()),
                   root.clock())
    {
    }
    PlatformAvatarUploader uploader;
};

// A free coroutine rather than a coroutine lambda: its parameter is copied into the coroutine
// frame, while a lambda's captures stay in the closure, which setInputs may replace while the
// operation is still running. If the pane is already gone, the task finishes without doing
// anything.
QCoro::Task<> leaveThrough(QPointer<GroupInfoPaneViewModel> pane)
{
    if (pane)
        co_await pane->leave();
}

QCoro::Task<> deleteThrough(QPointer<GroupInfoPaneViewModel> pane)
{
    if (pane)
        co_await pane->deleteChat();
}

GroupInfoInputs inputsOf(GroupInfoPaneViewModel &pane, UserDirectoryStore &directory,
                         AvatarUploader *uploader, QObject *gazebos)
{
    // The callbacks below are stored by the screen, which can outlive the pane and the directory.
    // Each one tests its weak pointer when called and does nothing, or returns null or no user,
    // once the target is gone.
    QPointer<GroupInfoPaneViewModel> target(&pane);
    QPointer<UserDirectoryStore> people(&directory);
    GroupInfoInputs in;
    in.store = pane.groupStore();
    in.attachments = pane.attachments();
    in.createThreads = [target](QObject *owner) -> GroupThreadsStore * {
        return target ? target->newThreads(owner) : nullptr;
    };
    in.onOpenThread = [target](const QString &id) { if (target) target->openThread(id); };
    in.createGuestInvites = [target](QObject *owner) -> WorkspaceInvitesStore * {
        return target ? target->newGuestInvites(owner) : nullptr;
    };
    // Read now, like the users and bots below, so it goes stale when the pane changes; the rebind
    // in newGroupInfoScreen refreshes it.
    in.muted = pane.muted();
    in.onToggleMute = [target] { if (target) target->toggleMuteNow(); };
    in.onSearch = [target] { if (target) target->searchThisChat(); };
    in.onBack = [target] { if (target) target->close(); };
    in.onLeave = [target] { return leaveThrough(target); };
    in.onDelete = [target] { return deleteThrough(target); };
    in.onOpenAttachments = [target] { if (target) target->openAttachmentsNow(); };
    in.onShowInChat = [target](const QString &id) { if (target) target->openMessage(id); };
    in.users = directory.users();
    in.bots = pane.bots();
    // Looks the person up at the time of the call, unlike the list of users above, which is taken
    // when the inputs are built.
    in.userOf = [people](const QString &userId) -> std::optional<WorkspaceUser> {
        return people ? people->user(userId) : std::nullopt;
    };
    in.uploader = uploader;
    in.gazebos = gazebos;
    return in;
}

} // namespace

QObject *newGroupInfoScreen(QuilloraApp &root, QObject *pane, AttachmentsScope *attachments,
                            QObject *owner)
{
    // Gives null both for a null pane and for an object of another type, so one test covers both.
    auto *group = qobject_cast<GroupInfoPaneViewModel *>(pane);
    Overlays *overlays = root.overlays();
    if (!group || !overlays)
        return nullptr;
    // Held weakly because the photo may be opened after the scope is gone; the viewer is then
    // given null, just as when no scope was passed.
    QPointer<AttachmentsScope> scope(attachments);
    UserDirectoryStore *directory = &root.directory();
    Clock *clock = &root.clock();
    AttachmentStagingFolder *staging = root.stagingFolder();
    // Designated initializers must stay in the order in which GroupInfoServices declares its
    // fields, or this does not compile.
    GroupInfoServices services{
        .overlays = *overlays,
        .clock = root.clock(),
        .clipboard = std::make_shared<SystemTextClipboard>(),
        .openPhoto = [overlays, scope](QString url, QString title) {
            return showPhotoViewer(*overlays, scope.data(), std::move(url), std::move(title));
        },
        .openProfile = [overlays, directory, clock](QString userId,
                                                    std::optional<WorkspaceUser> user) {
            return UserProfileCard::show(*overlays, *directory, *clock, std::move(userId),
                                         std::move(user));
        },
        .framePhoto = [overlays, staging](PickedFile picked) {
            return showAvatarEditor(*overlays, std::move(picked), staging);
        },
    };
    auto *model = new GroupInfoViewModel(std::move(services), owner);
    // Parented to the model, since the inputs carry a raw pointer to the uploader inside. Qt
    // deletes children in the QObject destructor, after the model's own destructor has run, so the
    // pointer stays valid as long as the model can use it.
    auto *photos = new GroupPhotoUploader(root, model);
    AvatarUploader *uploader = &photos->uploader;
    QObject *gazebos = &root.gazebos();
    model->setInputs(inputsOf(*group, *directory, uploader, gazebos));
    QPointer<GroupInfoViewModel> screen(model);
    QPointer<GroupInfoPaneViewModel> target(group);
    // A disposed pane may still emit or be followed by a directory change; the screen then keeps
    // its last inputs instead of reading from it.
    const auto rebind = [screen, target, directory, uploader, gazebos] {
        if (screen && target && !target->isDisposed())
            screen->setInputs(inputsOf(*target, *directory, uploader, gazebos));
    };
    // The model is the context object of both connections, so they end with it even if the pane
    // and the directory live on.
    QObject::connect(group, &GroupInfoPaneViewModel::changed, model, rebind);
    QObject::connect(directory, &UserDirectoryStore::changed, model, rebind);
    return model;
}

} // namespace quillora
