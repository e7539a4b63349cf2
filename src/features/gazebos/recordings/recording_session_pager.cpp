/*
 * Loads recording sessions page by page and keeps them in a list model without duplicates. `load`
 * awaits the caller's fetch function, merges the page into the rows and stores the cursor that the
 * next call passes on. `listState`, `listFooter` and `wantsMore` derive what the view needs from
 * the rows, flags, error and cursor. `forget` raises a generation number that `load` compares
 * after its wait.
 */
#include "features/gazebos/recordings/recording_session_pager.h"

#include "features/gazebos/recordings/recording_labels.h"

#include <QPointer>
#include <algorithm>

namespace quillora {

int RecordingSessionRows::rowCount(const QModelIndex &parent) const
{
    // A flat list: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : int(m_sessions.size());
}

QVariant RecordingSessionRows::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_sessions.size())
        return {};
    const GazeboRecordingSessionSummary &session = m_sessions.at(index.row());
    switch (role) {
    case SessionIdRole:
        return session.id;
    case TitleRole:
    case Qt::DisplayRole:
        return recordingDateLabel(session.startedAt);
    case SubtitleRole:
        return recordingAvailabilityLabel(session.availability);
    default:
        return {};
    }
}

QHash<int, QByteArray> RecordingSessionRows::roleNames() const
{
    return {{SessionIdRole, "sessionId"}, {TitleRole, "title"}, {SubtitleRole, "subtitle"}};
}

std::optional<GazeboRecordingSessionSummary> RecordingSessionRows::at(int row) const
{
    if (row < 0 || row >= m_sessions.size())
        return std::nullopt;
    return m_sessions.at(row);
}

void RecordingSessionRows::clear()
{
    if (m_sessions.isEmpty())
        return;
    beginResetModel();
    m_sessions.clear();
    // Must be emptied along with the rows, or `merge` would skip the same sessions when they are
    // loaded again.
    m_ids.clear();
    endResetModel();
}

void RecordingSessionRows::merge(const QList<GazeboRecordingSessionSummary> &page)
{
    QList<GazeboRecordingSessionSummary> added;
    QSet<QString> fresh;
    for (const auto &session : page) {
        if (m_ids.contains(session.id) || fresh.contains(session.id))
            continue;
        fresh.insert(session.id);
        added.append(session);
    }
    // An empty insertion has no valid row range to announce.
    if (added.isEmpty())
        return;
    // The range is inclusive and counted before the append: with a and b listed, a page of b, c,
    // c, d adds c and d as rows 2 to 3.
    beginInsertRows({}, int(m_sessions.size()), int(m_sessions.size() + added.size() - 1));
    m_sessions.append(added);
    m_ids.unite(fresh);
    endInsertRows();
}

RecordingSessionPager::RecordingSessionPager(QObject *parent) : QObject(parent) {}

QCoro::Task<> RecordingSessionPager::load(bool reset, Fetch fetch, StillWanted stillWanted)
{
    if (m_loading || m_loadingMore || (!reset && !m_cursor))
        co_return;
    const quint64 generation = m_generation;
    if (reset) {
        m_loading = true;
        // Only a reset clears the old error up front; a next page keeps it until a page is
        // accepted, so error and `m_loadingMore` can both be set.
        m_error = nullptr;
    } else {
        m_loadingMore = true;
    }
    emit changed();
    QPointer self(this);
    const std::optional<QString> cursor = reset ? std::nullopt : m_cursor;
    std::optional<GazeboRecordingSessionPage> page;
    std::exception_ptr failure;
    try {
        page = co_await fetch(cursor);
    } catch (...) {
        failure = std::current_exception();
    }
    // A stale load leaves the flags alone, since they may already belong to a newer one.
    if (!self || m_generation != generation)
        co_return;
    // An unwanted page changes neither rows nor cursor, but still falls through to clear the
    // flags.
    if (page && (!stillWanted || stillWanted())) {
        // The old rows stay until the new first page is here, so a failed reset does not empty the
        // list.
        if (reset)
            m_rows.clear();
        m_rows.merge(page->sessions);
        m_cursor = page->hasMore ? page->nextCursor : std::nullopt;
        m_error = nullptr;
    } else if (failure) {
        m_error = failure;
    }
    m_loading = false;
    m_loadingMore = false;
    emit changed();
}

QString RecordingSessionPager::listState() const
{
    if (isEmpty()) {
        if (m_loading)
            return QStringLiteral("loading");
        if (m_error)
            return QStringLiteral("failed");
        return QStringLiteral("empty");
    }
    return QStringLiteral("list");
}

QString RecordingSessionPager::listFooter(FooterOrder order) const
{
    if (order == FooterOrder::spinnerFirst && m_loadingMore)
        return QStringLiteral("spinner");
    if (isEmpty())
        return QStringLiteral("none");
    // With rows, an error and a next page loading, `failureFirst` reaches this line and gives
    // "failure", while `spinnerFirst` has already returned "spinner".
    if (m_error)
        return QStringLiteral("failure");
    if (m_loadingMore)
        return QStringLiteral("spinner");
    return QStringLiteral("none");
}

bool RecordingSessionPager::wantsMore(double distanceToEnd) const
{
    // Scrolling past the end gives a negative distance, counted as 0. The limit is exclusive: 319
    // asks for more, 320 does not. A running load is not checked here, as `load` refuses a second
    // one.
    return std::max(0.0, distanceToEnd) < kNearEnd && m_cursor.has_value();
}

void RecordingSessionPager::forget()
{
    ++m_generation;
    m_rows.clear();
    m_cursor.reset();
    m_error = nullptr;
    // The load made stale above returns without resetting the flags, so they are cleared here;
    // otherwise no new load could start.
    m_loading = false;
    m_loadingMore = false;
    emit changed();
}

} // namespace quillora

#include "moc_recording_session_pager.cpp"
