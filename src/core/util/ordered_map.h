/*
 * Holds the entries in a linked list, which gives the order, and a hash index from each key to its
 * list position, which gives the fast lookup. Both must hold the same keys at all times, so every
 * insertion and removal touches the two together. This works because list iterators stay valid
 * while other entries come and go.
 */
#pragma once
// A map that remembers insertion order: iteration runs over (key, value) pairs oldest first,
// lookups and removal are O(1). Assigning to a present key keeps its place; removing and
// inserting again moves it last.

#include "core/util/hash.h"

#include <cstddef>
#include <functional>
#include <list>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace quillora {

template<typename K, typename V, typename H = ContainerHash>
class OrderedMap {
    using List = std::list<std::pair<const K, V>>;

public:
    using key_type = K;
    using mapped_type = V;
    using value_type = std::pair<const K, V>;
    using iterator = typename List::iterator;
    using const_iterator = typename List::const_iterator;

    OrderedMap() = default;
    // A repeated key keeps its first place and takes the last value: {a, 1}, {b, 2}, {a, 3}
    // iterates as a = 3, b = 2.
    OrderedMap(std::initializer_list<value_type> entries)
    {
        for (const auto &entry : entries)
            insert(entry.first, entry.second);
    }
    // Copying the index would leave iterators into the other map's list, so a copy inserts every
    // entry anew and builds its own index.
    OrderedMap(const OrderedMap &other) { *this = other; }
    OrderedMap &operator=(const OrderedMap &other)
    {
        if (this != &other) {
            clear();
            for (const auto &entry : other)
                insert(entry.first, entry.second);
        }
        return *this;
    }
    // A moved list hands over its nodes, so the iterators in the moved index still point at the
    // right entries.
    OrderedMap(OrderedMap &&) noexcept = default;
    OrderedMap &operator=(OrderedMap &&) noexcept = default;

    // Sets the value; a new key goes last, a present one keeps its place. True when new.
    bool insert(const K &key, V value)
    {
        // The index yields a list position, and the second `second` is the value there; the list
        // node itself does not move.
        if (const auto found = m_index.find(key); found != m_index.end()) {
            found->second->second = std::move(value);
            return false;
        }
        // The list comes first, because the index stores the position of the new node. The key is
        // kept in both.
        m_items.emplace_back(key, std::move(value));
        m_index.emplace(key, std::prev(m_items.end()));
        return true;
    }

    // The value of `key`, default-constructed and placed last when absent.
    V &operator[](const K &key)
    {
        if (const auto found = m_index.find(key); found != m_index.end())
            return found->second->second;
        m_items.emplace_back(key, V{});
        const auto position = std::prev(m_items.end());
        m_index.emplace(key, position);
        return position->second;
    }

    // Null when absent.
    V *find(const K &key)
    {
        // The pointer refers into the list node, so it survives other insertions and removals, but
        // not the removal of this key or a clear.
        const auto found = m_index.find(key);
        return found == m_index.end() ? nullptr : &found->second->second;
    }
    const V *find(const K &key) const
    {
        const auto found = m_index.find(key);
        return found == m_index.end() ? nullptr : &found->second->second;
    }
    std::optional<V> value(const K &key) const
    {
        if (const V *found = find(key))
            return *found;
        return std::nullopt;
    }
    bool contains(const K &key) const { return m_index.contains(key); }

    // True when the key was present.
    bool remove(const K &key) { return take(key).has_value(); }
    std::optional<V> take(const K &key)
    {
        const auto found = m_index.find(key);
        if (found == m_index.end())
            return std::nullopt;
        // The value is moved out before its node goes, and the node is erased while `found` can
        // still lead to it. `key` is not read after the lookup, so it may refer to the entry being
        // erased.
        std::optional<V> taken(std::move(found->second->second));
        m_items.erase(found->second);
        m_index.erase(found);
        return taken;
    }

    std::size_t size() const { return m_items.size(); }
    bool isEmpty() const { return m_items.empty(); }
    void clear()
    {
        m_index.clear();
        m_items.clear();
    }

    // The key half of each pair is const: callers may change values in place, but cannot put a key
    // out of step with the index.
    iterator begin() { return m_items.begin(); }
    iterator end() { return m_items.end(); }
    const_iterator begin() const { return m_items.cbegin(); }
    const_iterator end() const { return m_items.cend(); }

    std::vector<K> keys() const
    {
        std::vector<K> result;
        result.reserve(m_items.size());
        for (const auto &entry : m_items)
            result.push_back(entry.first);
        return result;
    }
    std::vector<V> values() const
    {
        std::vector<V> result;
        result.reserve(m_items.size());
        for (const auto &entry : m_items)
            result.push_back(entry.second);
        return result;
    }

    // Order counts: the same pairs inserted in another order compare unequal.
    friend bool operator==(const OrderedMap &a, const OrderedMap &b)
    {
        return a.m_items == b.m_items;
    }

private:
    List m_items;
    // Holds positions in m_items, so an entry must go whenever its node does.
    std::unordered_map<K, iterator, H> m_index;
};

} // namespace quillora
