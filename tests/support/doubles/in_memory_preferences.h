#pragma once
// Preferences held in memory, for tests. Every call completes at once; the failure switch makes
// the next call, or every call, throw PreferencesException. `operations()` records the calls in
// order ("get k", "set k", "remove k", "keys"), failed ones included.

#include "core/platform/preferences.h"
#include "failure_switch.h"

#include <map>

namespace quillora {

class InMemoryPreferences final : public Preferences {
public:
    InMemoryPreferences() = default;
    explicit InMemoryPreferences(std::map<QString, PreferenceValue> initial)
        : m_values(std::move(initial))
    {
    }

    QCoro::Task<std::optional<PreferenceValue>> value(QString key) override;
    QCoro::Task<> setValue(QString key, PreferenceValue value) override;
    QCoro::Task<> remove(QString key) override;
    QCoro::Task<QStringList> keys() override;

    FailureSwitch &failures() { return m_failures; }

    // Direct access for tests, outside the failure switch and the record of calls.
    const std::map<QString, PreferenceValue> &values() const { return m_values; }
    void seed(const QString &key, PreferenceValue value) { m_values[key] = std::move(value); }
    const QStringList &operations() const { return m_operations; }
    void clearOperations() { m_operations.clear(); }

private:
    void begin(const QString &operation);

    std::map<QString, PreferenceValue> m_values;
    FailureSwitch m_failures;
    QStringList m_operations;
};

} // namespace quillora
