/*
 * Gathers mention candidates from one of two loaders and filters them by what was typed. The
 * roster and direct factories each set one loader, and ensureLoaded picks its path by which one is
 * present: roster stores go through loadMore, which follows the cursor page by page, while direct
 * stores fetch a single person. m_loading keeps two loads from overlapping, and m_exhausted ends
 * them for good.
 */
#include "features/messages/data/mention_candidates_store.h"

#include "core/util/trim_unicode.h"

#include <QPointer>

#include <stdexcept>

namespace quillora {

MentionCandidatesStore::MentionCandidatesStore(QObject *parent) : QObject(parent) {}

std::unique_ptr<MentionCandidatesStore> MentionCandidatesStore::roster(RosterLoader loader,
                                                                       QObject *parent)
{
    std::unique_ptr<MentionCandidatesStore> store(new MentionCandidatesStore(parent));
    store->m_rosterLoader = std::move(loader);
    return store;
}

std::unique_ptr<MentionCandidatesStore> MentionCandidatesStore::direct(ColleagueLoader loader,
                                                                       QObject *parent)
{
    std::unique_ptr<MentionCandidatesStore> store(new MentionCandidatesStore(parent));
    store->m_colleagueLoader = std::move(loader);
    return store;
}

void MentionCandidatesStore::notify()
{
    if (!m_disposed)
        emit changed();
}

QCoro::Task<> MentionCandidatesStore::ensureLoaded()
{
    if (!m_candidates.isEmpty() || m_exhausted)
        co_return;
    if (m_rosterLoader) {
        co_await loadMore();
        co_return;
    }
    if (!m_colleagueLoader || m_loading || m_disposed)
        co_return;

    m_loading = true;
    QPointer self(this);
    std::optional<MentionCandidate> person;
    // The exception is held back so that m_loading is cleared and listeners are told before the
    // caller sees it. If the store is gone by then, the failure is dropped.
    std::exception_ptr failure;
    try {
        person = co_await m_colleagueLoader();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (!m_disposed) {
        // When nobody is found the source is not marked as exhausted, so the next ensureLoaded
        // asks again.
        if (person && !failure) {
            m_candidates = {*person};
            m_exhausted = true;
        }
        m_loading = false;
        notify();
    }
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<> MentionCandidatesStore::loadMore()
{
    if (!m_rosterLoader || m_loading || m_exhausted || m_disposed)
        co_return;
    m_loading = true;
    notify();

    QPointer self(this);
    std::optional<MentionRosterPage> page;
    try {
        page = co_await m_rosterLoader(m_cursor);
    } catch (const std::logic_error &) {
        // A programming error is not a failed load.
        if (self && !m_disposed) {
            m_loading = false;
            notify();
        }
        throw;
    } catch (...) {
        // A failed page leaves the list as it is; the next scroll tries again.
    }
    if (!self || m_disposed)
        co_return;
    if (page) {
        for (const MentionRosterMember &member : page->members) {
            if (m_seen.contains(member.userId))
                continue;
            // Marked as seen even when the name is empty, so such a member is neither offered now
            // nor added by a later page that repeats the id.
            m_seen.insert(member.userId);
            if (!member.displayName.isEmpty())
                m_candidates.append({member.userId, member.displayName, member.avatarUrl});
        }
        // The cursor moves only after a page has arrived, so a failed load asks for the same page
        // again. A page without a next cursor is the last.
        m_cursor = page->nextCursor;
        m_exhausted = !page->nextCursor.has_value();
    }
    m_loading = false;
    notify();
}

QList<MentionCandidate> MentionCandidatesStore::matches(const QString &query) const
{
    // A query of only spaces trims to nothing and therefore returns the whole list.
    const QString needle = trimUnicode(query).toLower();
    if (needle.isEmpty())
        return m_candidates;
    QList<MentionCandidate> found;
    for (const MentionCandidate &candidate : m_candidates) {
        if (candidate.title.toLower().contains(needle))
            found.append(candidate);
    }
    return found;
}

void MentionCandidatesStore::dispose()
{
    m_disposed = true;
}

} // namespace quillora

#include "moc_mention_candidates_store.cpp"
