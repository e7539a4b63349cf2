/*
 * Turns the loosely typed objects a screen hands over into typed stores and panes, and builds a
 * view model on them and the root's services. A factory that depends on such an object returns
 * null when it is missing or of another type, so callers must expect null. Work outside a model
 * goes through callbacks; these watch the passed scope, viewers, home or pane with QPointer, which
 * turns null once that object is destroyed. The root is held as a plain reference or pointer and
 * must outlive the callbacks.
 */
#include "app/chat_screens.h"

#include "app/root/quillora_app.h"
#include "features/attachments/presentation/attachments_scope.h"
#include "features/attachments/presentation/photo_viewer_openers.h"
#include "features/attachments/presentation/qml_types/attachment_views.h"
#include "features/chats/data/chat_attachment_store.h"
#include "features/chats/data/chat_invite_inbox.h"
#include "features/chats/data/group_threads_store.h"
#include "features/chats/presentation/archive_view_model.h"
#include "features/chats/presentation/chat_attachment_pane_view_model.h"
#include "features/chats/presentation/chat_attachments_screen_model.h"
#include "features/chats/presentation/chat_invite_offer_model.h"
#include "features/chats/presentation/group_threads_tab_view_model.h"
#include "features/chats/presentation/new_chat_view_model.h"
#include "features/home/presentation/group_info_pane_view_model.h"
#include "features/home/presentation/home_view_model.h"
#include "ui/kit/overlays.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace quillora {

ChatScreens::ChatScreens(QuilloraApp &root) : m_root(root) {}

// Defined here because the header only forward-declares ChatInviteOfferModel, and the unique_ptr
// needs the complete type to delete it.
ChatScreens::~ChatScreens() = default;

QObject *ChatScreens::newAttachmentPane(QObject *store, const QString &category,
                                        AttachmentsScope *attachments, AttachmentViews *views,
                                        QObject *owner)
{
    auto *catalogue = qobject_cast<ChatAttachmentStore *>(store);
    const std::optional<ChatAttachmentCategory> kind = fromName<ChatAttachmentCategory>(category);
    if (!catalogue || !kind)
        return nullptr;
    Overlays *overlays = m_root.overlays();
    QPointer<AttachmentsScope> scope(attachments);
    QPointer<AttachmentViews> viewer(views);
    // The entry is taken by value, so the coroutine keeps its own copy while a viewer is open. A
    // video without live views ends quietly and never falls through to the photo viewer.
    ChatAttachmentPaneViewModel::OpenViewer open =
        [overlays, scope, viewer](ChatAttachmentEntry entry) -> QCoro::Task<> {
        if (entry.isVideo()) {
            if (viewer)
                co_await viewer->play(entry.asAttachment());
            co_return;
        }
        if (overlays)
            co_await showPhotoViewer(*overlays, scope.data(), entry.downloadUrl, entry.fileName,
                                     entry.fileName);
    };
    // The folder of a saved file is opened, never the file itself.
    auto reveal = [](const QString &savedPath) {
        // The last path part is dropped: for /tmp/a/cat.png this opens /tmp/a.
        QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(savedPath).absolutePath()));
    };
    return new ChatAttachmentPaneViewModel(*catalogue, *kind, attachments, overlays,
                                           std::move(open), reveal,
                                           QTimeZone::systemTimeZone(), owner);
}

QObject *ChatScreens::newGroupThreadsTab(QObject *store, QObject *owner)
{
    auto *threads = qobject_cast<GroupThreadsStore *>(store);
    if (!threads)
        return nullptr;
    return new GroupThreadsTabViewModel(*threads, m_root.clock(), QTimeZone::systemTimeZone(),
                                        owner);
}

QObject *ChatScreens::newNewChat(QObject *owner)
{
    // Capturing the root rather than `this` keeps the callback independent of this object's
    // lifetime. The user id is looked up on each call instead of being fixed when the model is
    // made.
    QuilloraApp *root = &m_root;
    return new NewChatViewModel(m_root.chats(), m_root.directory(),
                                [root] { return root->ownUserId(); }, m_root.clock(), {}, owner);
}

QObject *ChatScreens::newArchive(HomeViewModel *home, QObject *owner)
{
    if (!home)
        return nullptr;
    QPointer<HomeViewModel> shell(home);
    ArchiveViewModel::Unarchive unarchive =
        [shell](ChatListItem chat) -> QCoro::Task<std::optional<QString>> {
        // With the home gone nothing is unarchived and the answer is empty.
        if (!shell)
            co_return std::nullopt;
        co_return co_await shell->unarchive(std::move(chat));
    };
    return new ArchiveViewModel(home->archive(), std::move(unarchive), m_root.overlays(),
                                m_root.clock(), owner);
}

QObject *ChatScreens::newAttachmentsScreen(QObject *pane, QObject *owner)
{
    auto *group = qobject_cast<GroupInfoPaneViewModel *>(pane);
    // The page is dereferenced below, so a pane of the right type is not enough: its attachments
    // page must be open.
    if (!group || !group->attachmentsPage())
        return nullptr;
    QPointer<GroupInfoPaneViewModel> info(group);
    return new ChatAttachmentsScreenModel(
        *group->attachmentsPage(), m_root.pages(), m_root.overlays(),
        [info](const QString &messageId) {
            if (info)
                info->openAttachmentMessage(messageId);
        },
        owner);
}

ChatInviteOfferModel *ChatScreens::chatInviteOffer()
{
    // Later calls get the same object. It stays owned here, so callers must not delete it.
    if (!m_offer)
        m_offer = std::make_unique<ChatInviteOfferModel>(&m_root.chatInviteInbox());
    return m_offer.get();
}

} // namespace quillora
