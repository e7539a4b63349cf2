// The Linux screen reader setting over a private session bus (a dbus-daemon of the test's own)
// with the system's real accessibility bus launcher on it, switched the way a screen reader
// switches it (Properties.Set): off before the launcher, the value read when the launcher
// appears or when the reader starts, its switches followed, and off without a bus.

#include "core/platform/atspi_screen_reader.h"
#include "event_loop.h"
#include "temp_dir.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QProcess>

#include <gtest/gtest.h>

using namespace quillora;
using namespace quillora::test;

namespace {

const QString kLauncherProgram = QStringLiteral("/usr/libexec/at-spi-bus-launcher");

// A session bus of the test's own and the programs on it, ended with the test. Everything they
// might write goes to a temporary home.
class AccessibilityDesktop {
public:
    AccessibilityDesktop()
    {
        m_environment.insert(QStringLiteral("HOME"), m_home.path());
        m_environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home.filePath(QStringLiteral("config")));
        m_environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_home.path());
        // The launcher keeps the setting in memory, not in the person's settings.
        m_environment.insert(QStringLiteral("GSETTINGS_BACKEND"), QStringLiteral("memory"));
        m_bus.setProcessEnvironment(m_environment);
        m_bus.start(QStringLiteral("dbus-daemon"),
                    {QStringLiteral("--session"), QStringLiteral("--nofork"),
                     QStringLiteral("--nopidfile"), QStringLiteral("--print-address=1")});
        // Real processes: bounded real waits are the only way to see them start.
        if (m_bus.waitForStarted(5'000) && m_bus.waitForReadyRead(10'000))
            m_address = QString::fromUtf8(m_bus.readLine().trimmed());
        m_environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_address);
    }
    ~AccessibilityDesktop()
    {
        m_launcher.kill();
        m_launcher.waitForFinished(5'000);
        for (const QString &name : m_connections)
            QDBusConnection::disconnectFromBus(name);
        m_bus.kill();
        m_bus.waitForFinished(5'000);
    }
    bool ready() const { return !m_address.isEmpty(); }

    // A connection of its own to the bus, as another program has.
    QDBusConnection connect(const QString &name)
    {
        m_connections << name;
        return QDBusConnection::connectToBus(m_address, name);
    }
    // Starts the launcher; true once it holds its name on the bus.
    bool startLauncher()
    {
        m_launcher.setProcessEnvironment(m_environment);
        m_launcher.start(kLauncherProgram, {});
        QDBusConnection bus = connect(QStringLiteral("launcher-watch"));
        return m_launcher.waitForStarted(5'000) && runUntil([&] {
                   return bus.interface()->isServiceRegistered(QStringLiteral("org.a11y.Bus"));
               });
    }
    // What a screen reader does as it starts or stops.
    bool switchScreenReader(bool on)
    {
        QDBusMessage set = QDBusMessage::createMethodCall(
            QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
            QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Set"));
        set << QStringLiteral("org.a11y.Status") << QStringLiteral("ScreenReaderEnabled")
            << QVariant::fromValue(QDBusVariant(on));
        return connect(QStringLiteral("screen-reader")).call(set).type()
               == QDBusMessage::ReplyMessage;
    }

private:
    TempDir m_home;
    QProcessEnvironment m_environment = QProcessEnvironment::systemEnvironment();
    QProcess m_bus;
    QProcess m_launcher;
    QString m_address;
    QStringList m_connections;
};

} // namespace

TEST(AtSpiScreenReader, FollowsTheLauncherAsAScreenReaderSwitchesIt)
{
    if (!QFile::exists(kLauncherProgram))
        GTEST_SKIP() << "no accessibility bus launcher on this machine (at-spi2-core)";
    AccessibilityDesktop desktop;
    ASSERT_TRUE(desktop.ready()) << "dbus-daemon gave no address";
    AtSpiScreenReader reader(desktop.connect(QStringLiteral("reader")));
    QList<bool> switches;
    QObject::connect(&reader, &PlatformScreenReader::changed, [&](bool on) { switches << on; });
    drainEventLoop();
    EXPECT_FALSE(reader.screenReaderOn()) << "no launcher yet: off";

    ASSERT_TRUE(desktop.startLauncher());
    ASSERT_TRUE(desktop.switchScreenReader(true));
    ASSERT_TRUE(runUntil([&] { return reader.screenReaderOn(); }));
    ASSERT_TRUE(desktop.switchScreenReader(false));
    ASSERT_TRUE(runUntil([&] { return !reader.screenReaderOn(); }));
    ASSERT_TRUE(desktop.switchScreenReader(true));
    ASSERT_TRUE(runUntil([&] { return reader.screenReaderOn(); }));

    EXPECT_EQ(switches, (QList<bool>{true, false, true}));
}

TEST(AtSpiScreenReader, AScreenReaderThatRunsBeforeTheClientIsReadAtStart)
{
    if (!QFile::exists(kLauncherProgram))
        GTEST_SKIP() << "no accessibility bus launcher on this machine (at-spi2-core)";
    AccessibilityDesktop desktop;
    ASSERT_TRUE(desktop.ready()) << "dbus-daemon gave no address";
    ASSERT_TRUE(desktop.startLauncher());
    ASSERT_TRUE(desktop.switchScreenReader(true));
    AtSpiScreenReader reader(desktop.connect(QStringLiteral("reader")));
    ASSERT_TRUE(runUntil([&] { return reader.screenReaderOn(); }));
}

TEST(AtSpiScreenReader, WithoutABusItIsOff)
{
    const QString name = QStringLiteral("nowhere");
    {
        AtSpiScreenReader reader(
            QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"), name));
        drainEventLoop();
        EXPECT_FALSE(reader.screenReaderOn());
    }
    QDBusConnection::disconnectFromBus(name);
}
