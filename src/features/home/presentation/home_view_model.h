#pragma once
// The signed-in home screen's state and rules, without layout: the rail section, the selected
// chat and the detail pane, the per-chat objects of every opened chat, the sidebar's archive and
// message search, the openers that show chats, messages, threads and contacts, the chat
// actions, the gazebo hand-offs to the call, and the outside requests (push links, accepted
// chat invites) that open a chat. One per showing of the home route; the page that shows it
// owns it.
//
// Nothing is read while it is made: one set-up step runs after the first frame (queued), and
// not at all when the home went away first. It listens to the chat list, the call, the push
// inbox and the invite inbox, and stops listening when disposed; the root owns those.
//
// The class is split by concern over several files:
//   home_view_model.cpp        state, set-up, chat-list reactions, disposal, open-chat panes
//   home_navigation.cpp        the openers, push links and accepted invites
//   home_chat_actions.cpp      pin, mute, archive, leave, delete, drop-to-forward, departures
//   home_gazebo_handoffs.cpp   joins and switches of gazebos, the call page, end-of-call notice
//
// Every coroutine takes `QPointer self(this)` before its first await and checks
// `!self || m_disposed` after each one before touching a member.

#include "core/async/subscriptions.h"
#include "core/time/instant.h"
#include "features/chats/data/chat_list_store.h"
#include "features/gazebos/call/gazebo_call_participant.h"
#include "features/gazebos/domain/gazebo.h"
#include "features/chats/presentation/chat_list_pane_inputs.h"
#include "features/home/presentation/home_enums.h"
#include "features/home/presentation/home_layout_rules.h"
#include "features/home/presentation/home_sections.h"
#include "features/home/presentation/home_services.h"
#include "features/home/presentation/per_chat_resources.h"
#include "features/messages/data/message_context_store.h"
#include "features/messages/domain/dragged_message.h"
#include "features/messages/domain/message.h"
#include "features/messages/domain/message_search_page.h"
#include "features/users/domain/workspace_user.h"
#include "ui/kit/swipe_back_state.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QHash>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace quillora {

class ArchivedChatsStore;
class ChatListPaneModel;
class GazeboCallControl;
class MessageSearchStore;
class OpenChatViewModel;
class PushLinkFollower;
class SwipeBackController;
class TimelineStore;

// A chat opened from outside the loaded list, with the workspace it was opened in.
struct HeldChat {
    QString chatId;
    std::optional<QString> workspaceId;

    bool operator==(const HeldChat &) const = default;
};

