#pragma once
// A secure store held in memory, for tests. Every call completes at once (a read first awaits
// `beforeRead` when it is set); the failure switch makes the next call, or every call, throw
// SecureStoreException ("unavailable").
// `operations()` records the calls in order ("read k", "write k", "remove k"), never values.

#include "core/platform/secure_store.h"
#include "failure_switch.h"

#include <QStringList>

#include <functional>
#include <map>

namespace quillora {

class InMemorySecureStore final : public SecureStore {
public:
    InMemorySecureStore() = default;
    explicit InMemorySecureStore(std::map<QString, QString> initial) : m_values(std::move(initial)) {}

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<> write(QString key, QString value) override;
    QCoro::Task<> remove(QString key) override;

    FailureSwitch &failures() { return m_failures; }
    // When set, every read awaits it first (a platform store that answers late).
    std::function<QCoro::Task<>()> beforeRead;

    const std::map<QString, QString> &values() const { return m_values; }
    void seed(const QString &key, const QString &value) { m_values[key] = value; }
    const QStringList &operations() const { return m_operations; }
    void clearOperations() { m_operations.clear(); }

private:
    void begin(const QString &operation);

    std::map<QString, QString> m_values;
    FailureSwitch m_failures;
    QStringList m_operations;
};

} // namespace quillora
