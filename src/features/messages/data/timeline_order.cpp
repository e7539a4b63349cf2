/*
 * Keeps entries sorted by key, with equal keys in arrival order, so places are found by binary
 * search. Inserting, removing and rekeying go through the two searches here and answer indices,
 * which TimelineMessages uses to make the same change in its own list. The bulk calls trust their
 * caller to keep the order.
 */
#include "features/messages/data/timeline_order.h"

#include <algorithm>
#include <iterator>

namespace quillora {

namespace {

bool keyBefore(const TimelineOrderKey &key, const TimelineOrder::Entry &entry)
{
    return key < entry.key;
}

bool entryBefore(const TimelineOrder::Entry &entry, const TimelineOrderKey &key)
{
    return entry.key < key;
}

} // namespace

std::size_t TimelineOrder::insertionIndex(const TimelineOrderKey &key) const
{
    // New messages usually go last: check the end before searching.
    if (m_entries.empty() || !(key < m_entries.back().key))
        return m_entries.size();
    return static_cast<std::size_t>(
        std::upper_bound(m_entries.begin(), m_entries.end(), key, keyBefore) - m_entries.begin());
}

std::size_t TimelineOrder::indexOf(const TimelineOrderKey &key, const QString &id) const
{
    // The binary search finds only the first entry with this key; entries sharing it are then told
    // apart by id. A key that is out of date misses the id even when it is held.
    auto at = std::lower_bound(m_entries.begin(), m_entries.end(), key, entryBefore);
    for (; at != m_entries.end() && at->key == key; ++at) {
        if (at->id == id)
            return static_cast<std::size_t>(at - m_entries.begin());
    }
    return m_entries.size();
}

std::size_t TimelineOrder::insert(const TimelineOrderKey &key, const QString &id)
{
    const std::size_t index = insertionIndex(key);
    m_entries.insert(m_entries.begin() + static_cast<std::ptrdiff_t>(index), Entry{key, id});
    return index;
}

void TimelineOrder::insertAt(std::size_t index, std::vector<Entry> entries)
{
    // Nothing is sorted or checked here: the entries must already be in order and fit between the
    // neighbours at `index`.
    m_entries.insert(m_entries.begin() + static_cast<std::ptrdiff_t>(index),
                     std::make_move_iterator(entries.begin()),
                     std::make_move_iterator(entries.end()));
}

std::pair<std::size_t, std::size_t> TimelineOrder::rekey(const TimelineOrderKey &before,
                                                        const TimelineOrderKey &after,
                                                        const QString &id)
{
    const std::size_t at = indexOf(before, id);
    if (at < m_entries.size()) {
        // An insertion goes after every entry whose key is not greater: the entry stays when
        // the one before it is not greater and the one after it is greater.
        const bool afterPrevious = at == 0 || !(after < m_entries[at - 1].key);
        const bool beforeNext = at + 1 == m_entries.size() || after < m_entries[at + 1].key;
        // With sequences 4 and 5 followed by two unsent entries, the first unsent one taking
        // sequence 6 passes both tests and stays at index 2.
        if (afterPrevious && beforeNext) {
            m_entries[at].key = after;
            return {at, at};
        }
        m_entries.erase(m_entries.begin() + static_cast<std::ptrdiff_t>(at));
        // The second index counts the list without the old entry, so a caller must remove first
        // and then insert.
        return {at, insert(after, id)};
    }
    const std::size_t to = insert(after, id);
    return {m_entries.size(), to};
}

std::size_t TimelineOrder::remove(const TimelineOrderKey &key, const QString &id)
{
    const std::size_t index = indexOf(key, id);
    if (index < m_entries.size())
        m_entries.erase(m_entries.begin() + static_cast<std::ptrdiff_t>(index));
    // Compare this with the size before the call: removing the last of three entries answers 2,
    // which is also the size afterwards.
    return index;
}

void TimelineOrder::removeRange(std::size_t first, std::size_t count)
{
    const auto from = m_entries.begin() + static_cast<std::ptrdiff_t>(first);
    m_entries.erase(from, from + static_cast<std::ptrdiff_t>(count));
}

} // namespace quillora
