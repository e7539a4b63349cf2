#pragma once
// What the home screen reads of the application's one call and asks of it: the phase, the
// gazebo of the running call and the one being selected or joined, the intent generation that
// every join, switch and selection raises, and the message a call that ended on its own left.
// The call controller implements it; a run without one gives the home none, and the home's
// call reactions then stay inert.

#include "features/gazebos/call/gazebo_call_participant.h"
#include "features/gazebos/call/gazebo_call_phase.h"
#include "features/gazebos/domain/gazebo.h"

#include <QCoroTask>
#include <QList>
#include <QObject>

#include <optional>

namespace quillora {

class GazeboCallControl : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~GazeboCallControl() override = default;

    virtual GazeboCallPhase phase() const = 0;
    // The room of the running call.
    virtual std::optional<Gazebo> currentGazebo() const = 0;
    // The room being selected or joined.
    virtual std::optional<Gazebo> pendingGazebo() const = 0;
    // Raised by every join, switch and selection.
    virtual quint64 intentGeneration() const = 0;
    // Set when a call ended for another reason than the person leaving; cleared by a new join.
    virtual std::optional<QString> terminalMessage() const = 0;

    // Makes the gazebo the pending one without joining (leaving a running call first).
    virtual QCoro::Task<> select(Gazebo gazebo, QList<GazeboCallParticipant> participants) = 0;
    // Leaves a running call and joins the gazebo, showing `optimisticParticipants` meanwhile.
    virtual QCoro::Task<> switchTo(Gazebo gazebo,
                                   QList<GazeboCallParticipant> optimisticParticipants) = 0;

signals:
    // Any change of what is read above.
    void changed();
};

} // namespace quillora
