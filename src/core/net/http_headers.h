#pragma once
// Ordered HTTP header fields. Names compare case-insensitively (as HTTP defines them) but keep
// the spelling and the order they were given in.

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <initializer_list>
#include <optional>
#include <utility>

namespace quillora {

class HttpHeaders {
public:
    using Entry = std::pair<QByteArray, QByteArray>;

    HttpHeaders() = default;
    HttpHeaders(std::initializer_list<Entry> entries) : m_entries(entries) {}

    // The first value of `name`; none when absent.
    std::optional<QByteArray> value(QByteArrayView name) const;
    bool contains(QByteArrayView name) const;

    // Gives `name` the one value `value`: the first entry of that name keeps its place, further
    // ones are removed; appended when absent.
    void set(const QByteArray &name, const QByteArray &value);
    // Appends an entry even when the name is already present.
    void add(const QByteArray &name, const QByteArray &value);
    void remove(QByteArrayView name);

    const QList<Entry> &entries() const { return m_entries; }
    QList<Entry>::const_iterator begin() const { return m_entries.cbegin(); }
    QList<Entry>::const_iterator end() const { return m_entries.cend(); }
    qsizetype size() const { return m_entries.size(); }
    bool isEmpty() const { return m_entries.isEmpty(); }

    friend bool operator==(const HttpHeaders &, const HttpHeaders &) = default;

private:
    QList<Entry> m_entries;
};

// Header names compare without regard to ASCII case.
bool sameHeaderName(QByteArrayView a, QByteArrayView b);

} // namespace quillora
