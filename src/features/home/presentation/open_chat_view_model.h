#pragma once
// The pane of one open chat in the home screen: it borrows the chat's per-chat objects from the
// home (timeline, upload tray, composer text, mention draft), keeps the composer and the
// server draft in step through its own DraftSync, works out the signed-in user's rights there
// (a thread's come from its parent group), finds the other person of a direct chat and the root
// message of a thread, runs the thread commands and starts forwarding. It gives the
// conversation view every input it needs; the view owns none of them.
//
// One per pane, keyed by the chat id; the compact layout's conversation beneath an information
// page is a second one over the same composer text (`background`), which then leaves the text
// as it is instead of restoring the server draft into it.

#include "core/async/subscriptions.h"
#include "core/util/text_editing_model.h"
#include "features/chats/data/chat_list_store.h"
#include "features/chats/domain/chat_member_page.h"
#include "features/gazebos/domain/gazebo.h"
#include "features/home/presentation/home_services.h"
#include "features/messages/data/timeline_store.h"
#include "features/messages/domain/message.h"
#include "features/conversation/presentation/conversation_view_model.h"
#include "features/conversation/presentation/thread_controls.h"
#include "features/users/domain/workspace_user.h"

#include <QCoroTask>
#include <QAbstractItemModel>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

namespace quillora {

class DraftSync;
class HomeViewModel;
class MessageContextStore;

class OpenChatViewModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString chatId READ chatId CONSTANT)
    Q_PROPERTY(bool background READ isBackground CONSTANT)
    Q_PROPERTY(bool hasChat READ hasChat NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString kind READ kindName NOTIFY changed)
    Q_PROPERTY(bool isThread READ isThread NOTIFY changed)
    Q_PROPERTY(QObject *timeline READ timelineObject NOTIFY changed)
    // The conversation view of this chat; null until the timeline exists.
    Q_PROPERTY(quillora::ConversationViewModel *conversation READ conversation NOTIFY changed)
    Q_PROPERTY(QObject *uploads READ uploads NOTIFY changed)
    Q_PROPERTY(QObject *composer READ composerObject CONSTANT)
    Q_PROPERTY(QObject *mentionDraft READ mentionDraft CONSTANT)
    Q_PROPERTY(QObject *typing READ typingObject CONSTANT)
    Q_PROPERTY(QObject *directory READ directoryObject CONSTANT)
    Q_PROPERTY(QString currentUserId READ currentUserIdText NOTIFY changed)
    Q_PROPERTY(QString directColleagueId READ directColleagueId NOTIFY changed)
    Q_PROPERTY(bool groupAdmin READ groupAdmin NOTIFY changed)
    Q_PROPERTY(bool canModerate READ canModerate NOTIFY changed)
    Q_PROPERTY(bool canPin READ canPin NOTIFY changed)
    Q_PROPERTY(bool hasMemberLookup READ hasMemberLookup NOTIFY changed)
    Q_PROPERTY(QString messageToReveal READ messageToRevealText NOTIFY changed)
    Q_PROPERTY(bool searchRequested READ searchRequested NOTIFY changed)
    Q_PROPERTY(bool hasBack READ hasBack NOTIFY changed)
    // Threads (the thread controls' values until those controls take them over).
    Q_PROPERTY(bool hasParent READ hasParent NOTIFY changed)
    Q_PROPERTY(QString parentTitle READ parentTitleText NOTIFY changed)
    Q_PROPERTY(bool hasThreadRoot READ hasThreadRoot NOTIFY changed)
    Q_PROPERTY(bool canOpenRoot READ canOpenRoot NOTIFY changed)
    Q_PROPERTY(bool canRenameThread READ canRenameThread NOTIFY changed)
    Q_PROPERTY(bool threadJoined READ threadJoined NOTIFY changed)
    Q_PROPERTY(QString threadNotify READ threadNotify NOTIFY changed)