class HomeViewModel : public QObject {
    Q_OBJECT
    Q_MOC_INCLUDE("features/chats/presentation/chat_list_pane_model.h")
    Q_PROPERTY(QString section READ sectionName NOTIFY changed)
    Q_PROPERTY(QString pane READ paneName NOTIFY changed)
    Q_PROPERTY(QString selectedChatId READ selectedChatIdText NOTIFY changed)
    Q_PROPERTY(bool hasSelectedRow READ hasSelectedRow NOTIFY changed)
    Q_PROPERTY(double sidebarWidth READ sidebarWidth WRITE setSidebarWidth NOTIFY changed)
    Q_PROPERTY(QString settingsSection READ settingsSectionName NOTIFY changed)
    Q_PROPERTY(QString openingContactId READ openingContactId NOTIFY changed)
    Q_PROPERTY(QString openingContactTitle READ openingContactTitle NOTIFY changed)
    Q_PROPERTY(QString messageToOpen READ messageToOpenText NOTIFY changed)
    Q_PROPERTY(bool searchInChatRequested READ searchInChatRequested NOTIFY changed)
    Q_PROPERTY(bool callPageOpen READ callPageOpen NOTIFY changed)
    Q_PROPERTY(QString threadsQuery READ threadsQuery WRITE setThreadsQuery NOTIFY changed)
    Q_PROPERTY(bool threadsByGroup READ threadsByGroup WRITE setThreadsByGroup NOTIFY changed)
    Q_PROPERTY(double windowWidth READ windowWidth WRITE setWindowWidth NOTIFY changed)
    Q_PROPERTY(QString desktopGazeboId READ desktopGazeboIdText NOTIFY changed)
    Q_PROPERTY(bool desktopShowsCall READ desktopShowsCall NOTIFY changed)
    // --- the layout of the offered width (windowWidth), as HomeScreen.qml draws it
    Q_PROPERTY(bool compact READ compact NOTIFY changed)
    Q_PROPERTY(double sidebarMaximum READ sidebarMaximumWidth NOTIFY changed)
    Q_PROPERTY(double shownSidebarWidth READ shownSidebarWidth NOTIFY changed)
    Q_PROPERTY(bool pageOpen READ pageOpen NOTIFY changed)
    Q_PROPERTY(bool conversationPage READ conversationPage NOTIFY changed)
    Q_PROPERTY(bool bottomBarShown READ bottomBarShown NOTIFY changed)
    Q_PROPERTY(QString widePane READ widePaneName NOTIFY changed)
    Q_PROPERTY(QString compactBody READ compactBodyName NOTIFY changed)
    Q_PROPERTY(QString compactBackground READ compactBackgroundName NOTIFY changed)
    Q_PROPERTY(QString compactPageKey READ compactPageKey NOTIFY changed)
    Q_PROPERTY(bool showBots READ isAdministrator NOTIFY changed)
    Q_PROPERTY(int chatsUnread READ chatsUnread NOTIFY changed)
    Q_PROPERTY(int chatsMentions READ chatsMentions NOTIFY changed)
    Q_PROPERTY(int threadsUnread READ threadsUnread NOTIFY changed)
    Q_PROPERTY(int threadsMentions READ threadsMentions NOTIFY changed)
    Q_PROPERTY(bool miniCallShown READ miniCallShown NOTIFY changed)
    Q_PROPERTY(double miniCallBottom READ miniCallBottom NOTIFY changed)
    Q_PROPERTY(QString archivedLabel READ archivedLabelText NOTIFY changed)
    Q_PROPERTY(QString threadHint READ threadHint CONSTANT)
    Q_PROPERTY(quillora::SwipeBackController *swipeController READ swipeController CONSTANT)

public:
    static constexpr double kInitialSidebarWidth = 320.0;
    // Narrower windows are compact: the call page is pushed over the home.
    static constexpr double kCompactBelow = 600.0;
    // An invited chat is looked for in at most this many archive pages.
    static constexpr int kArchiveLookupPages = 10;

    explicit HomeViewModel(HomeServices services, QObject *parent = nullptr);
    ~HomeViewModel() override;

    // The home went away: stops listening, ends the archive and search stores and every
    // per-chat object (in that order). Also run by the destructor.
    void dispose();
    bool isDisposed() const { return m_disposed; }
    // The first-frame set-up has run.
    bool isAttached() const { return m_chatList != nullptr; }

    // --- state
    RailItem section() const { return m_section; }
    HomePane pane() const { return m_pane; }
    const std::optional<QString> &selectedChatId() const { return m_selectedChatId; }
    // The row of the selected chat: the listed row, else the held one while it was opened in
    // the active workspace; null otherwise.
    ChatListItemPtr selectedRow() const;
    // The same rule for any chat id (the open-chat panes).
    ChatListItemPtr rowOf(const QString &chatId) const;
    double sidebarWidth() const { return m_sidebarWidth; }
    void setSidebarWidth(double width);
    const std::optional<SettingsSection> &settingsSection() const { return m_settingsSection; }
    void setSettingsSection(std::optional<SettingsSection> section);
    // The section's screen closed itself in the detail pane (a password changed): the pane
    // shows "Выберите раздел" again.
    Q_INVOKABLE void closeSettingsSection() { setSettingsSection(std::nullopt); }
    const QSet<QString> &openingContactIds() const { return m_openingContactIds; }
    const std::optional<WorkspaceUser> &openingContact() const { return m_openingContact; }
    const QSet<QString> &knownDirectChatIds() const { return m_knownDirectChatIds; }
    const std::optional<HeldChat> &heldChat() const { return m_heldChat; }
    const std::optional<QString> &messageToOpen() const { return m_messageToOpen; }
    bool searchInChatRequested() const { return m_searchInChatRequested; }
    bool callPageOpen() const { return m_callPageOpen; }
    const QString &threadsQuery() const { return m_threadsQuery; }
    void setThreadsQuery(const QString &query);
    bool threadsByGroup() const { return m_threadsByGroup; }
    void setThreadsByGroup(bool byGroup);
    double windowWidth() const { return m_windowWidth; }
    void setWindowWidth(double width);
    const std::optional<QString> &archiveLookupChatId() const { return m_archiveLookupChatId; }
    bool pushWorkspaceSwitching() const;
    SwipeBackController &swipeBack() { return *m_swipeBack; }
    SwipeBackController *swipeController() const { return m_swipeBack.get(); }

