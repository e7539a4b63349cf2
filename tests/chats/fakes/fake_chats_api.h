/*
 * Stands in for ChatsApi behind the same virtual interface, so a store can run on prepared
 * answers. A test fills the public script members first, runs the store, then reads the public
 * log. Replies do not depend on one another: setPinned changes nothing that a later list returns.
 * Invites break the pattern of one script per method, because invitesOf gives out a separate
 * object, which by default has scripts and a log of its own.
 */
#pragma once
// A scriptable chats client for store tests (chat list, groups, attachments, archive, threads,
// drafts): every call is logged with its arguments (`log`, keyed by the method's name) and
// answered by its script (`on<Method>`). Unscripted calls fail with std::logic_error unless a
// script has a fallback (answerAlways).
//
//     FakeChatsApi api;
//     api.onList.succeed(ChatListPage{...});
//     api.onSetPinned.fail(ChatsApiException("Настройки изменились на другом устройстве", {},
//                                            QStringLiteral("preference_conflict")));
//     ... store.load() ...
//     EXPECT_EQ(api.log.argsOf("setPinned").at(0)["expectedVersion"], 3);

#include "fake_invite_listing.h"
#include "features/chats/data/chats_api.h"
#include "scripted_call.h"

#include <functional>
#include <memory>

namespace quillora::test {

// override makes the compiler reject a signature whose types drift from ChatsApi, but two QString
// parameters in a different order still match. When the interface changes, the order has to be
// compared by hand, both here and in the logged keys.
class FakeChatsApi final : public ChatsApi {
public:
    // Shared by all methods of this class, invitesOf included. A default invite listing writes to
    // its own log, so a "list" entry here is a request for chats and never one for invites.
    CallLog log;

    // Each script is given its method's name, the same string the method logs under. Renaming a
    // method means changing both strings along with the member.
    ScriptedCall<ChatListPage> onList{"list"};
    ScriptedCall<ChatSyncPage> onSync{"sync"};
    // myThreads and threads both reply with a ThreadPage but have separate scripts, so an answer
    // prepared for one never reaches the other.
    ScriptedCall<ThreadPage> onMyThreads{"myThreads"};
    ScriptedCall<ThreadPage> onThreads{"threads"};
    ScriptedCall<ChatListItem> onThread{"thread"};
    ScriptedCall<std::optional<QString>> onGroupTitle{"groupTitle"};
    ScriptedCall<GroupChatDetails> onGroupDetails{"groupDetails"};
    ScriptedCall<ChatMemberPage> onMembers{"members"};
    ScriptedCall<ChatAttachmentPage> onAttachments{"attachments"};
    ScriptedCall<ChatAccess> onAccessTo{"accessTo"};
    ScriptedCall<ChatListItem> onCreateDirect{"createDirect"};
    ScriptedCall<ChatListItem> onCreateGroup{"createGroup"};
    // void because updateGroup has no reply value: its script can only let the call finish or make
    // it fail.
    ScriptedCall<void> onUpdateGroup{"updateGroup"};
    // Scripts of type Json hand back a raw reply, so a test supplies JSON for setArchived but a
    // finished ChatListItem for setMuted or setPinned.
    ScriptedCall<Json> onSetArchived{"setArchived"};
    ScriptedCall<ChatListItem> onSetMuted{"setMuted"};
    ScriptedCall<ChatListItem> onSetPinned{"setPinned"};
    ScriptedCall<ChatListItem> onSaveDraft{"saveDraft"};
    ScriptedCall<ChatListItem> onClearDraft{"clearDraft"};
    ScriptedCall<Json> onDeleteChat{"deleteChat"};
    ScriptedCall<Json> onLeaveChat{"leaveChat"};
    ScriptedCall<Json> onAddMembers{"addMembers"};
    ScriptedCall<Json> onAddBot{"addBot"};
    ScriptedCall<Json> onRemoveMember{"removeMember"};
    ScriptedCall<Json> onSetMemberRole{"setMemberRole"};
    ScriptedCall<Json> onTransferOwnership{"transferOwnership"};
    ScriptedCall<ChatListItem> onCreateThread{"createThread"};
    ScriptedCall<ChatListItem> onJoinThread{"joinThread"};
    ScriptedCall<ChatListItem> onSetThreadNotify{"setThreadNotify"};
    ScriptedCall<ChatListItem> onRenameThread{"renameThread"};
    // Makes the invite list of `invitesOf`; by default a new FakeInviteListing for the chat,
    // also kept in `invitesHandedOut` (not owned) so a test can script it.
    std::function<std::unique_ptr<InviteListing>(const QString &chatId)> invitesFactory;
    // Entries are added in call order and never removed by this class, so the first one belongs to
    // the first default listing. Whoever called invitesOf owns the listings, and an entry dangles
    // once that owner destroys its listing. Script or inspect it only while the owner is alive.
    QList<FakeInviteListing *> invitesHandedOut;

