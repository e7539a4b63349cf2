#pragma once
// A set that remembers insertion order: iteration runs oldest first, `contains` and `remove`
// are O(1). Adding a present value keeps its place; removing and adding again moves it last.

#include "core/util/hash.h"

#include <cstddef>
#include <functional>
#include <list>
#include <unordered_map>
#include <utility>
#include <vector>

namespace quillora {

template<typename T, typename H = ContainerHash>
class OrderedSet {
    using List = std::list<T>;

public:
    using value_type = T;
    using const_iterator = typename List::const_iterator;

    OrderedSet() = default;
    OrderedSet(std::initializer_list<T> values)
    {
        for (const auto &value : values)
            insert(value);
    }
    OrderedSet(const OrderedSet &other) { *this = other; }
    OrderedSet &operator=(const OrderedSet &other)
    {
        if (this != &other) {
            clear();
            for (const auto &value : other)
                insert(value);
        }
        return *this;
    }
    OrderedSet(OrderedSet &&) noexcept = default;
    OrderedSet &operator=(OrderedSet &&) noexcept = default;

    // True when the value was not present yet.
    bool insert(const T &value)
    {
        if (m_index.contains(value))
            return false;
        m_items.push_back(value);
        m_index.emplace(value, std::prev(m_items.end()));
        return true;
    }

    // True when the value was present.
    bool remove(const T &value)
    {
        const auto found = m_index.find(value);
        if (found == m_index.end())
            return false;
        m_items.erase(found->second);
        m_index.erase(found);
        return true;
    }

    bool contains(const T &value) const { return m_index.contains(value); }
    std::size_t size() const { return m_items.size(); }
    bool isEmpty() const { return m_items.empty(); }
    void clear()
    {
        m_index.clear();
        m_items.clear();
    }

    // Oldest and newest; the set must not be empty.
    const T &first() const { return m_items.front(); }
    const T &last() const { return m_items.back(); }
    void removeFirst()
    {
        m_index.erase(m_items.front());
        m_items.pop_front();
    }

    const_iterator begin() const { return m_items.cbegin(); }
    const_iterator end() const { return m_items.cend(); }
    std::vector<T> values() const { return {m_items.begin(), m_items.end()}; }

    friend bool operator==(const OrderedSet &a, const OrderedSet &b)
    {
        return a.m_items == b.m_items;
    }

private:
    List m_items;
    std::unordered_map<T, typename List::iterator, H> m_index;
};

} // namespace quillora
