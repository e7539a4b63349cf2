#pragma once
// The home's information pane of a group, channel or thread: it makes the small stores the
// group information screen shows (the group with its roster, the attachment catalogue, the
// workspace's bots through a client of its own, and on request the guest invites, the group's
// threads and the full attachments screen's catalogue), hands them with the chat list's
// actions to the screen, and ends them when it goes away.
//
// Loss of access (reported by the group store or any attachment store) closes the pane once.
// The bots follow the workspace: a change empties them at once and an answer for the old
// workspace is dropped (a generation). Mute follows the row's raw `muted` flag.
//
// Every coroutine takes `QPointer self(this)` before its first await and checks
// `!self || m_disposed` after each one before touching a member.

#include "features/bots/domain/bot_record.h"
#include "features/chats/data/chat_attachment_store.h"
#include "features/chats/data/group_store.h"
#include "features/chats/domain/chat_list_item.h"
#include "features/home/presentation/info_pane_services.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace quillora {

class BotsApi;
class GroupThreadsStore;
class WorkspaceInvitesStore;

class GroupInfoPaneViewModel : public QObject {
    Q_OBJECT
    Q_MOC_INCLUDE("features/chats/data/group_threads_store.h")
    Q_MOC_INCLUDE("features/workspace/data/workspace_invites_store.h")
    Q_PROPERTY(QString chatId READ chatId CONSTANT)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    // The screen shows nothing until the group store exists.
    Q_PROPERTY(bool ready READ isReady NOTIFY changed)
    Q_PROPERTY(bool muted READ muted NOTIFY changed)
    Q_PROPERTY(bool accessLost READ accessLost NOTIFY changed)
    Q_PROPERTY(quillora::GroupStore *group READ groupStore NOTIFY changed)
    Q_PROPERTY(quillora::ChatAttachmentStore *attachments READ attachments NOTIFY changed)
    Q_PROPERTY(QStringList botNames READ botNames NOTIFY changed)
    Q_PROPERTY(quillora::ChatAttachmentStore *attachmentsPage READ attachmentsPage NOTIFY changed)

public:
    // The key of the full attachments screen on the page stack.
    static inline const QString kAttachmentsPageKey = QStringLiteral("chat-attachments-screen");

    GroupInfoPaneViewModel(InfoPaneServices services, ChatListItem row, InfoPaneActions actions,
                           QObject *parent = nullptr);
    ~GroupInfoPaneViewModel() override;

    // The pane is shown: makes its stores (once) and starts reading; from then on it follows
    // the sign-in state for the workspace of its bots.
    void show();
    // The pane went away: ends its stores and closes the bots client. Also run by the
    // destructor.
    void dispose();
    bool isDisposed() const { return m_disposed; }

    const QString &chatId() const { return m_row.id; }
    QString title() const;
    bool isReady() const { return m_group != nullptr; }
    // The row's raw `muted` flag (false when the list does not hold the chat).
    bool muted() const;
    bool accessLost() const { return m_accessLost; }
    GroupStore *groupStore() const { return m_group; }
    ChatAttachmentStore *attachments() const { return m_attachments; }
    const std::vector<BotRecord> &bots() const { return m_bots; }
    QStringList botNames() const;
    const std::optional<QString> &botsWorkspaceId() const { return m_workspaceId; }
    quint64 botsGeneration() const { return m_botsGeneration; }
    // The catalogue of the full attachments screen while it is open; null otherwise.
    ChatAttachmentStore *attachmentsPage() const { return m_attachmentsPage; }

    // --- builders the screen calls; the caller (owner) owns what they make
    Q_INVOKABLE quillora::WorkspaceInvitesStore *newGuestInvites(QObject *owner);
    Q_INVOKABLE quillora::GroupThreadsStore *newThreads(QObject *owner);

    // --- actions; failures are toasts
    QCoro::Task<> toggleMute();
    QCoro::Task<> leave();
    QCoro::Task<> deleteChat();
    // Pushes the full attachments screen over a catalogue of its own; completes once it closed.
    QCoro::Task<> openAttachments();
    Q_INVOKABLE void toggleMuteNow();
    Q_INVOKABLE void leaveNow();
    Q_INVOKABLE void deleteNow();
    Q_INVOKABLE void openAttachmentsNow();
    // The attachments screen's message: closes that screen, opens the chat at the message.
    Q_INVOKABLE void openAttachmentMessage(const QString &messageId);
    Q_INVOKABLE void close();
    Q_INVOKABLE void searchThisChat();
    Q_INVOKABLE void openMessage(const QString &messageId);
    Q_INVOKABLE void openThread(const QString &threadId);

signals:
    void changed();

private:
    void followWorkspace();
    std::optional<QString> currentWorkspaceId() const;
    QCoro::Task<> loadBots(std::shared_ptr<BotsApi> api, QString token, quint64 generation);
    ChatAttachmentStore *newAttachmentStore();
    void onAccessLost();

    InfoPaneServices m_services;
    ChatListItem m_row;
    InfoPaneActions m_actions;

    QPointer<GroupStore> m_group;
    QPointer<ChatAttachmentStore> m_attachments;
    QPointer<ChatAttachmentStore> m_attachmentsPage;
    std::shared_ptr<BotsApi> m_botsClient;
    std::optional<QString> m_workspaceId;
    quint64 m_botsGeneration = 0;
    std::vector<BotRecord> m_bots;
    QMetaObject::Connection m_authConnection;
    bool m_shown = false;
    bool m_accessLost = false;
    bool m_disposed = false;
};

} // namespace quillora
