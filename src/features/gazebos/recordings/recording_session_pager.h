#pragma once
// The paged list of a gazebo's recording sessions, as the history screen and the group's
// recordings tab hold it: the rows in load order, the next page's cursor, the two loading flags
// and the last failure.
//
// A load is never doubled (the flags refuse a second one). A page is merged by skipping every
// session whose id is already listed or came earlier in the same page; a page that says there is
// no more drops its cursor even when it names one. `forget` empties the list and makes a load
// still running stale, so its answer changes nothing and a new load may start at once.

#include "features/gazebos/domain/gazebo_recording_session.h"

#include <QAbstractListModel>
#include <QCoroTask>
#include <QSet>

#include <exception>
#include <functional>
#include <optional>

namespace quillora {

// The rows, one per session: its id, the date label and the availability label.
class RecordingSessionRows : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { SessionIdRole = Qt::UserRole + 1, TitleRole, SubtitleRole };

    using QAbstractListModel::QAbstractListModel;
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<GazeboRecordingSessionSummary> &sessions() const { return m_sessions; }
    std::optional<GazeboRecordingSessionSummary> at(int row) const;
    void clear();
    // Appends the sessions whose ids are new, in page order.
    void merge(const QList<GazeboRecordingSessionSummary> &page);

private:
    QList<GazeboRecordingSessionSummary> m_sessions;
    QSet<QString> m_ids; // of m_sessions, so a merge looks each new id up once
};

class RecordingSessionPager : public QObject {
    Q_OBJECT
public:
    using Fetch = std::function<QCoro::Task<GazeboRecordingSessionPage>(std::optional<QString> cursor)>;
    // Whether a page that arrived still belongs to what is shown.
    using StillWanted = std::function<bool()>;
    // Below this distance from the end of the list a scroll asks for the next page.
    static constexpr double kNearEnd = 320;

    explicit RecordingSessionPager(QObject *parent = nullptr);

    RecordingSessionRows *rows() { return &m_rows; }
    const RecordingSessionRows *rows() const { return &m_rows; }
    bool isLoading() const { return m_loading; }
    bool isLoadingMore() const { return m_loadingMore; }
    const std::exception_ptr &error() const { return m_error; }
    const std::optional<QString> &cursor() const { return m_cursor; }
    bool isEmpty() const { return m_rows.rowCount() == 0; }

    // What the list area shows: "loading", "failed" or "empty" while no row is listed, else
    // "list".
    QString listState() const;
    // Which wins under the rows when a next page is loading after the last one failed.
    // `spinnerFirst` also shows the spinner under an empty list.
    enum class FooterOrder { failureFirst, spinnerFirst };
    // The footer under the rows: "spinner" while the next page loads, "failure" after a failed
    // load, else "none" ("none" under an empty list).
    QString listFooter(FooterOrder order) const;

    // The first page (`reset`) or the next one. Does nothing while a load runs, or for the next
    // page without a cursor.
    QCoro::Task<> load(bool reset, Fetch fetch, StillWanted stillWanted = {});
    // A scroll left `distanceToEnd` pixels below the view: the next page when it is near.
    bool wantsMore(double distanceToEnd) const;
    void forget();

signals:
    void changed();

private:
    RecordingSessionRows m_rows;
    bool m_loading = false;
    bool m_loadingMore = false;
    std::exception_ptr m_error;
    std::optional<QString> m_cursor;
    quint64 m_generation = 0;
};

} // namespace quillora
