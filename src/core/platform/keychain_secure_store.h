#pragma once
// The product secure store: the operating system's key store through qtkeychain (Windows
// Credential Manager; the Secret Service on Linux), under the service name "Quillora".
// qtkeychain's plain-file fallback is switched off: without a reachable key store every call
// throws SecureStoreException with the key store's own reason.

#include "core/platform/secure_store.h"

namespace quillora {

class KeychainSecureStore final : public SecureStore {
public:
    static constexpr const char *kDefaultService = "Quillora";

    explicit KeychainSecureStore(QString service = QString::fromLatin1(kDefaultService));

    const QString &service() const { return m_service; }

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<> write(QString key, QString value) override;
    QCoro::Task<> remove(QString key) override;

private:
    QString m_service;
};

} // namespace quillora
