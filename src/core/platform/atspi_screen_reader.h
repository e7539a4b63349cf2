#pragma once
// The screen reader setting of a Linux desktop: the boolean property ScreenReaderEnabled of the
// interface org.a11y.Status on the object /org/a11y/bus of the accessibility bus launcher
// (org.a11y.Bus on the session bus), which screen readers switch on. It is read whenever the
// launcher appears, without blocking (a late answer of an earlier read is dropped), and followed
// through the launcher's PropertiesChanged signal. Without a session bus or a launcher it is off.

#include "core/platform/platform_screen_reader.h"

#include <QDBusConnection>
#include <QDBusServiceWatcher>
#include <QStringList>
#include <QVariantMap>

namespace quillora {

class AtSpiScreenReader final : public PlatformScreenReader {
    Q_OBJECT
public:
    explicit AtSpiScreenReader(QDBusConnection bus, QObject *parent = nullptr);

    bool screenReaderOn() const override { return m_on; }

private slots:
    void onPropertiesChanged(const QString &interface, const QVariantMap &changed,
                             const QStringList &invalidated);

private:
    void read();
    void set(bool on);

    QDBusConnection m_bus;
    QDBusServiceWatcher m_launcher;
    bool m_on = false;
    quint64 m_reads = 0;
};

} // namespace quillora
