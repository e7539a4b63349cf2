#pragma once
// Secrets kept in this process's memory only, gone when it ends: the secure store of a demo run
// against the local demo server, whose profile folder is thrown away. Never a file.

#include "core/platform/secure_store.h"

#include <QHash>

namespace quillora {

class ProcessSecureStore final : public SecureStore {
public:
    QCoro::Task<std::optional<QString>> read(QString key) override
    {
        const auto found = m_values.constFind(key);
        co_return found == m_values.constEnd() ? std::nullopt : std::optional(*found);
    }
    QCoro::Task<> write(QString key, QString value) override
    {
        m_values.insert(key, value);
        co_return;
    }
    QCoro::Task<> remove(QString key) override
    {
        m_values.remove(key);
        co_return;
    }

private:
    QHash<QString, QString> m_values;
};

} // namespace quillora
