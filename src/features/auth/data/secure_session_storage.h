#pragma once
// The session in the platform's secure store, under one key, as a small JSON document:
// {"token": ..., "expiresAt": ISO-8601, "issuedAt": ISO-8601 or null, "origin": the server's
// origin}. Reading also moves a session left in the legacy plain preference keys into the secure
// store and removes those keys. Failures of either store reach the caller.
//
// A session belongs to the server that issued it: one stored for another origin (the run points
// at another server) is never handed out. It is deleted with the stored account, the person
// signs in again, and the diagnostics log says why ("session.discarded reason=other_server").
// A session stored without an origin (by an older version, or moved in from the legacy keys)
// was issued by the one server that version knew: it is taken as this server's and stored so.

#include "core/net/workspace_scoped_client.h"
#include "core/platform/secure_store.h"
#include "core/time/clock.h"
#include "features/auth/data/preferences_session_storage.h"
#include "features/auth/domain/session.h"

#include <optional>

namespace quillora {

inline const QString kSecureSessionKey = QStringLiteral("quillora.session");

// A small handle on the two stores. Its operations keep only the stores, never the handle:
// they run to their end even when the handle's owner is destroyed while they wait.
class SecureSessionStorage {
public:
    // `server`: the base address of the server this run talks to; `clock` times the diagnostics
    // record. Both outlive the storage.
    SecureSessionStorage(SecureStore &secureStore, Preferences &preferences, const QUrl &server,
                         Clock &clock)
        : m_secureStore(secureStore), m_preferences(preferences), m_origin(originOf(server)),
          m_clock(clock)
    {
    }

    // The stored session, or none. An unreadable secure value is deleted; a usable legacy
    // session is moved into the secure store. Legacy keys never survive a read. A session of
    // another server is deleted, with the stored account.
    QCoro::Task<std::optional<Session>> readSession();
    QCoro::Task<> writeSession(Session session);
    // Deletes the secure key, then every preference key of the session.
    QCoro::Task<> clearSession();

    PreferencesSessionStorage &preferences() { return m_preferences; }

private:
    SecureStore &m_secureStore;
    PreferencesSessionStorage m_preferences;
    QUrl m_origin;
    Clock &m_clock;
};

} // namespace quillora
