/*
 * Presents one section of the threads store, active or archived, as chat rows. The section is
 * chosen once at construction; the state getters read it live from the store, while the rows are
 * synced on its change signal.
 */
#include "features/chats/presentation/group_threads_model.h"

#include "features/chats/data/group_threads_store.h"

namespace quillora {

namespace {

const ThreadSection kNoSection;

const ThreadSection &sectionOf(const QPointer<GroupThreadsStore> &store, bool archive)
{
    if (!store)
        return kNoSection;
    return archive ? store->archive() : store->active();
}

} // namespace

GroupThreadsModel::GroupThreadsModel(GroupThreadsStore &store, bool archiveSection, Clock &clock,
                                     QObject *parent)
    : ChatRowsModel(clock, parent), m_store(&store), m_archiveSection(archiveSection)
{
    connect(&store, &GroupThreadsStore::changed, this, &GroupThreadsModel::follow);
    follow();
}

void GroupThreadsModel::follow()
{
    if (!m_store)
        return;
    syncByIndex(sectionOf(m_store, m_archiveSection).items);
    // Sent after the rows are synced, so a listener reading both finds them in step.
    emit stateChanged();
}

bool GroupThreadsModel::isLoading() const
{
    return sectionOf(m_store, m_archiveSection).loading;
}

bool GroupThreadsModel::isLoaded() const
{
    return sectionOf(m_store, m_archiveSection).loaded;
}

QString GroupThreadsModel::error() const
{
    return sectionOf(m_store, m_archiveSection).error.value_or(QString());
}

bool GroupThreadsModel::hasMore() const
{
    // A cursor is present only while another page can be asked for.
    return sectionOf(m_store, m_archiveSection).cursor.has_value();
}

} // namespace quillora

#include "moc_group_threads_model.cpp"
