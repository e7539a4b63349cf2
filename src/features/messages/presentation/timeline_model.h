#pragma once
// The rows of a chat's conversation view: the timeline's messages, newest first (row 0 is the
// newest message; the list lays out bottom to top). The model follows the timeline change by
// change: a new message is one row insert, an edit or a reaction one dataChanged naming the
// roles that changed, a message that takes another place (a pending copy that the server
// sequenced) one row move, a deletion by the server one dataChanged; only removals remove rows.
// It never resets.

#include "features/messages/data/timeline_order.h"
#include "features/messages/domain/message.h"

#include <QAbstractListModel>
#include <QHash>
#include <QPointer>
#include <QSet>
#include <QString>

#include <vector>

namespace quillora {

class TimelineStore;

class TimelineModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        SequenceRole,
        SenderIdRole,
        SenderNameRole,
        ContentTypeRole,
        TextRole,
        CreatedAtRole,
        EditedRole,
        DeletedRole,
        DeliveryRole,
        RevisionRole,
        ReactionsRole,
        ReplyRole,
        ForwardRole,
        ThreadRole,
        MineRole,
        ReceiptRole,
    };
    Q_ENUM(Role)

    explicit TimelineModel(TimelineStore &store, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return static_cast<int>(m_order.size()); }
    // The message shown at a row; null outside the rows.
    const Message *messageAt(int row) const;
    Q_INVOKABLE QString idAt(int row) const;
    // -1 when the message is not shown.
    Q_INVOKABLE int rowOf(const QString &id) const;

    // The roles whose values differ between two versions of one message.
    static QList<int> changedRoles(const Message &before, const Message &after);

signals:
    void countChanged();

private:
    void follow(const QSet<QString> &ids);
    void removeShown(const std::vector<QString> &ids);
    void moveRow(const Message &message, const QList<int> &roles);
    void insertShown(std::vector<Message> messages);
    void changeAllRows(const QList<int> &roles);
    int rowOfIndex(std::size_t index) const { return count() - 1 - static_cast<int>(index); }
    std::size_t indexOf(const QString &id) const;

    QPointer<TimelineStore> m_store;
    // Ascending message order; row r shows the entry at size - 1 - r.
    TimelineOrder m_order;
    // The version of each message that the rows show.
    QHash<QString, Message> m_shown;
};

} // namespace quillora
