/*
 * Hands the code and the readable reason on to PlatformException.
 */
#include "core/platform/secure_store.h"

namespace quillora {

SecureStoreException::SecureStoreException(QString code, QString reason)
    : PlatformException(std::move(code), std::move(reason))
{
}

} // namespace quillora
