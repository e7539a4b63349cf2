#pragma once
// A scripted stand-in for what the home reads of the call, for view-model tests. The test sets
// the phase, the gazebos, the intent generation and the end-of-call message (each `set...`
// notifies, like the controller); `select` and `switchTo` are recorded and act as the
// controller would in short: both raise the intent generation, `select` makes the gazebo
// pending, `switchTo` makes it the current one in `joining`.

#include "features/gazebos/call/gazebo_call_control.h"

#include <QList>

namespace quillora::test {

class FakeGazeboCallControl final : public GazeboCallControl {
    Q_OBJECT
public:
    struct Call {
        QString operation; // "select" or "switchTo"
        Gazebo gazebo;
        QList<GazeboCallParticipant> participants;
    };

    GazeboCallPhase phase() const override { return m_phase; }
    std::optional<Gazebo> currentGazebo() const override { return m_current; }
    std::optional<Gazebo> pendingGazebo() const override { return m_pending; }
    quint64 intentGeneration() const override { return m_intent; }
    std::optional<QString> terminalMessage() const override { return m_terminal; }

    QCoro::Task<> select(Gazebo gazebo, QList<GazeboCallParticipant> participants) override;
    QCoro::Task<> switchTo(Gazebo gazebo,
                           QList<GazeboCallParticipant> optimisticParticipants) override;

    // Each notifies once.
    void setPhase(GazeboCallPhase phase);
    void setCurrent(std::optional<Gazebo> gazebo);
    void setPending(std::optional<Gazebo> gazebo);
    void setTerminalMessage(std::optional<QString> message);
    // Several at once, one notification: a call in `phase` with `current`.
    void setCall(GazeboCallPhase phase, std::optional<Gazebo> current,
                 std::optional<QString> terminal = std::nullopt);
    // Another intent started elsewhere (a join or switch of another screen).
    void raiseIntent();
    void notifyAgain() { emit changed(); }

    const QList<Call> &calls() const { return m_calls; }

private:
    GazeboCallPhase m_phase = GazeboCallPhase::idle;
    std::optional<Gazebo> m_current;
    std::optional<Gazebo> m_pending;
    quint64 m_intent = 0;
    std::optional<QString> m_terminal;
    QList<Call> m_calls;
};

} // namespace quillora::test
