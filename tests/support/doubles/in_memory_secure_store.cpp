/*
 * Serves reads, writes and removals from a map, passing each call through begin first, so a call
 * that fails there is still logged but leaves the values unchanged.
 */
#include "in_memory_secure_store.h"

namespace quillora {

void InMemorySecureStore::begin(const QString &operation)
{
    m_operations.append(operation);
    if (auto reason = m_failures.take())
        throw SecureStoreException(QStringLiteral("unavailable"), *reason);
}

QCoro::Task<std::optional<QString>> InMemorySecureStore::read(QString key)
{
    begin(QStringLiteral("read ") + key);
    if (beforeRead)
        co_await beforeRead();
    // Looked up after the await, so the read sees a write or removal made while beforeRead was
    // pending.
    const auto found = m_values.find(key);
    if (found == m_values.end())
        co_return std::nullopt;
    co_return std::optional<QString>(found->second);
}

QCoro::Task<> InMemorySecureStore::write(QString key, QString value)
{
    begin(QStringLiteral("write ") + key);
    m_values[key] = std::move(value);
    co_return;
}

QCoro::Task<> InMemorySecureStore::remove(QString key)
{
    begin(QStringLiteral("remove ") + key);
    m_values.erase(key);
    co_return;
}

} // namespace quillora