    // --- layout and sections (home_shell.cpp)
    // The signed-in member's workspace role is owner or admin; false when not signed in.
    bool isAdministrator() const;
    bool compact() const;
    double sidebarMaximumWidth() const;
    double shownSidebarWidth() const;
    bool pageOpen() const;
    bool conversationPage() const;
    bool bottomBarShown() const { return compact() && !pageOpen(); }
    PaneInputs paneInputs() const;
    WidePane widePane() const { return widePaneFor(paneInputs()); }
    CompactBody compactBody() const { return compactBodyFor(paneInputs()); }
    CompactBackground compactBackground() const { return compactBackgroundFor(paneInputs()); }
    // "compact-" and the selected chat id, or "compact-root".
    QString compactPageKey() const;
    RailCounters railCounters() const;
    int chatsUnread() const;
    int chatsMentions() const;
    int threadsUnread() const;
    int threadsMentions() const;
    bool miniCallShown() const;
    // The window's top padding plus the nav bar while a conversation is shown.
    Q_INVOKABLE double miniCallTop(double topPadding) const;
    double miniCallBottom() const { return miniCallOverlayBottom(bottomBarShown()); }
    std::optional<QString> archivedLabel() const;
    std::optional<ChatListOutgoingStatus> outgoingStatusOf(const ChatListItem &row) const;
    // The chat list pane of the chats section, or (threads) of the threads section.
    ChatListPaneInputs chatListPaneInputs(RailItem section,
                                          const std::optional<QString> &selectedChatId,
                                          std::optional<double> width);
    quint64 searchGeneration() const { return m_searchGeneration; }
    // The chat list pane of the chats section, or (threadsSection) of the threads section,
    // owned by `owner` and rebuilt whenever something it lists changes.
    Q_INVOKABLE quillora::ChatListPaneModel *newChatListPane(QObject *owner,
                                                             bool threadsSection = false);

    // The rail's and the bottom bar's selection; bots only for administrators.
    void selectSection(RailItem section);
    Q_INVOKABLE void selectSection(const QString &sectionName);
    // The compact page has slid away: back to the chat from an information pane, else to the
    // list.
    Q_INVOKABLE void closeCompactPage();
    // Slides the compact page away (then closeCompactPage runs); closes it at once when no page
    // is attached to slide.
    Q_INVOKABLE void animateCompactBack();
    // Escape, the mouse's back button: leaves an open compact page; false when there is none
    // (the home itself is never popped).
    Q_INVOKABLE bool systemBack();
    // Asked before the system back leaves an open page: false keeps the page (an open
    // conversation ended its selection instead). The last one set holds; it goes with `owner`.
    void setBackGuard(QObject *owner, std::function<bool()> guard);
    // Conversations' scroll positions by key, kept while the home lives.
    Q_INVOKABLE void keepScroll(const QString &key, const QString &position);
    Q_INVOKABLE QString keptScroll(const QString &key) const;
    // The chats section's search field: the people directory and the message search get the
    // text; a non-empty one then loads every remaining chat page, unless a newer edit came.
    Q_INVOKABLE void setCombinedQuery(const QString &text);

