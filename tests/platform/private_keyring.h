#pragma once
// A session bus of this test process's own with an unlocked gnome-keyring behind it, so the
// product secure store runs against a real Secret Service and never touches the key store of
// whoever runs the tests.
//
// The first call points the process at a bus address that does not exist, then starts
// `dbus-run-session` with `gnome-keyring-daemon --unlock` (a random password piped in) and,
// when that works, points the process at the new bus. The session lives until this process
// ends (its shell waits for our end of a pipe to close), so the bus never vanishes under a live
// connection. QUILLORA_TEST_KEYSTORE=none skips the start: no key store is reachable at all.

#include <QString>

class QProcess;

namespace quillora::test {

class PrivateKeyring {
public:
    static const PrivateKeyring &instance();

    bool isRunning() const { return m_running; }
    // Why the keyring is not running.
    const QString &failure() const { return m_failure; }
    // The folder that stands in for the configuration folder, where a plain-file fallback of
    // the key store would land.
    const QString &configFolder() const { return m_configFolder; }

private:
    PrivateKeyring();

    bool m_running = false;
    QString m_failure;
    QString m_configFolder;
    QProcess *m_session = nullptr;
};

} // namespace quillora::test
