#pragma once
// The rows of the chat list pane: the chat-list store's rows in list order (pinned first, then
// the latest activity). The model follows the store change by change: a row that takes another
// place is one row move, a changed row one dataChanged naming the roles that changed, new and
// gone chats are row inserts and removals. It never resets.

#include "features/chats/data/chat_list_store.h"

#include <QAbstractListModel>
#include <QPointer>

namespace quillora {

class Clock;

class ChatListModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        KindRole,             // "direct", "group", "channel", "thread" or "unknown"
        TitleRole,
        PinnedRole,
        MutedRole,            // muted now (a timed mute that ended reads false)
        ArchivedRole,
        UnreadCountRole,
        MentionCountRole,
        LastActivityAtRole,   // QDateTime, UTC
        TimeLabelRole,        // "HH:mm", "Вчера" or "dd.MM"
        PreviewRole,          // the preview line; empty without a last message
        HasLastMessageRole,
        SenderIdRole,         // of the last message; empty for a system notice
        SenderNameRole,
        ReceiptRole,          // "sent", "delivered", "read" or empty
        InitialsRole,
        AvatarColorRole,      // QColor
        AvatarUrlRole,        // empty without a picture
        HasDraftRole,
        DraftTextRole,
        ExternalRole,
        HostWorkspaceNameRole,
        AccessTypeRole,       // "public", "private" or empty
        HasGazeboRole,
        AccessibleNameRole,   // the whole row for a screen reader: title, preview, unread count
    };
    Q_ENUM(Role)

    // `clock` gives the time that time labels and timed mutes are read at.
    ChatListModel(ChatListStore &store, Clock &clock, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return static_cast<int>(m_rows.size()); }
    // The row shown at `row`; null outside the rows.
    ChatListItemPtr chatAt(int row) const;
    Q_INVOKABLE QString chatIdAt(int row) const;
    // -1 when the chat is not shown.
    Q_INVOKABLE int rowOf(const QString &chatId) const;
    // The day changed (or a timed mute may have ended): time labels and mute marks are read
    // again.
    Q_INVOKABLE void refreshTimes();

    // The value of a role for a row, as data() gives it.
    QVariant valueOf(const ChatListItem &chat, int role) const;
    // The roles whose values differ between two versions of one chat.
    QList<int> changedRoles(const ChatListItem &before, const ChatListItem &after) const;

signals:
    void countChanged();

private:
    void follow();
    void insertAll(const QList<ChatListItemPtr> &next);
    bool moveSingle(const QList<ChatListItemPtr> &next);
    void reorder(const QList<ChatListItemPtr> &next);
    void removeMissing(const QHash<QString, qsizetype> &target);
    void moveRow(qsizetype from, qsizetype to);
    void adoptVersions(const QList<ChatListItemPtr> &next);
    qsizetype indexOf(const QString &chatId) const;

    QPointer<ChatListStore> m_store;
    Clock &m_clock;
    // The version of each chat that the rows show, in row order.
    QList<ChatListItemPtr> m_rows;
};

} // namespace quillora