    // --- per-chat objects (the panes ask; they never end them)
    TimelineStore *timelineFor(const ChatListItem &chat) { return m_resources.timelineFor(chat); }
    QObject *uploadsFor(const ChatListItem &chat) { return m_resources.uploadsFor(chat); }
    TextEditingModel *draftFor(const QString &chatId) { return m_resources.draftFor(chatId); }
    QObject *mentionDraftFor(const QString &chatId) { return m_resources.mentionDraftFor(chatId); }
    TimelineStore *openTimeline(const QString &chatId) const
    {
        return m_resources.openTimeline(chatId);
    }
    const PerChatResources &resources() const { return m_resources; }
    // Whether the account's cache is attached now: a chat's timeline made from here on queues
    // its sends in the account's durable outbox.
    bool hasAccountCache() const
    {
        return m_services.cacheScope && m_services.cacheScope().durableOutbox != nullptr;
    }
    // GIF search and its picker; null when the root has none.
    GifScope *gifs() const { return m_services.gifs; }
    // Made on first read, ended with the home.
    ArchivedChatsStore &archive();
    MessageSearchStore &messageSearch();
    bool hasArchive() const { return m_archive != nullptr; }
    bool hasMessageSearch() const { return m_messageSearch != nullptr; }

    // Ids of the direct chats among `items`, and of those with a last message.
    static QSet<QString> directChatIds(const QList<ChatListItemPtr> &items);
    static QSet<QString> visibleDirectChatIds(const QList<ChatListItemPtr> &items);

    // A pane of the open chat, owned by `owner`. A `background` pane is the compact layout's
    // conversation beneath an information page; both may live at once over one text.
    Q_INVOKABLE quillora::OpenChatViewModel *newOpenChat(const QString &chatId, QObject *owner,
                                                         bool background = false);

    // --- navigation (home_navigation.cpp)
    // A chat row tapped: select it (the section, the held chat and pushed pages stay).
    Q_INVOKABLE void selectChat(const QString &chatId);
    // The archive row of the chat list.
    Q_INVOKABLE void openArchive();
    // The conversation pane took the one-time requests.
    Q_INVOKABLE void messageOpened();
    Q_INVOKABLE void searchRequestTaken();
    void showListedChat(const QString &chatId, const std::optional<QString> &messageId = {},
                        RailItem section = RailItem::chats);
    void showArchivedChat(const ChatListItem &chat, const std::optional<QString> &workspaceId,
                          RailItem section = RailItem::chats);
    // One of the person's threads, held open in `section` as a click on its row does.
    void showOwnThread(const ChatListItem &thread, RailItem section = RailItem::threads);
    Q_INVOKABLE void openMessage(const QString &chatId, const QString &messageId);
    // One creation per contact at a time; opens the direct chat the chat list answers.
    QCoro::Task<> openContact(WorkspaceUser user);
    Q_INVOKABLE void openUserById(const QString &userId);
    QCoro::Task<> openThread(QString threadId);
    QCoro::Task<> startThread(Message message, std::optional<QString> title);
    QCoro::Task<> openSearchResult(MessageSearchResult result);
    // A new message context store for the hit; the caller owns it and disposes it.
    MessageContextStore *contextFor(const QString &chatId, const QString &messageId);
    // The store of the message context dialog while it is open; null otherwise.
    MessageContextStore *contextDialogStore() const { return m_contextDialogStore; }
    // For a thread with a parent: shows the parent (at a message); empty otherwise.
    std::function<void()> parentOpener(const ChatListItem &chat);
    std::function<void(const QString &messageId)> inParentOpener(const ChatListItem &chat);
    Q_INVOKABLE void newChat();
    Q_INVOKABLE void chatCreated(const QString &chatId);
    Q_INVOKABLE void closePane();
    void openChatInfo(const ChatListItem &chat);
    Q_INVOKABLE void searchThisChat();
    Q_INVOKABLE void chatHiddenFromInfo(const QString &chatId, bool archived);
    // The group information pane found its chat gone.
    Q_INVOKABLE void chatGone();
    QCoro::Task<> followPushLink();
    void followInvitedChat();

