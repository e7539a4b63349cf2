#pragma once
// A memory of at most `capacity` keys (recently seen event ids and the like). When a new key
// would exceed the capacity, the oldest one is forgotten. Seeing a remembered key again does
// not refresh it: the order is first-seen.

#include "core/util/ordered_set.h"

#include <cstddef>

namespace quillora {

template<typename T, typename H = ContainerHash>
class BoundedFifoSet {
public:
    explicit BoundedFifoSet(std::size_t capacity) : m_capacity(capacity) {}

    // True when the key was not remembered (it is now, unless the capacity is zero).
    bool insert(const T &value)
    {
        if (!m_items.insert(value))
            return false;
        while (m_items.size() > m_capacity)
            m_items.removeFirst();
        return true;
    }

    bool contains(const T &value) const { return m_items.contains(value); }
    bool remove(const T &value) { return m_items.remove(value); }
    void clear() { m_items.clear(); }
    std::size_t size() const { return m_items.size(); }
    std::size_t capacity() const { return m_capacity; }

    auto begin() const { return m_items.begin(); }
    auto end() const { return m_items.end(); }

private:
    std::size_t m_capacity;
    OrderedSet<T, H> m_items;
};

} // namespace quillora
