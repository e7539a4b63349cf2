#pragma once
// The session in the platform's secure store, under one key, as a small JSON document:
// {"token": ..., "expiresAt": ISO-8601, "issuedAt": ISO-8601 or null}. Reading also moves a
// session left in the legacy plain preference keys into the secure store and removes those keys.
// Failures of either store reach the caller.

#include "core/platform/secure_store.h"
#include "features/auth/data/preferences_session_storage.h"
#include "features/auth/domain/session.h"

#include <optional>

namespace quillora {

inline const QString kSecureSessionKey = QStringLiteral("quillora.session");

// A small handle on the two stores. Its operations keep only the stores, never the handle:
// they run to their end even when the handle's owner is destroyed while they wait.
class SecureSessionStorage {
public:
    SecureSessionStorage(SecureStore &secureStore, Preferences &preferences)
        : m_secureStore(secureStore), m_preferences(preferences)
    {
    }

    // The stored session, or none. An unreadable secure value is deleted; a usable legacy
    // session is moved into the secure store. Legacy keys never survive a read.
    QCoro::Task<std::optional<Session>> readSession();
    QCoro::Task<> writeSession(Session session);
    // Deletes the secure key, then every preference key of the session.
    QCoro::Task<> clearSession();

    PreferencesSessionStorage &preferences() { return m_preferences; }

private:
    SecureStore &m_secureStore;
    PreferencesSessionStorage m_preferences;
};

} // namespace quillora