    // --- chat actions (home_chat_actions.cpp); failures are toasts
    QCoro::Task<> setPinned(ChatListItem chat);
    // `labelShownAt`: the instant at which the caller worked out the label the person acted
    // on; the command does the opposite of what the chat was then. None: now.
    QCoro::Task<> setMuted(ChatListItem chat, std::optional<Instant> labelShownAt = {});
    QCoro::Task<> archiveChat(ChatListItem chat);
    // The archive screen's unarchive: none on success, else the text it shows.
    QCoro::Task<std::optional<QString>> unarchive(ChatListItem chat);
    QCoro::Task<> leaveChat(ChatListItem chat);
    QCoro::Task<> deleteChat(ChatListItem chat);
    QCoro::Task<> forwardDropped(ChatListItem target, DraggedMessage dragged);
    Q_INVOKABLE void togglePinned(const QString &chatId);
    // `labelShownAtMs`: milliseconds since the epoch; 0 for now.
    Q_INVOKABLE void toggleMuted(const QString &chatId, qint64 labelShownAtMs = 0);
    Q_INVOKABLE void archiveChatById(const QString &chatId);
    Q_INVOKABLE void leaveChatById(const QString &chatId);
    Q_INVOKABLE void deleteChatById(const QString &chatId);

    // --- gazebos (home_gazebo_handoffs.cpp)
    QCoro::Task<> joinGazebo(Gazebo target);
    void switchDesktopGazebo(const Gazebo &target);
    void joinGazeboFromChat(const Gazebo &target);
    // The intent generation noted before asking to leave a running call; none when declined,
    // gone, or overtaken while the question was open.
    QCoro::Task<std::optional<quint64>> confirmedGazeboReplacementIntent(
        QPointer<GazeboCallControl> call, Gazebo target);
    QList<GazeboCallParticipant> participantsFor(const Gazebo &gazebo) const;
    // Pushes the call page; completes when it was taken off again.
    QCoro::Task<> openActiveCall();
    // The gazebo list and the call the home hands gazebos to; null without them.
    GazeboStore *gazeboStore() const { return m_services.gazebos; }
    GazeboCallControl *callControl() const;
    // The wide calls section: the pending gazebo, else the current one; whether its pane shows
    // the call screen (else the empty gazebo pane).
    std::optional<QString> desktopGazeboId() const;
    bool desktopShowsCall() const;

signals:
    // Any change of what the home shows.
    void changed();

private:
    friend class OpenChatViewModel;

    // --- set-up and reactions (home_view_model.cpp)
    void attach();
    void onChatsChanged();
    void refreshDirectoryLinks();
    void closeChat(const QString &chatId);
    void forgetChat(const QString &chatId);
    void rebuild();
    QString sectionName() const { return toName(m_section); }
    QString paneName() const { return toName(m_pane); }
    QString selectedChatIdText() const { return m_selectedChatId.value_or(QString()); }
    bool hasSelectedRow() const { return selectedRow() != nullptr; }
    QString settingsSectionName() const;
    QString openingContactId() const;
    QString openingContactTitle() const;
    QString messageToOpenText() const { return m_messageToOpen.value_or(QString()); }
    QString desktopGazeboIdText() const { return desktopGazeboId().value_or(QString()); }
    QString widePaneName() const { return toName(widePane()); }
    QString compactBodyName() const { return toName(compactBody()); }
    QString compactBackgroundName() const { return toName(compactBackground()); }
    QString archivedLabelText() const { return archivedLabel().value_or(QString()); }
    QString threadHint() const;
    std::optional<QString> ownUserId() const;
    // The signed-in user's display name, else e-mail.
    std::optional<QString> ownName() const;

