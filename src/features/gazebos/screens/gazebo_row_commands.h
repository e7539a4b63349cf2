#pragma once
// The commands of one row of the gazebo list: switching the gazebo off or on, and deleting it
// after a confirmation. Each has its own mutation for the row's lifetime: the key of a status
// change names the current status, so a success (which changes the status) gives the next
// change a new command id while a retry after a failure repeats it; a deletion is keyed by the
// gazebo's id. A command that runs is not started twice. Failures are shown as failure toasts
// with the store's text; the server stays the judge, so nothing changes locally on a refusal.

#include "core/identity/command_ids.h"
#include "features/gazebos/domain/gazebo.h"
#include "features/gazebos/presentation/gazebo_mutation.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>

namespace quillora {

class GazeboStore;
class Overlays;

class GazeboRowCommands : public QObject {
    Q_OBJECT
public:
    GazeboRowCommands(GazeboStore &store, Overlays &overlays, CommandIds::Generator ids = {},
                      QObject *parent = nullptr);

    // "Отключить" on an active gazebo, "Включить" on any other.
    QCoro::Task<> changeStatus(Gazebo gazebo);
    // Asks "Удалить беседку?" and deletes on yes.
    QCoro::Task<> confirmDelete(Gazebo gazebo);

    bool statusChanging() const { return m_statusChanging; }
    bool deleting() const { return m_deleting; }

private:
    QPointer<GazeboStore> m_store;
    Overlays &m_overlays;
    GazeboMutation m_statusMutation;
    GazeboMutation m_deleteMutation;
    bool m_statusChanging = false;
    bool m_deleting = false;
};

} // namespace quillora
