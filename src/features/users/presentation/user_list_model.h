#pragma once
// The visible list of the user directory for QML: the roster, or the search results while a
// query is set, in the directory's order. A replaced list (the directory's `revision` moved:
// roster loaded, query changed, results arrived) resets the model; everything else arrives
// change by change: rows of a next page are inserted, rows that leave are removed, and a
// presence, profile or stale-mark change is one dataChanged naming the roles that changed.
// The directory's state and operations are passed through for the screen.

#include "features/users/domain/workspace_user.h"

#include <QAbstractListModel>
#include <QDateTime>
#include <QPointer>
#include <QString>

#include <vector>

namespace quillora {

class UserDirectoryStore;

class UserListModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    Q_PROPERTY(QString phase READ phase NOTIFY stateChanged)
    Q_PROPERTY(QString error READ error NOTIFY stateChanged)
    Q_PROPERTY(QString moreError READ moreError NOTIFY stateChanged)
    Q_PROPERTY(QString query READ query NOTIFY stateChanged)
    Q_PROPERTY(bool searching READ searching NOTIFY stateChanged)
    Q_PROPERTY(QString searchError READ searchError NOTIFY stateChanged)
    Q_PROPERTY(bool searchActive READ searchActive NOTIFY stateChanged)
    Q_PROPERTY(bool loadingMore READ loadingMore NOTIFY stateChanged)
    Q_PROPERTY(bool hasMore READ hasMore NOTIFY stateChanged)
    Q_PROPERTY(bool empty READ empty NOTIFY stateChanged)
public:
    enum Role {
        UserIdRole = Qt::UserRole + 1,
        TitleRole,
        InitialsRole,
        AnonymousRole,
        DisplayNameRole,
        FirstNameRole,
        LastNameRole,
        EmailRole,
        AvatarUrlRole,
        WorkspaceRoleRole,
        JobTitleRole,
        AboutRole,
        PresenceRole,
        ConnectedRole,
        LastSeenAtRole,
        PresenceStaleRole,
        DirectChatIdRole,
        AvatarColorRole, // UserRowView: the identity colour of the id
        SubtitleRole,    // UserRowView: the e-mail when it differs from the title, else null
    };
    Q_ENUM(Role)

    explicit UserListModel(UserDirectoryStore &store, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return static_cast<int>(m_rows.size()); }
    QString phase() const;
    QString error() const;
    QString moreError() const;
    QString query() const;
    bool searching() const;
    QString searchError() const;
    bool searchActive() const;
    bool loadingMore() const;
    bool hasMore() const;
    bool empty() const;

    // The person shown at a row; null outside the rows.
    const WorkspaceUser *userAt(int row) const;
    Q_INVOKABLE QString userIdAt(int row) const;
    // -1 when the person is not shown.
    Q_INVOKABLE int rowOf(const QString &userId) const;

    Q_INVOKABLE void load();
    Q_INVOKABLE void loadMore();
    Q_INVOKABLE void setQuery(const QString &text);
    Q_INVOKABLE void retrySearch();

    struct Row {
        WorkspaceUser user;
        bool stale = false;
    };
    // The roles whose values differ between two versions of one row.
    static QList<int> changedRoles(const Row &before, const Row &after);

signals:
    void countChanged();
    void stateChanged();

private:
    void sync();
    void syncRows();
    std::vector<Row> rowsOfStore() const;
    void reset(std::vector<Row> rows);

    QPointer<UserDirectoryStore> m_store;
    std::vector<Row> m_rows;
    qint64 m_revision = 0;
};

} // namespace quillora