    // --- navigation (home_navigation.cpp)
    QCoro::Task<> openContactFlow(WorkspaceUser user);
    QCoro::Task<> showThreadFrom(std::function<QCoro::Task<ChatListItem>(QString token)> request);
    QCoro::Task<> openInvitedFromArchive(QPointer<ChatInviteInbox> inbox, QString chatId);
    QCoro::Task<> showContextDialog(MessageSearchResult result);

    // --- chat actions (home_chat_actions.cpp)
    QCoro::Task<> preference(QCoro::Task<std::optional<QString>> pending);
    QCoro::Task<> confirmed(QString confirmLabel, QString message,
                            std::function<QCoro::Task<std::optional<QString>>()> action,
                            QString title);
    void sayWhyItLeft(const ChatDeparture &departure);
    void refreshReadArchive(const QString &chatId);
    void runAction(QCoro::Task<> action, const char *what);
    ChatListItemPtr listedOrHeld(const QString &chatId) const;

    // --- gazebos (home_gazebo_handoffs.cpp)
    void onGazeboCallChanged();
    bool inCallWith(const GazeboCallControl &call, const Gazebo &target) const;
    bool isNarrow() const { return m_windowWidth < kCompactBelow; }
    QCoro::Task<> switchDesktopGazeboAfterConfirmation(Gazebo target);
    QCoro::Task<> joinGazeboFromChatAfterConfirmation(Gazebo target);
    void optimisticallyMoveSidebarPresence(GazeboCallControl &call, const Gazebo &target);
    void showTerminalNotice(QPointer<GazeboCallControl> call, QString message);

    HomeServices m_services;
    PerChatResources m_resources;
    std::unique_ptr<SwipeBackController> m_swipeBack;
    QPointer<QObject> m_backGuardOwner;
    std::function<bool()> m_backGuard;
    QHash<QString, QString> m_keptScroll;
    ArchivedChatsStore *m_archive = nullptr;
    MessageSearchStore *m_messageSearch = nullptr;

    // Navigation.
    RailItem m_section = RailItem::chats;
    std::optional<QString> m_selectedChatId;
    double m_sidebarWidth = kInitialSidebarWidth;
    std::optional<SettingsSection> m_settingsSection;
    HomePane m_pane = HomePane::conversation;
    QSet<QString> m_openingContactIds;
    std::optional<WorkspaceUser> m_openingContact;
    QSet<QString> m_knownDirectChatIds;
    std::optional<HeldChat> m_heldChat;
    std::optional<QString> m_messageToOpen;
    bool m_searchInChatRequested = false;
    QString m_threadsQuery;
    bool m_threadsByGroup = false;
    double m_windowWidth = 0;
    quint64 m_searchGeneration = 0;

    // Listened to after the first frame.
    ChatListStore *m_chatList = nullptr;
    QPointer<GazeboCallControl> m_call;
    QPointer<PushInbox> m_pushInbox;
    QPointer<ChatInviteInbox> m_chatInvites;
    std::unique_ptr<PushLinkFollower> m_pushLinks;
    std::optional<QString> m_archiveLookupChatId;
    QPointer<MessageContextStore> m_contextDialogStore;
    QMetaObject::Connection m_chatListListener;
    QMetaObject::Connection m_callListener;
    QMetaObject::Connection m_pushLinkListener;
    QMetaObject::Connection m_invitedChatListener;
    QMetaObject::Connection m_closedSubscription;
    QMetaObject::Connection m_revokedSubscription;
    QMetaObject::Connection m_archiveSubscription;
    QMetaObject::Connection m_departureSubscription;

    // Open-chat panes whose DraftSync follows each chat's composer text.
    QHash<QString, int> m_draftFollowers;

    // The call.
    bool m_callPageOpen = false;
    bool m_callWasActive = false;
    std::optional<QString> m_toastedTerminalMessage;
    bool m_terminalToastPending = false;

    bool m_disposed = false;
};

} // namespace quillora
