#pragma once
// What the home screen is built with: the root's long-lived services (it listens to them and
// never ends them), the window's overlay service and page stack, the session values read at
// each use, and the slots of objects that other features make. Optional services are null; a
// slot that is not filled leaves its feature out (no upload tray, no forward dialog, no call).

#include "features/cache/data/timeline_cache_scope.h"
#include "features/gazebos/domain/gazebo_invitation_message.h"
#include "features/gazebos/presentation/gazebo_invitation_card_state.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace quillora {

class AppLifecycle;
class AttachmentsScope;
class AuthRepository;
class ChatInviteInbox;
class ChatListStore;
class ChatsApi;
class Clock;
class ForwardStore;
class GazeboCallControl;
class GazeboStore;
class GifScope;
class MessageSoundPlayer;
class MessagesApi;
class Overlays;
class PageStack;
class PushInbox;
class ReactionCatalogue;
class RealtimeConnection;
class TextEditingModel;
class TypingStore;
class UrlOpener;
class UserDirectoryStore;
struct ChatListItem;

// An object of one chat that another feature makes (the upload tray, the mention draft). The
// home owns it: `end` ends it (a mention draft stops following its text first), then the home
// deletes it.
struct ChatPart {
    QObject *object = nullptr;
    std::function<void()> end;
};

struct HomeServices {
    Clock &clock;
    AuthRepository &auth;
    RealtimeConnection &realtime;
    ChatListStore &chats;
    ChatsApi &chatsApi;
    MessagesApi &messages;
    UserDirectoryStore &directory;
    TypingStore &typing;
    Overlays &overlays;
    PageStack &pages;

    // --- session values, read at each use
    std::function<std::optional<QString>()> sessionToken;
    // The workspace of the authenticated session context; none otherwise.
    std::function<std::optional<QString>()> activeWorkspaceId;
    // The attached account's cache objects; every member none while no cache is attached.
    std::function<TimelineCacheScope()> cacheScope;

    // --- optional services
    ReactionCatalogue *reactions = nullptr;
    MessageSoundPlayer *sounds = nullptr;
    GazeboStore *gazebos = nullptr;
    GazeboCallControl *call = nullptr;
    // GIF search and its picker; without it the conversation offers no GIF button.
    GifScope *gifs = nullptr;
    PushInbox *pushInbox = nullptr;
    ChatInviteInbox *chatInvites = nullptr;
    // The application's lifecycle; none in a run without one.
    AppLifecycle *lifecycle = nullptr;
    // Opens the links of messages; none: link taps do nothing.
    UrlOpener *links = nullptr;
    // The attachment services of the window; none: messages copy no files.
    AttachmentsScope *attachments = nullptr;

    // --- slots of other features
    // The upload tray of a chat; unset while no uploads client is provided.
    std::function<ChatPart(const ChatListItem &chat)> uploadTray;
    // The mention draft of a chat, following `text`; unset until the composer provides one.
    std::function<ChatPart(const QString &chatId, TextEditingModel &text)> mentionDraft;
    // Shows the forward dialog over `store` with the chat list's rows; true when it forwarded
    // (it sends itself). Unset until the dialog exists: forwarding then offers nothing.
    std::function<QCoro::Task<bool>(ForwardStore &store)> forwardDialog;
    // Gazebo invitations in messages: a card's progress as the invitation controller and the
    // call report it, the accept flow of its button, and the controller (its `changed()`).
    // Unset without an invitation controller: cards then offer no action.
    std::function<GazeboInvitationCardInputs(GazeboInvitationCardInputs)> invitationProgress;
    std::function<void(const GazeboInvitationMessage &invitation)> acceptInvitation;
    QObject *invitations = nullptr;
    // Opens a call's recording with its summary first (the recording history page); unset
    // without the gazebo screens: summary cards then read "Итоги записи недоступны".
    std::function<void(const QString &gazeboId, const QString &sessionId)> openRecordingSummary;
};

} // namespace quillora
