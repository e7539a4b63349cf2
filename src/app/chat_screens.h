#pragma once
// Makes the view models of the chat management screens over the composition root: a chat's
// attachment pane (its viewers through the window's overlays), a group's threads tab, the new
// chat and archive screens over a home, the full attachments page over a group's information
// pane, and the one chat invite offer over the root's inbox.

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

namespace quillora {

class AttachmentViews;
class AttachmentsScope;
class ChatInviteOfferModel;
class HomeViewModel;
class QuilloraApp;

class ChatScreens {
public:
    explicit ChatScreens(QuilloraApp &root);
    ~ChatScreens();

    // Over `store` (a ChatAttachmentStore) for `category` ("media" or "files"); owned by
    // `owner`. Null without such a store or a known category. `attachments` and `views` may be
    // null (nothing is fetched, saved or opened then).
    QObject *newAttachmentPane(QObject *store, const QString &category,
                               AttachmentsScope *attachments, AttachmentViews *views,
                               QObject *owner);
    // Over `store` (a GroupThreadsStore); owned by `owner`. Null without such a store.
    QObject *newGroupThreadsTab(QObject *store, QObject *owner);
    // Over the root's chat list and directory; owned by `owner`.
    QObject *newNewChat(QObject *owner);
    // Over the home's archive and unarchive; owned by `owner`. Null without a home.
    QObject *newArchive(HomeViewModel *home, QObject *owner);
    // Over the attachments page's store of `pane` (a GroupInfoPaneViewModel); owned by `owner`.
    // Null without such a pane or while it has no page open.
    QObject *newAttachmentsScreen(QObject *pane, QObject *owner);
    // The offer of the root's chat invite inbox, made on first use.
    ChatInviteOfferModel *chatInviteOffer();

private:
    QuilloraApp &m_root;
    std::unique_ptr<ChatInviteOfferModel> m_offer;
};

} // namespace quillora
