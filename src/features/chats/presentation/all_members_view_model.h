#pragma once
// The all-members dialog: "Все участники (N)" with the server's count, a search over the
// loaded roster's names, paging near the end, and every row's commands handed back to the
// group information screen, whose questions and toasts appear above the dialog while it stays
// open. It holds no copy of the roster: the rows follow the group store change by change.
// AllMembersDialog.qml lays it out.

#include <QObject>
#include <QPointer>
#include <QSortFilterProxyModel>

namespace quillora {

class GroupInfoViewModel;

// The paging distance of the dialog's list, in pixels from its end.
inline constexpr double kAllMembersPagingDistance = 200;

class AllMembersViewModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY changed)
    Q_PROPERTY(QObject *rows READ rows CONSTANT)
    Q_PROPERTY(int shownCount READ shownCount NOTIFY changed)
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY changed)
    Q_PROPERTY(bool hasNextPage READ hasNextPage NOTIFY changed)
    Q_PROPERTY(QObject *screen READ screenObject CONSTANT)

public:
    explicit AllMembersViewModel(GroupInfoViewModel &screen, QObject *parent = nullptr);

    QString title() const;
    const QString &query() const { return m_query; }
    void setQuery(const QString &query);
    QSortFilterProxyModel *rowsModel() const { return m_rows; }
    QObject *rows() const { return m_rows; }
    int shownCount() const { return m_rows->rowCount(); }
    QString emptyText() const;
    bool hasNextPage() const;
    QObject *screenObject() const;
    // The user ids shown, in order.
    QStringList shownIds() const;

    // The list's distance to its end changed: the next page when it is under 200.
    Q_INVOKABLE void scrolled(double remaining);

signals:
    void changed();

private:
    QPointer<GroupInfoViewModel> m_screen;
    QSortFilterProxyModel *m_rows;
    QString m_query;
};

} // namespace quillora
