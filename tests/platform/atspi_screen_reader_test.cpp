// The Linux screen reader setting over a private session bus (a dbus-daemon of the test's own)
// where the test plays the accessibility bus launcher: the value read when the reader starts or
// the launcher appears, its switches followed, off without a launcher or without a bus.

#include "core/platform/atspi_screen_reader.h"
#include "event_loop.h"

#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QProcess>

#include <gtest/gtest.h>

using namespace quillora;
using namespace quillora::test;

namespace {

const QString kLauncherName = QStringLiteral("org.a11y.Bus");
const QString kLauncherPath = QStringLiteral("/org/a11y/bus");

// A session bus of the test's own, ended with it.
class PrivateSessionBus {
public:
    PrivateSessionBus()
    {
        m_daemon.start(QStringLiteral("dbus-daemon"),
                       {QStringLiteral("--session"), QStringLiteral("--nofork"),
                        QStringLiteral("--nopidfile"), QStringLiteral("--print-address=1")});
        // A real process: a bounded real wait for its address is the only way to get it.
        if (m_daemon.waitForStarted(5'000) && m_daemon.waitForReadyRead(10'000))
            m_address = QString::fromUtf8(m_daemon.readLine().trimmed());
    }
    ~PrivateSessionBus()
    {
        for (const QString &name : m_names)
            QDBusConnection::disconnectFromBus(name);
        m_daemon.kill();
        m_daemon.waitForFinished(5'000);
    }
    const QString &address() const { return m_address; }
    // A connection of its own to the bus, as another program would have.
    QDBusConnection connect(const QString &name)
    {
        m_names << name;
        return QDBusConnection::connectToBus(m_address, name);
    }

private:
    QProcess m_daemon;
    QString m_address;
    QStringList m_names;
};

// The accessibility bus launcher's object: answers ScreenReaderEnabled and announces switches.
class LauncherStandIn final : public QDBusVirtualObject {
public:
    explicit LauncherStandIn(QDBusConnection bus, bool enabled) : m_bus(bus), m_enabled(enabled)
    {
        m_bus.registerVirtualObject(kLauncherPath, this);
        m_bus.registerService(kLauncherName);
    }
    ~LauncherStandIn() override { leave(); }

    void leave()
    {
        m_bus.unregisterService(kLauncherName);
        m_bus.unregisterObject(kLauncherPath);
    }
    void switchTo(bool enabled)
    {
        m_enabled = enabled;
        QDBusMessage signal = QDBusMessage::createSignal(
            kLauncherPath, QStringLiteral("org.freedesktop.DBus.Properties"),
            QStringLiteral("PropertiesChanged"));
        signal << QStringLiteral("org.a11y.Status")
               << QVariantMap{{QStringLiteral("ScreenReaderEnabled"), enabled}} << QStringList();
        m_bus.send(signal);
    }

    QString introspect(const QString &) const override { return {}; }
    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override
    {
        const QVariantList arguments = message.arguments();
        if (message.member() != QLatin1String("Get") || arguments.size() != 2
            || arguments[0].toString() != QLatin1String("org.a11y.Status")
            || arguments[1].toString() != QLatin1String("ScreenReaderEnabled"))
            return false;
        connection.send(message.createReply(QVariant::fromValue(QDBusVariant(m_enabled))));
        return true;
    }

private:
    QDBusConnection m_bus;
    bool m_enabled;
};

} // namespace

TEST(AtSpiScreenReader, ReadsTheLauncherAndFollowsItsSwitches)
{
    PrivateSessionBus bus;
    ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon gave no address";
    LauncherStandIn launcher(bus.connect(QStringLiteral("launcher")), true);
    AtSpiScreenReader reader(bus.connect(QStringLiteral("reader")));
    QList<bool> switches;
    QObject::connect(&reader, &PlatformScreenReader::changed,
                     [&](bool on) { switches << on; });
    ASSERT_TRUE(runUntil([&] { return reader.screenReaderOn(); }));
    launcher.switchTo(false);
    ASSERT_TRUE(runUntil([&] { return !reader.screenReaderOn(); }));
    launcher.switchTo(true);
    ASSERT_TRUE(runUntil([&] { return reader.screenReaderOn(); }));
    EXPECT_EQ(switches, (QList<bool>{true, false, true}));
}

TEST(AtSpiScreenReader, ALauncherThatComesLaterIsReadAndOneThatGoesCountsAsOff)
{
    PrivateSessionBus bus;
    ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon gave no address";
    AtSpiScreenReader reader(bus.connect(QStringLiteral("reader")));
    drainEventLoop();
    EXPECT_FALSE(reader.screenReaderOn()) << "no launcher: off";
    LauncherStandIn launcher(bus.connect(QStringLiteral("launcher")), true);
    ASSERT_TRUE(runUntil([&] { return reader.screenReaderOn(); }));
    launcher.leave();
    ASSERT_TRUE(runUntil([&] { return !reader.screenReaderOn(); }));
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
