#pragma once
// The preference keys of the session: the stored account, and the legacy plain keys that older
// versions kept the session in. Only the secure store holds a token now; the legacy keys are
// read to move a session out of them and removed.

#include "core/platform/preferences.h"
#include "features/auth/data/stored_account.h"

#include <QString>

#include <optional>

namespace quillora {

inline const QString kPrefSessionWorkspaceId = QStringLiteral("quillora.session_workspace_id");
inline const QString kPrefSessionUserId = QStringLiteral("quillora.session_user_id");
inline const QString kPrefLegacySessionToken = QStringLiteral("quillora.session_token");
inline const QString kPrefLegacySessionExpiresAt = QStringLiteral("quillora.session_expires_at");
inline const QString kPrefLegacySessionIssuedAt = QStringLiteral("quillora.session_issued_at");

// A small handle on the preferences. Its operations keep only the preferences, never the
// handle: they run to their end even when the handle's owner is destroyed while they wait.
class PreferencesSessionStorage {
public:
    explicit PreferencesSessionStorage(Preferences &preferences) : m_preferences(preferences) {}

    // Both keys as texts; none when either is absent or empty.
    QCoro::Task<std::optional<StoredAccount>> readAccount();
    QCoro::Task<> writeAccount(StoredAccount account);
    // Removes the three legacy keys and the two account keys, in that order.
    QCoro::Task<> clearSession();

    Preferences &preferences() { return m_preferences; }

private:
    Preferences &m_preferences;
};

// The text of a preference, none when absent or not a text.
QCoro::Task<std::optional<QString>> readPreferenceText(Preferences &preferences, QString key);

} // namespace quillora
