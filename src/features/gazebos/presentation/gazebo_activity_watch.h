#pragma once
// The people known to be in one gazebo, for QML, read again on every change of the gazebo
// store: `participants` is a list of {userId, displayName} in the store's order (earliest joined
// first). The group gazebo action and the presence strips bind to it.
//
//     GazeboActivityWatch { id: activity; store: root.store; gazeboId: root.gazeboId }
//     GazeboParticipantPresence { participants: activity.participants }

#include "features/gazebos/domain/gazebo_activity_hint.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QVariantList>

namespace quillora {

class GazeboStore;

// The QML form of an activity list.
QVariantList gazeboParticipantsForQml(const QList<GazeboActivityHint> &hints);

class GazeboActivityWatch : public QObject {
    Q_OBJECT
    // A GazeboStore (typed as QObject so QML can pass it through any property).
    Q_PROPERTY(QObject *store READ store WRITE setStore NOTIFY storeChanged)
    Q_PROPERTY(QString gazeboId READ gazeboId WRITE setGazeboId NOTIFY gazeboIdChanged)
    Q_PROPERTY(QVariantList participants READ participants NOTIFY participantsChanged)
    Q_PROPERTY(int count READ count NOTIFY participantsChanged)
public:
    explicit GazeboActivityWatch(QObject *parent = nullptr);

    QObject *store() const;
    void setStore(QObject *store);
    QString gazeboId() const { return m_gazeboId; }
    void setGazeboId(const QString &gazeboId);
    QVariantList participants() const { return m_participants; }
    int count() const { return int(m_hints.size()); }

signals:
    void storeChanged();
    void gazeboIdChanged();
    void participantsChanged();

private:
    void reread();

    QPointer<GazeboStore> m_store;
    QMetaObject::Connection m_connection;
    QString m_gazeboId;
    QList<GazeboActivityHint> m_hints;
    QVariantList m_participants;
};

} // namespace quillora
