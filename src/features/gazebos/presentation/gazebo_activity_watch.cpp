/*
 * Keeps a QML-ready copy of one gazebo's activity list. Changing the store or the id, and every
 * change signal of the store, lead to reread, which compares with the last hints and announces
 * only real differences.
 */
#include "features/gazebos/presentation/gazebo_activity_watch.h"

#include "features/gazebos/data/gazebo_store.h"

#include <QVariantMap>

namespace quillora {

QVariantList gazeboParticipantsForQml(const QList<GazeboActivityHint> &hints)
{
    QVariantList list;
    list.reserve(hints.size());
    for (const GazeboActivityHint &hint : hints) {
        list.append(QVariantMap{
            {QStringLiteral("userId"), hint.userId},
            {QStringLiteral("displayName"), hint.displayName.value_or(QString())},
        });
    }
    return list;
}

GazeboActivityWatch::GazeboActivityWatch(QObject *parent) : QObject(parent) {}

QObject *GazeboActivityWatch::store() const
{
    return m_store.data();
}

void GazeboActivityWatch::setStore(QObject *store)
{
    // An object of another type counts as no store, which empties the list.
    auto *typed = qobject_cast<GazeboStore *>(store);
    if (typed == m_store)
        return;
    // Without this the previous store would go on triggering rereads.
    disconnect(m_connection);
    m_store = typed;
    if (typed)
        m_connection = connect(typed, &GazeboStore::changed, this, &GazeboActivityWatch::reread);
    emit storeChanged();
    reread();
}

void GazeboActivityWatch::setGazeboId(const QString &gazeboId)
{
    if (gazeboId == m_gazeboId)
        return;
    m_gazeboId = gazeboId;
    emit gazeboIdChanged();
    reread();
}

void GazeboActivityWatch::reread()
{
    QList<GazeboActivityHint> hints;
    if (m_store && !m_gazeboId.isEmpty())
        hints = m_store->activityFor(m_gazeboId);
    // The store's signal names no gazebo, so changes elsewhere end here.
    if (hints == m_hints)
        return;
    // Both members are updated before the signal, because `count` reads the hints and
    // `participants` the list.
    m_hints = std::move(hints);
    m_participants = gazeboParticipantsForQml(m_hints);
    emit participantsChanged();
}

} // namespace quillora

#include "moc_gazebo_activity_watch.cpp"
