#pragma once
// What the group information pane shows of one group: its details with the caller's
// capabilities, the roster read page by page with the members' presence kept current, and the
// group's administration commands (add people or bots, change a role, remove a member, hand
// over ownership, save title, description and avatar). It follows the group's realtime events
// and reloads on roster and settings changes, at most one reload running plus one queued.
// When the signed-in user loses the group (removed from it, or the chat is gone for them) it
// calls the owner's access-lost callback, possibly more than once.
//
// Late answers: every step checks after each wait that the store was not disposed and that no
// newer load started; a dropped answer changes no data. Busy marks and the saving and
// loading-more flags are always released again (unless the store was disposed), so a load
// during a command never leaves a member busy for good.

#include "core/async/operation_fence.h"
#include "core/async/subscriptions.h"
#include "core/identity/command_ids.h"
#include "core/net/access_token.h"
#include "core/util/cursor_walk.h"
#include "core/util/load_phase.h"
#include "features/chats/data/chats_api.h"
#include "features/chats/domain/chat_member.h"
#include "features/chats/domain/group_chat_details.h"
#include "features/realtime/domain/socket_event.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace quillora {

class RealtimeConnection;

using GroupPhase = LoadPhase;

class GroupStore : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString phase READ phaseName NOTIFY changed)
    Q_PROPERTY(QString error READ errorText NOTIFY changed)
    Q_PROPERTY(bool loadingMore READ isLoadingMore NOTIFY changed)
    Q_PROPERTY(bool saving READ isSaving NOTIFY changed)

public:
    using TokenProvider = AccessTokenGetter;
    using Revalidate = std::function<QCoro::Task<>()>;

    // A roster that keeps handing out cursors is followed for at most this many pages.
    static constexpr int kMaxRosterPages = 1000;

    // Subscribes to the connection's events at once. `currentUserId` is "" when unknown.
    GroupStore(ChatsApi &api, QString chatId, QString currentUserId,
               std::function<void()> onAccessLost, Revalidate revalidate,
               RealtimeConnection &realtime, TokenProvider sessionToken,
               CommandIds::Generator newCommandId = {}, QObject *parent = nullptr);
    ~GroupStore() override;

    // Reads the details and the first roster page afresh.
    QCoro::Task<> load();
    // Reads the next roster page. A failure reaches the caller after loadingMore is reset.
    QCoro::Task<> loadMore();

    // Each returns the text to show, or none on success or when nothing was sent.
    QCoro::Task<std::optional<QString>> setRole(QString userId, QString role);
    QCoro::Task<std::optional<QString>> removeMember(QString userId);
    QCoro::Task<std::optional<QString>> transferOwnership(QString userId);
    QCoro::Task<std::optional<QString>> addMembers(QStringList userIds);
    QCoro::Task<std::optional<QString>> addBots(QStringList botIds);
    // An empty description clears it; `removeAvatar` drops the avatar, else
    // `avatarAttachmentId` (when given) replaces it.
    QCoro::Task<std::optional<QString>> save(QString title, QString description,
                                             std::optional<QString> avatarAttachmentId,
                                             bool removeAvatar);

    // Ends the store: the subscription is cut; running work completes without effect.
    void dispose();

    const QString &chatId() const { return m_chatId; }
    GroupPhase phase() const { return m_phase; }
    const std::optional<QString> &error() const { return m_error; }
    const std::optional<GroupChatDetails> &details() const { return m_details; }
    // The roster in ChatMember::compare order.
    const std::vector<ChatMember> &members() const;
    const std::optional<QString> &nextCursor() const { return m_nextCursor; }
    bool isLoadingMore() const { return m_loadingMore; }
    bool isSaving() const { return m_saving; }
    bool isBusy(const QString &userId) const { return m_busy.contains(userId); }
    bool isSelf(const QString &userId) const { return userId == m_currentUserId; }
    const QSet<QString> &busy() const { return m_busy; }
    bool isDisposed() const { return m_disposed; }

signals:
    void changed();

private:
    QString phaseName() const { return toName(m_phase); }
    QString errorText() const { return m_error.value_or(QString()); }

    std::optional<QString> session() const;
    // Static: an answer that reaches a destroyed store asks only its QPointer.
    static bool alive(const QPointer<GroupStore> &self) { return self && !self->m_disposed; }
    // The details and the first roster page; none when the generation moved in between.
    struct Snapshot {
        GroupChatDetails details;
        ChatMemberPage firstPage;
    };
    QCoro::Task<std::optional<Snapshot>> readSnapshot(QString token, quint64 generation);
    void adopt(Snapshot snapshot);
    void requestReload();
    QCoro::Task<> runReloads();
    QCoro::Task<> runReload();

    // One command: marks `busyIds` busy (or the store saving), sends, applies the success
    // (reading the group again when a newer load started meanwhile) and releases the marks.
    // Nothing is sent while any of them is taken.
    using Send = std::function<QCoro::Task<>(QString token)>;
    using Apply = std::function<void()>;
    QCoro::Task<std::optional<QString>> runCommand(QStringList busyIds, bool saving, Send send,
                                                   Apply applied);
    // The text a failed command returns (revalidating after a session failure).
    std::optional<QString> commandFailure(const ChatsApiException &failure);
    bool anyBusy(const QStringList &ids) const;
    void markBusy(const QStringList &ids, bool busy);

    void onEvent(const SocketEvent &event);
    void applyPresence(const Json &data);
    void notify();

    ChatsApi &m_api;
    QString m_chatId;
    QString m_currentUserId;
    std::function<void()> m_onAccessLost;
    Revalidate m_revalidate;
    TokenProvider m_sessionToken;
    CommandIds::Generator m_newCommandId;

    GroupPhase m_phase = GroupPhase::idle;
    std::optional<QString> m_error;
    std::optional<GroupChatDetails> m_details;
    QHash<QString, ChatMember> m_roster;
    mutable std::optional<std::vector<ChatMember>> m_sorted;
    std::optional<QString> m_nextCursor;
    CursorWalk m_rosterWalk{kMaxRosterPages};
    bool m_loadingMore = false;
    bool m_saving = false;
    QSet<QString> m_busy;
    OperationFence m_generation;
    quint64 m_rosterEpoch = 0;
    bool m_reloadRunning = false;
    bool m_reloadAgain = false;
    Subscriptions m_eventSubscription;
    bool m_disposed = false;
};

} // namespace quillora
