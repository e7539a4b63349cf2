#pragma once
// The message order of a timeline (by sequence; messages without one after every sequenced one,
// by creation time) kept as a sorted index of ids, so that a change of one message costs a
// binary search instead of a sort of the whole chat. Messages whose keys are equal keep the order
// in which they came.

#include "features/messages/domain/message.h"

#include <QString>

#include <compare>
#include <cstddef>
#include <deque>
#include <utility>
#include <vector>

namespace quillora {

struct TimelineOrderKey {
    bool unsequenced = false;
    qint64 position = 0; // the sequence, or the creation time in microseconds without one

    static TimelineOrderKey of(const Message &message)
    {
        return message.sequence ? TimelineOrderKey{false, *message.sequence}
                                : TimelineOrderKey{true, message.createdAt.micros};
    }
    auto operator<=>(const TimelineOrderKey &) const = default;
};

class TimelineOrder {
public:
    struct Entry {
        TimelineOrderKey key;
        QString id;
    };

    std::size_t size() const { return m_entries.size(); }
    bool isEmpty() const { return m_entries.empty(); }
    const Entry &at(std::size_t index) const { return m_entries[index]; }
    auto begin() const { return m_entries.cbegin(); }
    auto end() const { return m_entries.cend(); }

    // Where a message with `key` goes: after every entry whose key is not greater.
    std::size_t insertionIndex(const TimelineOrderKey &key) const;
    // The index of `id` held under `key`; size() when it is not there.
    std::size_t indexOf(const TimelineOrderKey &key, const QString &id) const;

    // Inserts and answers the index it took.
    std::size_t insert(const TimelineOrderKey &key, const QString &id);
    // Inserts entries that all go to `index` (in their order there).
    void insertAt(std::size_t index, std::vector<Entry> entries);
    // Gives `id`, held under `before`, the key `after`, as a removal and an insertion would;
    // answers the index it had (size() after the call when it was not there) and the one it
    // takes. When it keeps its place between its neighbours only its key changes, and no other
    // entry moves: a sent message taking its sequence stays where it was, between the messages
    // with one and the unsent copies queued after it, however many those are.
    std::pair<std::size_t, std::size_t> rekey(const TimelineOrderKey &before,
                                              const TimelineOrderKey &after, const QString &id);
    // Removes `id` held under `key`; answers the index it had, or size() when it was not there.
    std::size_t remove(const TimelineOrderKey &key, const QString &id);
    void removeRange(std::size_t first, std::size_t count);
    void clear() { m_entries.clear(); }

private:
    // A deque: an entry inserted or removed near either end moves only the entries between it
    // and that end, so a page of older messages at the top costs as little as a live one at
    // the bottom.
    std::deque<Entry> m_entries;
};

} // namespace quillora