    // Default arguments follow the static type of the call: these apply to calls on FakeChatsApi
    // itself, while a call through ChatsApi uses the defaults declared there. The log holds the
    // values received, so list(token) on the fake shows archived as false.
    QCoro::Task<ChatListPage> list(QString token, bool archived = false,
                                   std::optional<QString> cursor = std::nullopt) override;
    QCoro::Task<ChatSyncPage> sync(QString cursor, QString token) override;
    QCoro::Task<ThreadPage> myThreads(std::optional<QString> cursor, QString token) override;
    QCoro::Task<ThreadPage> threads(bool archived, std::optional<QString> cursor, QString chatId,
                                    QString token) override;
    QCoro::Task<ChatListItem> thread(QString token, QString threadId) override;
    QCoro::Task<std::optional<QString>> groupTitle(QString chatId, QString token) override;
    QCoro::Task<GroupChatDetails> groupDetails(QString chatId, QString token) override;
    QCoro::Task<ChatMemberPage> members(QString chatId, std::optional<QString> cursor,
                                        QString token) override;
    QCoro::Task<ChatAttachmentPage> attachments(ChatAttachmentCategory category, QString chatId,
                                                std::optional<QString> cursor,
                                                QString token) override;
    QCoro::Task<ChatAccess> accessTo(QString chatId, QString token) override;
    QCoro::Task<ChatListItem> createDirect(QString colleagueId, QString token) override;
    QCoro::Task<ChatListItem> createGroup(QString accessType, QStringList memberIds, QString token,
                                          QString title) override;
    QCoro::Task<> updateGroup(std::optional<QString> avatarAttachmentId, QString chatId,
                              bool removeAvatar, bool clearDescription, QString commandId,
                              std::optional<QString> description, QString token,
                              QString title) override;
    QCoro::Task<Json> setArchived(bool archived, QString chatId, QString token) override;
    QCoro::Task<ChatListItem> setMuted(QString chatId, QString commandId, qint64 expectedVersion,
                                       bool muted, QString token) override;
    QCoro::Task<ChatListItem> setPinned(QString chatId, QString commandId, qint64 expectedVersion,
                                        bool pinned, QString token) override;
    // The number is logged as expectedRevision for drafts but as expectedVersion for setMuted and
    // setPinned, so assertions can't be copied between them without changing the key.
    QCoro::Task<ChatListItem> saveDraft(QString chatId, QString commandId,
                                        qint64 expectedRevision,
                                        std::optional<QString> replyToMessageId, QString token,
                                        QString text) override;
    QCoro::Task<ChatListItem> clearDraft(QString chatId, QString commandId,
                                         qint64 expectedRevision, QString token) override;
    QCoro::Task<Json> deleteChat(QString chatId, QString token) override;
    QCoro::Task<Json> leaveChat(QString chatId, QString token) override;
    QCoro::Task<Json> addMembers(QString chatId, QString commandId, QStringList memberIds,
                                 QString token) override;
    QCoro::Task<Json> addBot(QString chatId, QString botId, QString commandId,
                             QString token) override;
    QCoro::Task<Json> removeMember(QString chatId, QString commandId, QString userId,
                                   QString token) override;
    QCoro::Task<Json> setMemberRole(QString chatId, QString commandId, QString userId,
                                    QString role, QString token) override;
    QCoro::Task<Json> transferOwnership(QString chatId, QString commandId, QString token,
                                        QString userId) override;
    QCoro::Task<ChatListItem> createThread(QString commandId, QString chatId,
                                           QString rootMessageId, QString token,
                                           std::optional<QString> title) override;
    QCoro::Task<ChatListItem> joinThread(bool join, QString token, QString threadId) override;
    QCoro::Task<ChatListItem> setThreadNotify(QString level, QString token,
                                              QString threadId) override;
    QCoro::Task<ChatListItem> renameThread(QString commandId, QString token, QString threadId,
                                           QString title) override;
    // The only override that returns its result directly and not as a task. It has no script to
    // fail with, so a test that needs another kind of listing sets invitesFactory.
    std::unique_ptr<InviteListing> invitesOf(QString chatId) override;
};

} // namespace quillora::test
