/*
 * Keeps the call state as plain fields that a test sets directly or changes through the two
 * recorded requests. Every mutator writes its fields before the single `changed` signal, so a
 * listener never reads a half-updated state. The requests suspend nowhere, so their tasks are
 * already finished when the caller receives them.
 */
#include "fake_gazebo_call_control.h"

namespace quillora::test {

QCoro::Task<> FakeGazeboCallControl::select(Gazebo gazebo,
                                            QList<GazeboCallParticipant> participants)
{
    // The current gazebo, phase and end message are left untouched.
    m_calls.append(Call{QStringLiteral("select"), gazebo, participants});
    ++m_intent;
    m_pending = gazebo;
    emit changed();
    co_return;
}

QCoro::Task<> FakeGazeboCallControl::switchTo(Gazebo gazebo,
                                              QList<GazeboCallParticipant> optimisticParticipants)
{
    m_calls.append(Call{QStringLiteral("switchTo"), gazebo, optimisticParticipants});
    ++m_intent;
    // A switch overrides a waiting selection and clears the previous call's end message.
    m_pending.reset();
    m_current = gazebo;
    m_phase = GazeboCallPhase::joining;
    m_terminal.reset();
    emit changed();
    co_return;
}

void FakeGazeboCallControl::setPhase(GazeboCallPhase phase)
{
    m_phase = phase;
    emit changed();
}

void FakeGazeboCallControl::setCurrent(std::optional<Gazebo> gazebo)
{
    m_current = std::move(gazebo);
    emit changed();
}

void FakeGazeboCallControl::setPending(std::optional<Gazebo> gazebo)
{
    m_pending = std::move(gazebo);
    emit changed();
}

void FakeGazeboCallControl::setTerminalMessage(std::optional<QString> message)
{
    m_terminal = std::move(message);
    emit changed();
}

void FakeGazeboCallControl::setCall(GazeboCallPhase phase, std::optional<Gazebo> current,
                                    std::optional<QString> terminal)
{
    m_phase = phase;
    m_current = std::move(current);
    // Omitting `terminal` clears an earlier message; the pending gazebo stays.
    m_terminal = std::move(terminal);
    emit changed();
}

void FakeGazeboCallControl::raiseIntent()
{
    ++m_intent;
    emit changed();
}

} // namespace quillora::test

#include "moc_fake_gazebo_call_control.cpp"
