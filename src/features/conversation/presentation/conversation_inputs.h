#pragma once
// Everything the conversation view of one chat is made with. The open-chat pane fills it and
// hands a new value whenever something of it changes; the view model compares the stores by
// identity and reads the rest at its next build. The view model owns none of these objects and
// ends none of them.

#include "features/chats/data/chat_list_store.h"
#include "features/chats/domain/chat_member_page.h"
#include "features/conversation/presentation/thread_controls.h"
#include "features/gazebos/domain/gazebo.h"
#include "features/gazebos/domain/gazebo_invitation_message.h"
#include "features/gazebos/presentation/gazebo_invitation_card_state.h"
#include "features/messages/domain/message.h"
#include "features/users/domain/workspace_user.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace quillora {

class AppLifecycle;
class AttachmentsScope;
class Clock;
class GifScope;
class MessageContextStore;
class MessagesApi;
class Overlays;
class TextEditingModel;
class TimelineStore;
class TypingStore;
class TextClipboard;
class UrlOpener;
class UserDirectoryStore;

struct ConversationInputs {
    ChatListItemPtr chat;
    TimelineStore *timeline = nullptr;
    // The upload tray; none: no attaching, pasting of files or drop target.
    QObject *uploads = nullptr;
    TextEditingModel *draft = nullptr;
    TypingStore *typing = nullptr;
    UserDirectoryStore *directory = nullptr;
    // A direct chat's other person when known.
    std::optional<WorkspaceUser> colleague;
    QObject *mentions = nullptr;
    // A thread chat only.
    std::optional<ThreadControls> threadControls;
    std::optional<QString> selfId;
    bool canModerate = false;
    bool canPin = false;
    // One page of the chat's members (the parent's for a thread); none for a direct chat.
    std::function<QCoro::Task<ChatMemberPage>(std::optional<QString> cursor)> loadMembers;
    std::function<MessageContextStore *(const QString &messageId)> contextFor;
    std::optional<QString> jumpTo;
    std::function<void()> onJumpTaken;
    bool searchRequested = false;
    std::function<void()> onSearchRequestTaken;
    std::function<void(const QString &threadId)> onOpenThread;
    std::function<QCoro::Task<>(Message message, std::optional<QString> title)> onStartThread;
    std::function<void(const QString &userId)> onOpenUser;
    std::function<void()> onOpenInfo;
    // Leaves the conversation; given only in the compact layout.
    std::function<void()> onBack;
    std::function<void(const Gazebo &gazebo)> onJoinGazebo;
    // The workspace's gazebo store, whose presence the header's gazebo action shows; none: a
    // chat's gazebo gets no action in the header.
    QObject *gazebos = nullptr;
    // Gazebo invitations in messages: what the invitation controller and the call report for a
    // card, the accept flow of its button (it asks before leaving another gazebo's call), and
    // the controller as an object whose `changed()` says a card's progress moved. All none
    // while there is no invitation controller: cards then offer no action.
    std::function<GazeboInvitationCardInputs(GazeboInvitationCardInputs)> invitationProgress;
    std::function<void(const GazeboInvitationMessage &invitation)> onAcceptInvitation;
    QObject *invitations = nullptr;
    // Opens a call's recording and its summary from a group's summary notice; none: the
    // notice's card is shown disabled.
    std::function<void(const QString &gazeboId, const QString &sessionId)> onOpenRecordingSummary;
    std::function<QCoro::Task<>(Message message)> onForward;
    std::function<QCoro::Task<>(QList<Message> messages)> onForwardMany;
    // Draft synchronisation: a send begins, was accepted, was refused, was retried.
    std::function<void(const QString &clientId, const QString &text,
                       const std::optional<QString> &replyTo)>
        onSending;
    std::function<void(const QString &clientId)> onSent;
    std::function<void(const QString &clientId)> onSendFailed;
    std::function<void(const QString &clientId)> onRetried;

    // --- services of the window
    Clock *clock = nullptr;
    Overlays *overlays = nullptr;
    // Opens the links of messages; none: link taps do nothing.
    UrlOpener *links = nullptr;
    // Where copied text goes; none: the system clipboard.
    TextClipboard *clipboard = nullptr;
    // Fetches and copies attachments; none: a file message copies its caption at most.
    AttachmentsScope *attachments = nullptr;
    // None in a run without a platform lifecycle.
    AppLifecycle *lifecycle = nullptr;
    // GIF search and its picker; none: the composer has no GIF button.
    GifScope *gifs = nullptr;
    // The messages client and the session's token, for the in-chat search; none: no search.
    MessagesApi *messages = nullptr;
    std::function<std::optional<QString>()> sessionToken;
};

} // namespace quillora
