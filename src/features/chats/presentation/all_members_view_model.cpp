/*
 * Presents the group information screen's member rows through a name filter, without copying them.
 * The query goes into the filter, while the title, paging and loading state are asked of the
 * screen, whose change signal is passed on as this object's own. The screen is held weakly, so the
 * methods check it before use.
 */
#include "features/chats/presentation/all_members_view_model.h"

#include "core/util/trim_unicode.h"
#include "features/chats/presentation/group_info_view_model.h"
#include "features/chats/presentation/group_members_model.h"
#include "features/chats/presentation/member_rows_model.h"

namespace quillora {

namespace {

// Lower-cased display names that contain the lower-cased query.
class MemberNameFilter : public QSortFilterProxyModel {
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;
    void setNeedle(const QString &needle)
    {
        // Different queries can give one needle, as "an" and "an " do after trimming; the rows are
        // then not filtered again.
        if (needle == m_needle)
            return;
        m_needle = needle;
        invalidateFilter();
    }

protected:
    bool filterAcceptsRow(int row, const QModelIndex &parent) const override
    {
        if (m_needle.isEmpty())
            return true;
        const QModelIndex index = sourceModel()->index(row, 0, parent);
        // The name is read from the source row at each test, so no lower-cased copy has to be kept
        // in step with the roster.
        return index.data(GroupMembersModel::DisplayNameRole).toString().toLower().contains(m_needle);
    }

private:
    QString m_needle;
};

} // namespace

AllMembersViewModel::AllMembersViewModel(GroupInfoViewModel &screen, QObject *parent)
    : QObject(parent), m_screen(&screen), m_rows(new MemberNameFilter(this))
{
    m_rows->setSourceModel(screen.memberRows());
    connect(&screen, &GroupInfoViewModel::changed, this, &AllMembersViewModel::changed);
}

QObject *AllMembersViewModel::screenObject() const
{
    return m_screen;
}

QString AllMembersViewModel::title() const
{
    // The fallback counts the loaded source rows, not the filtered ones, so a search does not
    // change the number in the title.
    qint64 count = m_rows->sourceModel() ? m_rows->sourceModel()->rowCount() : 0;
    if (m_screen) {
        if (const auto details = m_screen->details())
            count = details->memberCount;
    }
    return QStringLiteral("Все участники (%1)").arg(count);
}

void AllMembersViewModel::setQuery(const QString &query)
{
    if (query == m_query)
        return;
    m_query = query;
    // The cast holds because the constructor is the only place that sets m_rows. The filter is
    // updated before the signal, so listeners that read shownCount get the new count.
    static_cast<MemberNameFilter *>(m_rows)->setNeedle(trimUnicode(query).toLower());
    emit changed();
}

QString AllMembersViewModel::emptyText() const
{
    // Without a screen or a store nothing can be loading, so the text falls to "nobody found".
    const GroupStore *store = m_screen ? m_screen->inputs().store.data() : nullptr;
    return store && store->isLoadingMore() ? QStringLiteral("Загружается…")
                                           : QStringLiteral("Никого не найдено");
}

bool AllMembersViewModel::hasNextPage() const
{
    return m_screen && m_screen->hasNextPage();
}

QStringList AllMembersViewModel::shownIds() const
{
    QStringList ids;
    for (int row = 0; row < m_rows->rowCount(); ++row)
        ids << m_rows->index(row, 0).data(GroupMembersModel::UserIdRole).toString();
    return ids;
}

void AllMembersViewModel::scrolled(double remaining)
{
    // The comparison is strict: 199 pixels left asks for the next page, 200 does not.
    if (m_screen && remaining < kAllMembersPagingDistance)
        m_screen->loadMore();
}

} // namespace quillora

#include "moc_all_members_view_model.cpp"
