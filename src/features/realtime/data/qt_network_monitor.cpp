#include "features/realtime/data/qt_network_monitor.h"

#include <utility>

namespace quillora {

// The starting state is recorded without a signal, so the first report is announced only if it
// differs.
QtNetworkMonitor::QtNetworkMonitor(QNetworkInformation *information, QObject *parent)
    : NetworkMonitor(parent),
      m_online(!information || isOnline(information->reachability()))
{
    if (information) {
        connect(information, &QNetworkInformation::reachabilityChanged, this,
                &QtNetworkMonitor::onReachability);
    }
}

std::unique_ptr<QtNetworkMonitor> QtNetworkMonitor::tryCreate()
{
    // The instance is shared by the whole process, so a backend that is already loaded is reused.
    if (!QNetworkInformation::instance()) {
        if (!QNetworkInformation::loadDefaultBackend()
            && !QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability))
            return nullptr;
    }
    QNetworkInformation *information = QNetworkInformation::instance();
    if (!information || !information->supports(QNetworkInformation::Feature::Reachability))
        return nullptr;
    return std::make_unique<QtNetworkMonitor>(information);
}

bool QtNetworkMonitor::isOnline(QNetworkInformation::Reachability reachability)
{
    return reachability != QNetworkInformation::Reachability::Disconnected;
}

void QtNetworkMonitor::onReachability(QNetworkInformation::Reachability reachability)
{
    const bool online = isOnline(reachability);
    if (online == m_online)
        return;
    m_online = online;
    emit changed(online);
}

DeferredNetworkMonitor::~DeferredNetworkMonitor() = default;

void DeferredNetworkMonitor::follow(std::unique_ptr<NetworkMonitor> monitor)
{
    if (m_followed || !monitor)
        return;
    m_followed = std::move(monitor);
    connect(m_followed.get(), &NetworkMonitor::changed, this, &NetworkMonitor::changed);
    // The watch() came before there was a monitor to pass it to, so it is handed on now.
    if (m_watched)
        m_followed->watch();
}

void DeferredNetworkMonitor::followWhenWatched(MonitorFactory create)
{
    if (m_followed || !create)
        return;
    m_create = std::move(create);
    followPending();
}

void DeferredNetworkMonitor::watch()
{
    m_watched = true;
    if (m_followed)
        m_followed->watch();
    else
        followPending();
}

void DeferredNetworkMonitor::followPending()
{
    // The exchange empties m_create before the factory runs, so one factory is called at most
    // once, even if it calls back in here.
    if (m_watched && m_create)
        follow(std::exchange(m_create, {})());
}

// Declared in network_monitor.h: the factory picks this monitor when it can.
std::unique_ptr<NetworkMonitor> createNetworkMonitor()
{
    if (auto monitor = QtNetworkMonitor::tryCreate())
        return monitor;
    return std::make_unique<AlwaysOnlineNetworkMonitor>();
}

} // namespace quillora

#include "moc_qt_network_monitor.cpp"
