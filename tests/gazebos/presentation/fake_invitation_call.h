#pragma once
// A scripted call for the invitation controller and its accept flow: the test sets the phase,
// the running gazebo and the selection generation; a join or switch connects to the gazebo a
// turn later (or, with `connects` false, ends in the failed phase) and records what it did.

#include "core/async/next_turn.h"
#include "features/gazebos/screens/gazebo_invitation_call.h"

#include <QList>
#include <QStringList>

namespace quillora::test {

class FakeInvitationCall final : public GazeboInvitationCall {
public:
    GazeboCallPhase callPhase = GazeboCallPhase::idle;
    std::optional<Gazebo> gazebo;
    qint64 selection = 0;
    bool microphone = true;
    bool connects = true;
    QStringList actions; // "join:<id>:<mic>", "switch:<id>"
    QList<GazeboInvitationAdmission> staged;

    void runIn(const QString &id, const QString &title,
               GazeboCallPhase phase = GazeboCallPhase::connected)
    {
        Gazebo running;
        running.id = id;
        running.title = title;
        gazebo = running;
        callPhase = phase;
    }

    GazeboCallPhase phase() const override { return callPhase; }
    std::optional<Gazebo> currentGazebo() const override { return gazebo; }
    qint64 selectionGeneration() const override { return selection; }
    bool microphoneWish() const override { return microphone; }
    QCoro::Task<> join(Gazebo target, bool microphoneEnabled) override
    {
        actions << QStringLiteral("join:%1:%2").arg(target.id).arg(microphoneEnabled);
        co_await connect(target);
    }
    QCoro::Task<> switchTo(Gazebo target) override
    {
        actions << QStringLiteral("switch:%1").arg(target.id);
        co_await connect(target);
    }
    void stageInvitationTicket(GazeboInvitationAdmission admission) override
    {
        staged.append(std::move(admission));
    }

private:
    QCoro::Task<> connect(Gazebo target)
    {
        ++selection;
        co_await nextTurn();
        gazebo = target;
        callPhase = connects ? GazeboCallPhase::connected : GazeboCallPhase::failed;
    }
};

} // namespace quillora::test
