/*
 * Declares the object whose properties a view binds to for the card, along with the calls it makes
 * on layout, drag and button presses. The properties are split by notify signal: call state goes
 * with changed, while position, size and dragging go with positionChanged, so a drag does not make
 * bindings re-read the call texts. Call state is mostly read through from the controller; the
 * model itself keeps just the speaker choice, the ticker and the card's geometry.
 */
#pragma once
// The small floating card of a running call: the gazebo's title, the phase with the time
// connected (a one-second repaint while there is one), who speaks (the last one who newly
// started wins), the microphone and hang-up, and where the card stands (start top-right, clamped
// on every layout, snapped to the nearer side after a drag).

#include "core/time/clock.h"
#include "features/gazebos/call/gazebo_call_participant.h"
#include "features/gazebos/presentation/call/gazebo_call_screen_rules.h"

#include <QObject>
#include <QPointer>
#include <QSet>

#include <functional>
#include <optional>

namespace quillora {

// Forward declarations are enough here, since the header holds these types only by reference or
// pointer.
class GazeboCallController;
class GazeboRecordingSource;

class GazeboMiniCallOverlayModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool shown READ shown NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString returnAccessibleName READ returnAccessibleName NOTIFY changed)
    Q_PROPERTY(QString status READ status NOTIFY changed)
    Q_PROPERTY(bool statusRecording READ statusRecording NOTIFY changed)
    Q_PROPERTY(bool hasSpeaker READ hasSpeaker NOTIFY changed)
    Q_PROPERTY(QString speakerIdentity READ speakerIdentity NOTIFY changed)
    Q_PROPERTY(QString speakerInitials READ speakerInitials NOTIFY changed)
    Q_PROPERTY(QString speakerAccessibleName READ speakerAccessibleName NOTIFY changed)
    Q_PROPERTY(bool microphoneOn READ microphoneOn NOTIFY changed)
    Q_PROPERTY(bool microphoneBusy READ microphoneBusy NOTIFY changed)
    Q_PROPERTY(bool microphoneEnabled READ microphoneEnabled NOTIFY changed)
    Q_PROPERTY(double x READ x NOTIFY positionChanged)
    Q_PROPERTY(double y READ y NOTIFY positionChanged)
    Q_PROPERTY(double cardWidth READ cardWidth NOTIFY positionChanged)
    Q_PROPERTY(double cardHeight READ cardHeight NOTIFY positionChanged)
    Q_PROPERTY(bool dragging READ dragging NOTIFY positionChanged)
public:
    // `recording` may be null; `open` opens the call screen.
    GazeboMiniCallOverlayModel(GazeboCallController &controller, GazeboRecordingSource *recording,
                               Clock &clock, std::function<void()> open,
                               QObject *parent = nullptr);
    // Runs dispose, so the connections and the ticker end before the members are destroyed.
    ~GazeboMiniCallOverlayModel() override;

    bool shown() const;
    QString title() const;
    QString returnAccessibleName() const;
    QString status() const;
    bool statusRecording() const;
    std::optional<GazeboCallParticipant> activeSpeaker() const;
    bool hasSpeaker() const { return activeSpeaker().has_value(); }
    QString speakerIdentity() const;
    QString speakerInitials() const;
    QString speakerAccessibleName() const;
    bool microphoneOn() const;
    bool microphoneBusy() const;
    bool microphoneEnabled() const;
    bool tickerRunning() const { return m_ticker.isActive(); }

    // x and y are 0 until a layout with a real size has set a position.
    double x() const { return m_position ? m_position->x() : 0; }
    double y() const { return m_position ? m_position->y() : 0; }
    double cardWidth() const { return m_card.width(); }
    double cardHeight() const { return m_card.height(); }
    bool dragging() const { return m_dragging; }
    MiniCallArea area() const { return m_area; }

    // Has to run with a positive width and height before drags have an effect; a later call keeps
    // the position and only clamps it to the new area.
    Q_INVOKABLE void layout(double width, double height, double safeTop, double safeBottom,
                            double keyboard, double topInset, double bottomInset);
    Q_INVOKABLE void dragStart();
    Q_INVOKABLE void dragBy(double dx, double dy);
    Q_INVOKABLE void dragEnd();
    Q_INVOKABLE void open();
    Q_INVOKABLE void toggleMicrophone();
    Q_INVOKABLE void leave();

    // May be called before destruction and more than once. It ends updates from the call but
    // leaves the getters usable.
    void dispose();

signals:
    void changed();
    void positionChanged();

private:
    void callChanged();
    void updateActiveSpeaker();

    // Held by reference, as is the clock, so both must outlive this model.
    GazeboCallController &m_controller;
    // Becomes null by itself when the source is destroyed, which statusRecording checks for.
    QPointer<GazeboRecordingSource> m_recording;
    Clock &m_clock;
    std::function<void()> m_open;
    // Kept so that dispose can cut the connections while the object still exists.
    QList<QMetaObject::Connection> m_connections;
    // Identities that were speaking at the last update; a speaker missing from this set counts as
    // newly started.
    QSet<QString> m_speaking;
    // May name someone who no longer speaks until the next update, so activeSpeaker checks the row
    // again.
    std::optional<QString> m_activeSpeakerId;
    Timer m_ticker;
    // Empty means not placed yet, which is different from standing at 0, 0: only an empty position
    // takes the start corner.
    std::optional<QPointF> m_position;
    QSizeF m_card;
    MiniCallArea m_area;
    bool m_dragging = false;
    bool m_disposed = false;
};

} // namespace quillora
