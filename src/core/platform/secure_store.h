#pragma once
// The secure key-value store: secrets (the session token) by key. The product keeps them in the
// operating system's key store and never in a plain file; when no key store is reachable, calls
// fail with SecureStoreException. A missing entry reads as none and deleting it succeeds.

#include "core/platform/platform_exception.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace quillora {

class SecureStoreException : public PlatformException {
public:
    // `code` is a short machine name ("no_backend", "access_denied", ...); `reason` is readable.
    SecureStoreException(QString code, QString reason)
        : PlatformException(std::move(code), std::move(reason))
    {
    }
};

class SecureStore {
public:
    virtual ~SecureStore() = default;

    virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
    virtual QCoro::Task<> write(QString key, QString value) = 0;
    virtual QCoro::Task<> remove(QString key) = 0;
};

} // namespace quillora
