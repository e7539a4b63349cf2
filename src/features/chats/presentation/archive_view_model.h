#pragma once
// The archive screen: the workspace's archived chats from the home's archive store, read again
// every time the screen opens and paged as the list nears its end, and the return of a chat
// from the archive through the home's callback (one return per chat at a time; a failure is a
// toast and the row comes back).
//
// The screen's QML owns it. Every coroutine takes `QPointer self(this)` before its first await
// and checks `!self || m_disposed` after each one.

#include "features/chats/domain/chat_list_item.h"
#include "features/chats/presentation/archived_chats_model.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QSet>

#include <functional>
#include <optional>

namespace quillora {

class ArchivedChatsStore;
class Overlays;

// The archived rows with the return in flight of each.
class ArchiveRowsModel : public ArchivedChatsModel {
    Q_OBJECT
public:
    enum ArchiveRole { ReturningRole = ThreadCreatedByRole + 100 };
    ArchiveRowsModel(ArchivedChatsStore &store, Clock &clock, const QSet<QString> &returning,
                     QObject *parent = nullptr);
    QHash<int, QByteArray> roleNames() const override;
    void returningChanged(const QString &chatId);

protected:
    QVariant valueOf(const ChatListItem &chat, int role) const override;

private:
    const QSet<QString> &m_returning;
};

class ArchiveViewModel : public QObject {
    Q_OBJECT
    // "loading", "failed", "empty" or "rows".
    Q_PROPERTY(QString body READ body NOTIFY changed)
    Q_PROPERTY(QString noticeText READ noticeText NOTIFY changed)
    Q_PROPERTY(QAbstractItemModel *rows READ rows CONSTANT)

public:
    // None on success (the home has removed the row), else the text to show.
    using Unarchive = std::function<QCoro::Task<std::optional<QString>>(ChatListItem)>;

    static constexpr double kPagingDistance = 200;

    ArchiveViewModel(ArchivedChatsStore &store, Unarchive unarchive, Overlays *overlays,
                     Clock &clock, QObject *parent = nullptr);
    ~ArchiveViewModel() override;

    QString body() const;
    QString noticeText() const;
    QAbstractItemModel *rows() { return &m_rows; }
    const ArchiveRowsModel &rowsModel() const { return m_rows; }
    bool isReturning(const QString &chatId) const { return m_returning.contains(chatId); }

    // The screen's first frame is up: the first page again.
    Q_INVOKABLE void shown();
    // "Повторить".
    Q_INVOKABLE void retry();
    // A scroll notification of the vertical list.
    Q_INVOKABLE void scrolled(double offset, double maxExtent);
    Q_INVOKABLE void returnChat(const QString &chatId);
    Q_INVOKABLE void close();
    Q_INVOKABLE void dispose();

    QCoro::Task<> unarchive(ChatListItem chat);

signals:
    void changed();
    void closed();

private:
    QPointer<ArchivedChatsStore> m_store;
    Unarchive m_unarchive;
    Overlays *m_overlays;
    QSet<QString> m_returning;
    ArchiveRowsModel m_rows;
    bool m_disposed = false;
};

} // namespace quillora
