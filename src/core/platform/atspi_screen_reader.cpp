/*
 * Mirrors one D-Bus property into m_on and signals its switches. Asynchronous reads and the
 * launcher's change signals both end in set(), while the counter m_reads decides which answer may
 * still count: every read and every newer piece of news raises it, and an answer carrying an older
 * number is dropped.
 */
#include "core/platform/atspi_screen_reader.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>

namespace quillora {

namespace {

const QString kLauncher = QStringLiteral("org.a11y.Bus");
const QString kPath = QStringLiteral("/org/a11y/bus");
const QString kStatus = QStringLiteral("org.a11y.Status");
const QString kProperty = QStringLiteral("ScreenReaderEnabled");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");

// A boolean however the bus wrapped it; anything else counts as off.
bool boolOf(const QVariant &value)
{
    // Properties.Get wraps its value in a D-Bus variant, whereas the values in a PropertiesChanged
    // map may arrive plain, so both forms are accepted.
    const QVariant inner = value.canConvert<QDBusVariant>()
                               ? qvariant_cast<QDBusVariant>(value).variant()
                               : value;
    // The type is checked first because QVariant::toBool() would also turn a non-zero number or a
    // string such as "yes" into true.
    return inner.typeId() == QMetaType::Bool && inner.toBool();
}

} // namespace

AtSpiScreenReader::AtSpiScreenReader(QDBusConnection bus, QObject *parent)
    : PlatformScreenReader(parent),
      m_bus(std::move(bus)),
      m_launcher(kLauncher, m_bus,
                 QDBusServiceWatcher::WatchForRegistration
                     | QDBusServiceWatcher::WatchForUnregistration)
{
    // Without a bus nothing is watched or asked, and m_on keeps its initial false.
    if (!m_bus.isConnected())
        return;
    // Subscribed before the first read, so a switch made while that read is under way is not
    // missed.
    m_bus.connect(kLauncher, kPath, kProperties, QStringLiteral("PropertiesChanged"), this,
                  SLOT(onPropertiesChanged(QString,QVariantMap,QStringList)));
    connect(&m_launcher, &QDBusServiceWatcher::serviceRegistered, this, [this] { read(); });
    connect(&m_launcher, &QDBusServiceWatcher::serviceUnregistered, this, [this] {
        ++m_reads; // an answer still on its way is from the launcher that went
        set(false);
    });
    read();
}

void AtSpiScreenReader::read()
{
    // The number this read has to still hold when its answer comes. If read 1 is pending and a
    // change signal raises m_reads to 2, answer 1 is ignored.
    const quint64 reading = ++m_reads;
    QDBusMessage get = QDBusMessage::createMethodCall(kLauncher, kPath, kProperties,
                                                      QStringLiteral("Get"));
    get << kStatus << kProperty;
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(get), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, reading](QDBusPendingCallWatcher *answer) {
                // The watcher is still emitting finished here, so it can't be deleted directly. If
                // no answer comes, it goes with its parent.
                answer->deleteLater();
                if (reading != m_reads)
                    return;
                const QDBusMessage reply = answer->reply();
                // No launcher (yet), or one without the property: off.
                set(reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()
                    && boolOf(reply.arguments().constFirst()));
            });
}

void AtSpiScreenReader::onPropertiesChanged(const QString &interface, const QVariantMap &changed,
                                            const QStringList &invalidated)
{
    // The signal covers every interface of the object, so properties of others are skipped.
    if (interface != kStatus)
        return;
    if (changed.contains(kProperty)) {
        ++m_reads; // newer than any read still on its way
        set(boolOf(changed.value(kProperty)));
    } else if (invalidated.contains(kProperty)) {
        // An invalidated property is announced without its value, so it has to be asked for.
        read();
    }
}

void AtSpiScreenReader::set(bool on)
{
    // Reads and signals can report the same value twice; listeners hear of it once.
    if (m_on == on)
        return;
    m_on = on;
    emit changed(on);
}

} // namespace quillora

#include "moc_atspi_screen_reader.cpp"
