#include "core/net/http_headers.h"

namespace quillora {

bool sameHeaderName(QByteArrayView a, QByteArrayView b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

std::optional<QByteArray> HttpHeaders::value(QByteArrayView name) const
{
    for (const auto &entry : m_entries) {
        if (sameHeaderName(entry.first, name))
            return entry.second;
    }
    return std::nullopt;
}

bool HttpHeaders::contains(QByteArrayView name) const
{
    return value(name).has_value();
}

void HttpHeaders::set(const QByteArray &name, const QByteArray &value)
{
    bool placed = false;
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        if (!sameHeaderName(it->first, name)) {
            ++it;
        } else if (!placed) {
            it->second = value;
            placed = true;
            ++it;
        } else {
            it = m_entries.erase(it);
        }
    }
    if (!placed)
        m_entries.append({name, value});
}

void HttpHeaders::add(const QByteArray &name, const QByteArray &value)
{
    m_entries.append({name, value});
}

void HttpHeaders::remove(QByteArrayView name)
{
    m_entries.removeIf([name](const Entry &entry) { return sameHeaderName(entry.first, name); });
}

} // namespace quillora
