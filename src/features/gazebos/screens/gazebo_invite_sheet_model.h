#pragma once
// The sheet in which a person in a call picks one colleague to invite into the call's gazebo:
// the people of the directory who are not in the call, present people first, with a search
// field; it pages through the directory by itself while the list is short of its end (less than
// 200 points left) or has no candidate at all, and stops for good for the present listing when
// the directory offers a cursor it has already loaded. Picking closes it with the user id; the
// caller sends the invitation.
//
// The directory's names: the listing generation is `revision`, the page error `moreError`, a
// pending search `searching`, a page being loaded `loadingMore`.

#include "core/time/clock.h"

#include <QCoroTask>
#include "features/users/domain/workspace_user.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace quillora {

class UserDirectoryStore;

// The users without the excluded ids: connected people first, then by title without regard
// to case, then by id.
std::vector<WorkspaceUser> invitationOrder(const std::vector<WorkspaceUser> &users,
                                           const QSet<QString> &excludedUserIds);

class GazeboInviteSheetModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY changed)
    Q_PROPERTY(bool presenceStale READ presenceStale NOTIFY changed)
    Q_PROPERTY(bool pageError READ pageError NOTIFY changed)
    Q_PROPERTY(bool retryEnabled READ retryEnabled NOTIFY changed)
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY changed)
    Q_PROPERTY(QString query READ query NOTIFY changed)
    // The people of the call, as a list for QML (the call screen's sheet binds it).
    Q_PROPERTY(QStringList excludedUserIds READ excludedUserIdList WRITE setExcludedUserIdList
                   NOTIFY changed)
public:
    static constexpr double kLoadAhead = 200;

    enum Role {
        UserIdRole = Qt::UserRole + 1,
        TitleRole,
        InitialsRole,
        AvatarColorRole,
        AvatarUrlRole,
        PresenceRole,
        SubtitleRole,
        StaleRole,
        DotOpacityRole,
    };
    Q_ENUM(Role)

    GazeboInviteSheetModel(UserDirectoryStore &directory, QSet<QString> excludedUserIds,
                           Clock &clock, QObject *parent = nullptr);
    ~GazeboInviteSheetModel() override;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(m_rows.size()); }
    bool presenceStale() const;
    bool pageError() const;
    bool retryEnabled() const;
    QString emptyText() const;
    QString query() const;
    bool filling() const { return m_filling; }
    bool stalled() const { return m_stalled; }

    // The people of the call as they are now.
    void setExcludedUserIds(QSet<QString> ids);
    QStringList excludedUserIdList() const;
    void setExcludedUserIdList(const QStringList &ids);
    // Where `refreshExclusions` reads them.
    void setExclusionSource(std::function<QSet<QString>()> source) { m_exclusions = std::move(source); }

    // Starts following the directory and fills after the first frame (a turn later).
    void open();
    // The sheet went: nothing more is loaded or drawn.
    Q_INVOKABLE void close();
    bool isShown() const { return m_shown; }

    // What the list reports after a layout or a scroll: the points between the scroll offset
    // and the end of the scrollable extent (none: not laid out yet). Runs the paging.
    Q_INVOKABLE void setRemaining(double points);
    Q_INVOKABLE void setQuery(const QString &text);
    // "Повторить" of the page-error row.
    Q_INVOKABLE void retry();
    QCoro::Task<> runRetry();
    // A tap or Enter on a row: the sheet closes with that id.
    Q_INVOKABLE void pick(const QString &userId);

    QCoro::Task<> fill();
    bool wantsMore() const;

public slots:
    void refreshExclusions()
    {
        if (m_exclusions)
            setExcludedUserIds(m_exclusions());
    }

signals:
    void changed();
    void picked(const QString &userId);

private:
    void onDirectory();
    void rebuild();

    struct Row {
        WorkspaceUser user;
        bool stale = false;
    };

    QPointer<UserDirectoryStore> m_directory;
    QSet<QString> m_excluded;
    Clock &m_clock;
    std::vector<Row> m_rows;
    Instant m_drawnAt;
    bool m_shown = false;
    bool m_filling = false;
    bool m_stalled = false;
    QSet<QString> m_requested;
    qint64 m_seenRevision = -1;
    std::optional<double> m_remaining;
    QMetaObject::Connection m_subscription;
    std::function<QSet<QString>()> m_exclusions;
};

} // namespace quillora
