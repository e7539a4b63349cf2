/*
 * Handles gather in one list and stay there until clear(), even if Qt has already dropped the
 * connection, so size() may exceed the number still live.
 */
#pragma once
// Owns Qt connections and cuts them all when cleared or destroyed.

#include <QList>
#include <QMetaObject>
#include <QObject>

namespace quillora {

class Subscriptions {
public:
    Subscriptions() = default;
    Subscriptions(const Subscriptions &) = delete;
    Subscriptions &operator=(const Subscriptions &) = delete;
    ~Subscriptions() { clear(); }

    void add(QMetaObject::Connection connection) { m_connections.append(std::move(connection)); }
    Subscriptions &operator+=(QMetaObject::Connection connection)
    {
        add(std::move(connection));
        return *this;
    }
    void clear()
    {
        // as_const keeps the loop from detaching the implicitly shared list. Disconnecting a
        // handle that is already dead does nothing.
        for (const auto &connection : std::as_const(m_connections))
            QObject::disconnect(connection);
        m_connections.clear();
    }
    qsizetype size() const { return m_connections.size(); }

private:
    QList<QMetaObject::Connection> m_connections;
};

} // namespace quillora
