/*
 * Builds the rows of the threads tab from the two sections of the threads store: active threads
 * first, then the archive or the button that loads it. The store's change signal rebuilds the
 * whole list; a click on a row either asks for a thread to be opened or starts a read in the
 * store, whose change signal leads back to a rebuild. After disposal neither rebuilds nor reads
 * happen.
 */
#include "features/chats/presentation/group_threads_tab_view_model.h"

#include "core/async/spawn.h"
#include "features/chats/data/group_threads_store.h"
#include "features/chats/presentation/chat_row_presenter.h"
#include "features/conversation/presentation/bubble/thread_labels.h"

namespace quillora {

QHash<int, QByteArray> GroupThreadsTabRows::roleNames() const
{
    return {
        {KindRole, "kind"},       {KeyRole, "key"},       {ThreadIdRole, "threadId"},
        {TitleRole, "title"},     {SubtitleRole, "subtitle"}, {UnreadRole, "unread"},
        {ArchivedRole, "archived"}, {BusyRole, "busy"},
    };
}

QVariant GroupThreadsTabRows::valueOf(const GroupThreadsTabRow &row, int role) const
{
    switch (role) {
    case KindRole: return row.kind;
    case KeyRole: return row.key;
    case ThreadIdRole: return row.threadId;
    case TitleRole: return row.title;
    case SubtitleRole: return row.subtitle;
    case UnreadRole: return row.unread;
    case ArchivedRole: return row.archived;
    case BusyRole: return row.busy;
    }
    return {};
}

GroupThreadsTabViewModel::GroupThreadsTabViewModel(GroupThreadsStore &store, Clock &clock,
                                                   QTimeZone zone, QObject *parent)
    : QObject(parent), m_store(&store), m_clock(clock), m_zone(std::move(zone))
{
    connect(&store, &GroupThreadsStore::changed, this, &GroupThreadsTabViewModel::rebuild);
    rebuild();
}

GroupThreadsTabViewModel::~GroupThreadsTabViewModel()
{
    dispose();
}

// May be called more than once: the destructor calls it too. Cutting the connection stops
// rebuilds, and the flag also turns later refresh and paging calls into no-ops.
void GroupThreadsTabViewModel::dispose()
{
    if (m_disposed)
        return;
    m_disposed = true;
    if (m_store)
        disconnect(m_store, nullptr, this, nullptr);
}

// Threads already held win over loading and failure: a reload that fails with five threads on hand
// still answers "list". "error" needs an empty section that is not loading. An empty section that
// has loaded is also "list", where the "empty" row speaks for it.
QString GroupThreadsTabViewModel::body() const
{
    if (!m_store)
        return QStringLiteral("loading");
    const ThreadSection &active = m_store->active();
    if (active.items.empty() && active.loading)
        return QStringLiteral("loading");
    if (active.items.empty() && active.error)
        return QStringLiteral("error");
    // Before the first read starts the tab waits as it does while reading.
    if (active.items.empty() && !active.loaded)
        return QStringLiteral("loading");
    return QStringLiteral("list");
}

QString GroupThreadsTabViewModel::errorDetail() const
{
    if (!m_store || !m_store->active().error)
        return QString();
    const QString &error = *m_store->active().error;
    // The generic error says nothing useful to the user, so a hint about the connection replaces
    // it; other texts are shown as they came.
    return error == kGenericError ? QStringLiteral("Проверьте соединение") : error;
}

// Without a last reply the line is the reply count alone, with no trailing separator.
QString GroupThreadsTabViewModel::subtitleOf(qint64 replies, std::optional<Instant> lastReplyAt,
                                             Instant now, const QTimeZone &zone)
{
    QString text = threadRepliesLabel(replies);
    if (lastReplyAt)
        text += QStringLiteral(" · ") + threadAgo(*lastReplyAt, now, zone);
    return text;
}

// Two active threads with a cursor and an archive not yet loaded give four rows: thread, thread,
// "more", "archiveButton".
void GroupThreadsTabViewModel::rebuild()
{
    if (m_disposed || !m_store)
        return;
    // Read once, so the ages in one pass are measured against the same moment.
    const Instant now = m_clock.now();
    const ThreadSection &active = m_store->active();
    const ThreadSection &archive = m_store->archive();
    std::vector<GroupThreadsTabRow> rows;
    // The section says whether a thread is archived.
    auto threadRow = [&](const ChatListItem &item, bool archived) {
        GroupThreadsTabRow row;
        row.kind = QStringLiteral("thread");
        row.key = QStringLiteral("group-thread-") + item.id;
        row.threadId = item.id;
        row.title = item.title;
        row.subtitle = subtitleOf(item.threadReplyCount(), item.threadLastReplyAt(), now, m_zone);
        row.unread = item.unreadCount;
        row.archived = archived;
        return row;
    };
    auto button = [](const char *kind, QString key, QString label, bool busy) {
        GroupThreadsTabRow row;
        row.kind = QString::fromLatin1(kind);
        row.key = std::move(key);
        row.title = std::move(label);
        row.busy = busy;
        return row;
    };
    // Added whenever the section has no items, even while it loads or after a failure; body() is
    // what tells those states apart.
    if (active.items.empty())
        rows.push_back({.kind = QStringLiteral("empty"), .key = QStringLiteral("group-threads-empty")});
    for (const ChatListItem &item : active.items)
        rows.push_back(threadRow(item, false));
    // The button stays in place while a page loads, but its busy flag makes activate() ignore it.
    if (active.cursor)
        rows.push_back(button("more", QStringLiteral("group-threads-more"),
                              QStringLiteral("Показать ещё"), active.loading));
    if (archive.loaded) {
        rows.push_back({.kind = QStringLiteral("heading"), .title = QStringLiteral("Архив")});
        // A failed archive read must not claim that the archive is empty; the retry row stands
        // there instead.
        if (archive.items.empty() && !archive.error)
            rows.push_back({.kind = QStringLiteral("archiveEmpty"), .title = QStringLiteral("В архиве пусто")});
        // The retry row sits above any archived threads already read, which stay listed.
        if (archive.error)
            rows.push_back(button("archiveRetry", QStringLiteral("group-threads-archive-retry"),
                                  *archive.error + QStringLiteral(". Ещё раз"), archive.loading));
        for (const ChatListItem &item : archive.items)
            rows.push_back(threadRow(item, true));
        if (archive.cursor)
            rows.push_back(button("archiveMore", QStringLiteral("group-threads-archive-more"),
                                  QStringLiteral("Показать ещё"), archive.loading));
    } else {
        rows.push_back(button("archiveButton", QStringLiteral("group-threads-archive"),
                              QStringLiteral("Архив"), archive.loading));
    }
    // The rows go in before the signal, so whoever reacts to it sees the new list.
    m_rows.show(std::move(rows));
    emit changed();
}

// The constructor only shows what the store already holds; this is where the tab itself asks for a
// read.
void GroupThreadsTabViewModel::shown()
{
    refresh();
}

void GroupThreadsTabViewModel::refresh()
{
    if (!m_disposed && m_store)
        spawn(m_store->load(), "group threads load");
}

void GroupThreadsTabViewModel::loadMore()
{
    // A second request while the section is loading is dropped, whichever caller it comes from.
    if (!m_disposed && m_store && !m_store->active().loading)
        spawn(m_store->loadMore(), "group threads page");
}

void GroupThreadsTabViewModel::loadArchive()
{
    if (!m_disposed && m_store && !m_store->archive().loading)
        spawn(m_store->loadArchive(), "group threads archive");
}

// Headings and the two empty notes match no branch, so clicking them does nothing.
void GroupThreadsTabViewModel::activate(int row)
{
    // A row number that no longer exists yields null and is ignored.
    const GroupThreadsTabRow *at = m_rows.rowAt(row);
    if (!at || at->busy)
        return;
    // The archive's first load, retry and next page share one store call, told apart here only by
    // the "archive" prefix. A new row kind with that prefix would start a load too unless excluded
    // like "archiveEmpty".
    if (at->kind == QLatin1String("thread"))
        emit openThread(at->threadId);
    else if (at->kind == QLatin1String("more"))
        loadMore();
    else if (at->kind.startsWith(QLatin1String("archive")) && at->kind != QLatin1String("archiveEmpty"))
        loadArchive();
}

} // namespace quillora

#include "moc_group_threads_tab_view_model.cpp"
