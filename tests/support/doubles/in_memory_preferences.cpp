/*
 * Stores preferences in a map and answers calls without suspending. The operations check the key
 * where they take one, then go through begin(), which logs the call and may throw, and only then
 * touch the map.
 */
#include "in_memory_preferences.h"

namespace quillora {

void InMemoryPreferences::begin(const QString &operation)
{
    m_operations.append(operation);
    // Thrown before the caller reaches m_values, so a failed set or remove leaves the stored value
    // as it was.
    if (auto reason = m_failures.take())
        throw PreferencesException(*reason);
}

QCoro::Task<std::optional<PreferenceValue>> InMemoryPreferences::value(QString key)
{
    requirePreferenceKey(key);
    begin(QStringLiteral("get ") + key);
    const auto found = m_values.find(key);
    if (found == m_values.end())
        co_return std::nullopt;
    co_return std::optional<PreferenceValue>(found->second);
}

QCoro::Task<> InMemoryPreferences::setValue(QString key, PreferenceValue value)
{
    requirePreferenceKey(key);
    begin(QStringLiteral("set ") + key);
    m_values[key] = std::move(value);
    co_return;
}

QCoro::Task<> InMemoryPreferences::remove(QString key)
{
    requirePreferenceKey(key);
    begin(QStringLiteral("remove ") + key);
    m_values.erase(key);
    co_return;
}

QCoro::Task<QStringList> InMemoryPreferences::keys()
{
    begin(QStringLiteral("keys"));
    QStringList result;
    // Keys come out in the map's sorted order, not in the order they were set.
    for (const auto &entry : m_values)
        result.append(entry.first);
    co_return result;
}

} // namespace quillora
