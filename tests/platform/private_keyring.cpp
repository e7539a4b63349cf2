/*
 * Starts the private bus and keyring in one constructor, which blocks its caller for roughly 15
 * seconds at worst: 5 for the start and 10 for the answer. It prepares throwaway folders,
 * redirects this process's environment, launches a shell under dbus-run-session and reads what the
 * shell prints. The outcome is either a new bus address in the environment with the running flag
 * set, or a failure text. The first call has to come before anything in the process connects to a
 * session bus.
 */
#include "private_keyring.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QUuid>

namespace quillora::test {

namespace {

// The address is printed before the unlock, so the reader already has it when "ready" arrives. The
// daemon takes the password from standard input, and printf '%s' adds no line break that would
// count as part of it.
const char *kScript = R"(
printf 'address %s\n' "$DBUS_SESSION_BUS_ADDRESS"
if printf '%s' "$QUILLORA_KEYRING_PASSWORD" | gnome-keyring-daemon --unlock --components=secrets >/dev/null 2>&1
then echo ready
else echo failed; exit 1
fi
exec cat >/dev/null
)";

} // namespace

const PrivateKeyring &PrivateKeyring::instance()
{
    // Constructed once, on the first call. A failed start is kept as well and not tried again in
    // this process.
    static const PrivateKeyring keyring;
    return keyring;
}

PrivateKeyring::PrivateKeyring()
{
    // Lives as long as the process; removed at exit.
    static QTemporaryDir root;
    const QDir dir(root.path());
    const QString home = dir.filePath(QStringLiteral("home"));
    const QString runtime = dir.filePath(QStringLiteral("run"));
    m_configFolder = dir.filePath(QStringLiteral("config"));
    for (const QString &folder : {home, runtime, m_configFolder})
        QDir().mkpath(folder);
    // The XDG rules ask for a runtime folder that only its owner can access, while mkpath leaves
    // the mode to the umask.
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    // Whatever happens below, this process never reaches another session bus.
    qputenv("DBUS_SESSION_BUS_ADDRESS",
            QByteArray("unix:path=") + QFile::encodeName(dir.filePath(QStringLiteral("no-bus"))));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_configFolder));

    // Checked after the redirections above, so this early return still leaves the process on the
    // dead bus address and the temporary configuration folder.
    if (qgetenv("QUILLORA_TEST_KEYSTORE") == "none") {
        m_failure = QStringLiteral("no key store: QUILLORA_TEST_KEYSTORE=none");
        return;
    }

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The copied environment carries the dead address set above; dbus-run-session supplies the
    // real one to the shell.
    environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_DATA_HOME"), QDir(home).filePath(QStringLiteral(".local/share")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_configFolder);
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    environment.insert(QStringLiteral("QUILLORA_KEYRING_PASSWORD"),
                       QUuid::createUuid().toString(QUuid::WithoutBraces));

    // Never deleted: deleting would end the session while this process still uses the bus. The
    // member keeps it reachable, so the leak checker does not count it.
    m_session = new QProcess;
    QProcess *session = m_session;
    session->setProcessEnvironment(environment);
    session->setStandardErrorFile(QProcess::nullDevice());
    session->start(QStringLiteral("dbus-run-session"),
                   {QStringLiteral("--"), QStringLiteral("sh"), QStringLiteral("-c"),
                    QString::fromLatin1(kScript)});
    if (!session->waitForStarted(5'000)) {
        m_failure = QStringLiteral("dbus-run-session did not start: ") + session->errorString();
        return;
    }

    QByteArray address;
    QElapsedTimer elapsed;
    elapsed.start();
    // Lines are read before the state is checked, so a "failed" printed just before the shell
    // exits is reported as such and not as an early end.
    while (elapsed.elapsed() < 10'000) {
        while (session->canReadLine()) {
            const QByteArray line = session->readLine().trimmed();
            // The prefix "address " is 8 characters long, hence mid(8).
            if (line.startsWith("address "))
                address = line.mid(8);
            else if (line == "ready" && !address.isEmpty()) {
                qputenv("DBUS_SESSION_BUS_ADDRESS", address);
                m_running = true;
                return;
            } else if (line == "failed") {
                m_failure = QStringLiteral("gnome-keyring-daemon could not start or unlock");
                return;
            }
        }
        if (session->state() == QProcess::NotRunning) {
            m_failure = QStringLiteral("the private D-Bus session ended early");
            return;
        }
        // No event loop runs here, so this wait is what fetches the shell's output. Its 100 ms
        // limit lets the loop look at the clock and the process state again.
        session->waitForReadyRead(100);
    }
    m_failure = QStringLiteral("the private keyring did not start within 10 s");
}

} // namespace quillora::test
