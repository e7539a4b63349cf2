#pragma once
// Recognises one horizontal drag of one pointer (touch or pen) and measures it: the drag starts
// once the pointer has moved more than the slop sideways before it moved that far up or down
// (a vertical move leaves the pointer to scrolling content), every later move reports its
// horizontal step, and letting go gives the velocity over the last 100 ms of movement, from the
// events' own timestamps.

#include <QPointF>

#include <deque>

namespace quillora {

class HorizontalDragTracker {
public:
    static constexpr double kSlop = 18;        // logical pixels
    static constexpr qint64 kVelocityWindowMs = 100;

    enum class Step {
        Waiting,  // pressed, not yet decided
        Started,  // this move started the drag; `delta` is the whole way moved since the press
        Moved,    // a move of a running drag; `delta` is the step
        Refused,  // the pointer went up or down first: not a horizontal drag
        Idle,     // no press being followed
    };

    void press(QPointF position, qint64 timeMs);
    // A move; `delta` receives the horizontal step for Started and Moved.
    Step move(QPointF position, qint64 timeMs, double &delta);
    // Letting go: the horizontal velocity in px/s (0 when the pointer rested or never dragged).
    double release(QPointF position, qint64 timeMs);
    void cancel();

    bool pressed() const { return m_pressed; }
    bool dragging() const { return m_dragging; }

private:
    void sample(QPointF position, qint64 timeMs);

    struct Sample {
        double x;
        qint64 timeMs;
    };
    bool m_pressed = false;
    bool m_dragging = false;
    bool m_refused = false;
    QPointF m_start;
    double m_lastX = 0;
    std::deque<Sample> m_samples;
};

} // namespace quillora
