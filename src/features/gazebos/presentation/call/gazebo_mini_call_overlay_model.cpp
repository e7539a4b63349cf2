/*
 * Turns the state of the call controller into what the mini card shows and passes the card's
 * commands back to it. A controller change runs callChanged, which picks the active speaker,
 * starts or stops the one-second ticker and emits changed; the getters then read the controller
 * afresh. The card's place is separate state: layout works out size and area, the drag calls move
 * the position within that area, and positionChanged reports it. After dispose, neither the
 * controller, the recording source nor the ticker causes changed any more.
 */
#include "features/gazebos/presentation/call/gazebo_mini_call_overlay_model.h"

#include "core/async/spawn.h"
#include "features/gazebos/call/gazebo_call_controller.h"
#include "features/gazebos/domain/gazebo_recording_source.h"

namespace quillora {

GazeboMiniCallOverlayModel::GazeboMiniCallOverlayModel(GazeboCallController &controller,
                                                       GazeboRecordingSource *recording,
                                                       Clock &clock, std::function<void()> open,
                                                       QObject *parent)
    : QObject(parent), m_controller(controller), m_recording(recording), m_clock(clock),
      m_open(std::move(open))
{
    m_connections.append(connect(&m_controller, &GazeboCallController::changed, this,
                                 [this] { callChanged(); }));
    // Recording changes need only a repaint, since statusRecording asks the source each time it is
    // read.
    if (m_recording) {
        m_connections.append(connect(m_recording, &GazeboRecordingSource::changed, this, [this] {
            if (!m_disposed)
                emit changed();
        }));
    }
    // Takes in a call that is already running when the model is created; otherwise speaker and
    // ticker would wait for the next controller change.
    callChanged();
}

GazeboMiniCallOverlayModel::~GazeboMiniCallOverlayModel()
{
    dispose();
}

void GazeboMiniCallOverlayModel::dispose()
{
    // The destructor calls this too, so a second run after an explicit dispose must do nothing.
    if (m_disposed)
        return;
    m_disposed = true;
    for (const QMetaObject::Connection &connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
    m_ticker.cancel();
}

void GazeboMiniCallOverlayModel::callChanged()
{
    if (m_disposed)
        return;
    // The speaker is settled before changed is emitted, so that readers woken by the signal see
    // the new one.
    updateActiveSpeaker();
    const GazeboCallPhase phase = m_controller.phase();
    if (m_controller.connectedAt() && phase != GazeboCallPhase::idle) {
        // Without this check every controller change during a call would set up a new ticker.
        if (!m_ticker.isActive()) {
            m_ticker = m_clock.periodic(std::chrono::seconds(1), this, [this] {
                if (!m_disposed)
                    emit changed();
            });
        }
    } else if (phase == GazeboCallPhase::idle) {
        // Only the idle phase stops the ticker. In another phase without a connection time neither
        // branch runs, and a running ticker carries on.
        m_ticker.cancel();
    }
    emit changed();
}

// Compares who speaks now with who spoke at the previous update. A newly started speaker takes
// over; if there is none, the current one stays for as long as they speak.
void GazeboMiniCallOverlayModel::updateActiveSpeaker()
{
    QList<GazeboCallParticipant> speaking;
    QSet<QString> ids;
    for (const GazeboCallParticipant &row : m_controller.participants()) {
        if (row.speaking) {
            speaking.append(row);
            ids.insert(row.identity);
        }
    }
    std::optional<QString> started;
    // The loop does not stop at the first match, so among several new speakers the last in
    // participant order wins: with A speaking before and A, B and C now, C is chosen.
    for (const GazeboCallParticipant &row : std::as_const(speaking)) {
        if (!m_speaking.contains(row.identity))
            started = row.identity;
    }
    if (started) {
        m_activeSpeakerId = started;
    } else if (m_activeSpeakerId && !ids.contains(*m_activeSpeakerId)) {
        // The active speaker fell silent and nobody new started: the last participant still
        // speaking takes over, or no one.
        m_activeSpeakerId = speaking.isEmpty() ? std::nullopt
                                               : std::optional(speaking.last().identity);
    }
    // Stored only after the comparison above, which needs the previous set.
    m_speaking = ids;
}

bool GazeboMiniCallOverlayModel::shown() const
{
    // A failed call keeps the card up, so that its status text can be seen; idle and leaving hide
    // it.
    const GazeboCallPhase phase = m_controller.phase();
    return m_controller.gazebo().has_value() && phase != GazeboCallPhase::idle &&
           phase != GazeboCallPhase::leaving;
}

QString GazeboMiniCallOverlayModel::title() const
{
    return m_controller.gazebo() ? m_controller.gazebo()->title : QString();
}

QString GazeboMiniCallOverlayModel::returnAccessibleName() const
{
    return QStringLiteral("Вернуться в звонок «") + title() + QStringLiteral("»");
}

QString GazeboMiniCallOverlayModel::status() const
{
    QString text;
    switch (m_controller.phase()) {
    case GazeboCallPhase::joining:
        text = QStringLiteral("Подключение…");
        break;
    case GazeboCallPhase::connected:
        text = QStringLiteral("В звонке");
        break;
    case GazeboCallPhase::reconnecting:
        text = QStringLiteral("Переподключение…");
        break;
    case GazeboCallPhase::failed:
        text = QStringLiteral("Подключение не удалось");
        break;
    case GazeboCallPhase::idle:
    case GazeboCallPhase::leaving:
        return {};
    }
    const std::optional<Duration> duration = m_controller.connectedDuration();
    // A connected call of 65 seconds reads "В звонке · 01:05". Without a connection time the phase
    // text stands alone.
    if (duration)
        text += QStringLiteral(" · ") + formatCallDuration(*duration);
    if (statusRecording())
        text = QStringLiteral("● ") + text;
    return text;
}

bool GazeboMiniCallOverlayModel::statusRecording() const
{
    // The pointer is tested first because the source may be absent or already destroyed. The
    // phases are checked here as well as in status, since this property is also read on its own.
    return m_recording && m_recording->recordingActive() &&
           m_controller.connectedDuration().has_value() &&
           m_controller.phase() != GazeboCallPhase::idle &&
           m_controller.phase() != GazeboCallPhase::leaving;
}

std::optional<GazeboCallParticipant> GazeboMiniCallOverlayModel::activeSpeaker() const
{
    if (!m_activeSpeakerId)
        return std::nullopt;
    // Looks the participant up again on each call, so the name is current and someone who has left
    // or stopped speaking gives no speaker.
    for (const GazeboCallParticipant &row : m_controller.participants()) {
        if (row.identity == *m_activeSpeakerId)
            return row.speaking ? std::optional(row) : std::nullopt;
    }
    return std::nullopt;
}

QString GazeboMiniCallOverlayModel::speakerIdentity() const
{
    const auto speaker = activeSpeaker();
    return speaker ? speaker->identity : QString();
}

QString GazeboMiniCallOverlayModel::speakerInitials() const
{
    const auto speaker = activeSpeaker();
    // The namespace is spelled out because the member of the same name hides the free function.
    return speaker ? quillora::speakerInitials(speaker->displayName) : QString();
}

QString GazeboMiniCallOverlayModel::speakerAccessibleName() const
{
    const auto speaker = activeSpeaker();
    return speaker ? speaker->displayName + QStringLiteral(" говорит")
                   : QStringLiteral("Сейчас никто не говорит");
}

bool GazeboMiniCallOverlayModel::microphoneOn() const
{
    // While a switch is in progress the preference is reported instead of the actual state.
    return m_controller.microphoneBusy() ? m_controller.microphonePreferenceEnabled()
                                         : m_controller.microphoneEnabled();
}

bool GazeboMiniCallOverlayModel::microphoneBusy() const
{
    return m_controller.microphoneBusy();
}

bool GazeboMiniCallOverlayModel::microphoneEnabled() const
{
    // Tells whether the microphone may be switched, not whether it is on; toggleMicrophone checks
    // it before acting.
    return m_controller.phase() == GazeboCallPhase::connected;
}

void GazeboMiniCallOverlayModel::layout(double width, double height, double safeTop,
                                        double safeBottom, double keyboard, double topInset,
                                        double bottomInset)
{
    const QSizeF shell(width, height);
    // The card size comes first, since the allowed area is the shell less the card.
    m_card = miniCallCardSize(shell);
    m_area = miniCallAllowedArea(shell, m_card,
                                 MiniCallInsets{safeTop, safeBottom, keyboard, topInset,
                                                bottomInset});
    // A shell without a size yet (the view lays out once before it is sized) places nothing:
    // the start is taken from the first real layout, else the card would stay on the left.
    if (width > 0 && height > 0)
        m_position =
            clampMiniCallPosition(m_position.value_or(miniCallStartPosition(m_area)), m_area);
    // Emitted even when no position was set, because card size and area may have changed.
    emit positionChanged();
}

void GazeboMiniCallOverlayModel::dragStart()
{
    m_dragging = true;
    emit positionChanged();
}

void GazeboMiniCallOverlayModel::dragBy(double dx, double dy)
{
    // Before the first layout with a real size there is no position to move.
    if (!m_position)
        return;
    // Clamping at each step discards any overshoot: with a right limit of 508, moving from 500 by
    // +50 gives 508, and a following -10 gives 498 at once.
    m_position = clampMiniCallPosition(*m_position + QPointF(dx, dy), m_area);
    emit positionChanged();
}

void GazeboMiniCallOverlayModel::dragEnd()
{
    if (m_position)
        m_position = snapMiniCallPosition(*m_position, m_area);
    m_dragging = false;
    emit positionChanged();
}

void GazeboMiniCallOverlayModel::open()
{
    // Calling an empty std::function would throw.
    if (m_open)
        m_open();
}

void GazeboMiniCallOverlayModel::toggleMicrophone()
{
    // The new state is the opposite of what microphoneOn reports, so a press inverts what the card
    // shows, even during a switch.
    if (microphoneEnabled())
        spawn(m_controller.setMicrophoneEnabled(!microphoneOn()), "switch the microphone");
}

void GazeboMiniCallOverlayModel::leave()
{
    spawn(m_controller.leave(), "leave the call");
}

} // namespace quillora

#include "moc_gazebo_mini_call_overlay_model.cpp"