public:
    // Made by HomeViewModel::newOpenChat.
    OpenChatViewModel(HomeViewModel &home, QString chatId, bool background, QObject *parent);
    ~OpenChatViewModel() override;

    // The pane went away: its DraftSync is disposed and its standing subscription cancelled.
    // The per-chat objects stay with the home.
    void dispose();
    bool isDisposed() const { return m_disposed; }

    // --- inputs of the conversation view
    const QString &chatId() const { return m_chatId; }
    bool isBackground() const { return m_background; }
    // The chat's row as the home selects it; null while the chat is not shown.
    ChatListItemPtr chat() const;
    bool hasChat() const { return chat() != nullptr; }
    QString title() const;
    QString kindName() const;
    bool isThread() const;
    // The chat that decides rights and members: a thread's parent, else the chat itself.
    QString rightsChatId() const;
    // None until a row was found (the view then shows nothing).
    TimelineStore *timeline() const { return m_timeline; }
    ConversationViewModel *conversation() const { return m_conversation; }
    // Everything the conversation view is made with, as it stands now.
    ConversationInputs conversationInputs();
    QObject *uploads() const { return m_uploads; }
    TextEditingModel *composer() const { return m_composer; }
    QObject *mentionDraft() const { return m_mentionDraft; }
    DraftSync *draftSync() const { return m_draftSync; }
    std::optional<QString> currentUserId() const;
    // A direct chat's other person: the directory's, else the one found before.
    std::optional<WorkspaceUser> directColleague() const;
    bool groupAdmin() const { return m_groupAdmin; }
    // A workspace owner or admin, else an owner or admin of the chat that decides rights.
    bool canModerate() const;
    bool canPin() const { return m_canPin; }
    bool hasMemberLookup() const;
    // One page of the members of rightsChatId(); fails for a direct chat.
    QCoro::Task<ChatMemberPage> membersPage(std::optional<QString> cursor);
    const std::optional<QString> &messageToReveal() const;
    bool searchRequested() const;
    bool hasBack() const { return bool(m_back); }
    // The compact layout's way back; none in the wide layout.
    void setBack(std::function<void()> back);
    // The pane's own way back (QML): `backRequested` when the conversation leaves.
    Q_INVOKABLE void useBack(bool shown);
    // A new message context store around a message of this chat; the caller owns it.
    MessageContextStore *contextFor(const QString &messageId);

    // --- the conversation view's actions
    Q_INVOKABLE void takeMessageToReveal();
    Q_INVOKABLE void takeSearchRequest();
    Q_INVOKABLE void openInfo();
    Q_INVOKABLE void back();
    Q_INVOKABLE void openUser(const QString &userId);
    Q_INVOKABLE void openThread(const QString &threadId);
    QCoro::Task<> startThread(Message message, std::optional<QString> title);
    void joinGazebo(const Gazebo &gazebo);
    // The send reports, handed to the DraftSync; an empty `replyTo` is none.
    Q_INVOKABLE void sending(const QString &clientId, const QString &text, const QString &replyTo);
    Q_INVOKABLE void sent(const QString &clientId);
    Q_INVOKABLE void sendFailed(const QString &clientId);
    Q_INVOKABLE void retried(const QString &clientId);
    QCoro::Task<> forward(Message message);
    QCoro::Task<> forwardMany(QList<Message> messages);

    // --- threads
    bool hasParent() const;
    std::optional<QString> parentTitle() const;
    const std::optional<Message> &threadRoot() const { return m_threadRoot; }
    bool hasThreadRoot() const { return m_threadRoot.has_value(); }
    bool canOpenRoot() const;
    // A group admin of the parent, or the thread's creator.
    bool canRenameThread() const;
    bool threadJoined() const;
    QString threadNotify() const;
    // The thread's values and commands in one value; none for other chats.
    std::optional<ThreadControls> threadControls();
    Q_INVOKABLE void openParent();
    Q_INVOKABLE void openRoot();
    // Each answers none on success, else the text to show.
    QCoro::Task<std::optional<QString>> setThreadNotify(QString level);
    QCoro::Task<std::optional<QString>> setThreadFollowed(bool follow);
    QCoro::Task<std::optional<QString>> renameThread(QString title);

signals:
    void changed();
    void backRequested();

private:
    void follow();
    void dependenciesChanged();
    void startOnce(const ChatListItem &row);
    QCoro::Task<> resolveDirectUser();
    QCoro::Task<> readGroupRole();
    QCoro::Task<> readThreadRoot();
    using ThreadCall = std::function<QCoro::Task<ChatListItem>(QString token)>;
    QCoro::Task<std::optional<QString>> threadCommand(ThreadCall run);
    HomeServices &services() const { return m_services; }
    QObject *timelineObject() const;
    QObject *composerObject() const;
    QObject *typingObject() const;
    QObject *directoryObject() const;
    QString currentUserIdText() const { return currentUserId().value_or(QString()); }
    QString directColleagueId() const;
    QString messageToRevealText() const { return messageToReveal().value_or(QString()); }
    QString parentTitleText() const { return parentTitle().value_or(QString()); }
    void notify();

    QPointer<HomeViewModel> m_home;
    // The root's services outlive the pane, also when the home goes first.
    mutable HomeServices m_services;
    QString m_chatId;
    bool m_background = false;
    std::function<void()> m_back;

    QPointer<TimelineStore> m_timeline;
    QPointer<ConversationViewModel> m_conversation;
    QPointer<QObject> m_uploads;
    QPointer<TextEditingModel> m_composer;
    QPointer<QObject> m_mentionDraft;
    DraftSync *m_draftSync = nullptr;
    std::optional<WorkspaceUser> m_foundColleague;
    bool m_groupAdmin = false;
    bool m_canPin = false;
    std::optional<Message> m_threadRoot;
    bool m_started = false;
    bool m_disposed = false;
    bool m_updatingConversation = false;
    Subscriptions m_dependencies;
    QMetaObject::Connection m_standingSubscription;
};

} // namespace quillora
