#pragma once
// What the group information screen is given: by its owner (the home's group information
// pane) the group's stores, the people and bots to add, and every action that leaves the
// screen; by the window the services it shows things with. The owner hands new inputs
// whenever any of them changes.

#include "features/attachments/data/avatar_uploader.h"
#include "features/bots/domain/bot_record.h"
#include "features/chats/data/chat_attachment_store.h"
#include "features/chats/data/group_store.h"
#include "features/users/domain/workspace_user.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace quillora {

class Clock;
class GroupThreadsStore;
class Overlays;
class TextClipboard;
class WorkspaceInvitesStore;

struct GroupInfoInputs {
    QPointer<GroupStore> store;
    // Feeds the media and files tabs; without it the screen shows its two cards instead.
    QPointer<ChatAttachmentStore> attachments;
    // A new threads store owned by `owner`; called once, only when `onOpenThread` is given.
    std::function<GroupThreadsStore *(QObject *owner)> createThreads;
    // Without it there is no "Ветки" tab.
    std::function<void(const QString &threadChatId)> onOpenThread;
    // A new store of the group's guest invites owned by `owner` (the add command's).
    std::function<WorkspaceInvitesStore *(QObject *owner)> createGuestInvites;
    bool muted = false;
    std::function<void()> onToggleMute;
    std::function<void()> onSearch;
    std::function<void()> onBack;
    // Run after their confirmations; failures are the owner's to show.
    std::function<QCoro::Task<>()> onLeave;
    std::function<QCoro::Task<>()> onDelete;
    std::function<void()> onOpenAttachments;
    std::function<void(const QString &messageId)> onShowInChat;
    // Candidates of the add dialog.
    std::vector<WorkspaceUser> users;
    std::vector<BotRecord> bots;
    // The directory's person of a user id, or none.
    std::function<std::optional<WorkspaceUser>(const QString &userId)> userOf;
    // The group photo's uploader; none: the edit form has no photo section.
    AvatarUploader *uploader = nullptr;
    // The gazebos of the workspace, for the "Беседка" tab; null: none in reach.
    QPointer<QObject> gazebos;
};

struct GroupInfoServices {
    Overlays &overlays;
    Clock &clock;
    std::shared_ptr<TextClipboard> clipboard;
    // The full-window photo viewer over `url`; completes when it closes.
    std::function<QCoro::Task<>(QString url, QString title)> openPhoto;
    // The colleague's profile card; completes when it closes.
    std::function<QCoro::Task<>(QString userId, std::optional<WorkspaceUser> user)> openProfile;
    // The framing step of a picked group photo (the avatar editor).
    AvatarUploader::Frame framePhoto;
};

} // namespace quillora
