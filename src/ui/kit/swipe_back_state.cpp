/*
 * Turns drags, animation ticks and open or close calls into the page's position. The page's x is
 * the sum of two parts: what is left of the slide-in, from m_enter, and m_dragOffset, which a drag
 * moves directly and a settle carries from m_settleFrom to m_settleTo. Animations are asked for by
 * signal, their values return through setEnter and setSettle, and settleArrived ends a settle,
 * emitting back only when it was a closing one.
 */
#include "ui/kit/swipe_back_state.h"

#include "ui/kit/motion_curves.h"
#include "ui/theme/paint_values.h"

#include <algorithm>

namespace quillora {

bool swipeGoesBack(double offset, double velocity, double width)
{
    // On a 400 px page, letting go at 130 px goes back whatever the velocity; at 60 px it needs
    // more than 700 px/s.
    return offset > 0.3 * width || (velocity > 700 && offset > 24);
}

SwipeBackController::SwipeBackController(QObject *parent) : QObject(parent) {}

void SwipeBackController::open()
{
    if (m_page)
        m_page->open();
}

void SwipeBackController::close()
{
    if (m_page)
        m_page->close();
}

void SwipeBackController::detach(SwipeBackState *page)
{
    if (m_page == page)
        m_page = nullptr;
}

SwipeBackState::SwipeBackState(QObject *parent) : QObject(parent) {}

SwipeBackState::~SwipeBackState()
{
    if (m_controller)
        m_controller->detach(this);
}

void SwipeBackState::setController(SwipeBackController *controller)
{
    if (m_controller == controller)
        return;
    // The old controller has to forget this page, or its open() and close() would still move it.
    if (m_controller)
        m_controller->detach(this);
    m_controller = controller;
    if (controller)
        controller->attach(this);
    emit controllerChanged();
}

void SwipeBackState::setWidth(double width)
{
    if (m_width == width)
        return;
    m_width = width;
    emit changed();
}

void SwipeBackState::setEnter(double value)
{
    m_enter = value;
    emit changed();
}

void SwipeBackState::setSettle(double value)
{
    m_settle = value;
    m_dragOffset = m_settleFrom + (m_settleTo - m_settleFrom) * curves::easeOut.transform(value);
    emit changed();
}

double SwipeBackState::pageX() const
{
    return (1 - curves::linearToEaseOut.transform(m_enter)) * m_width + m_dragOffset;
}

double SwipeBackState::backgroundX() const
{
    // At width 400, pageX 0 puts the background at -112, pageX 200 at -56 and pageX 400 at 0. A
    // zero width would divide by zero, so it counts as fully covered.
    const double p = m_width > 0 ? std::clamp(pageX() / m_width, 0.0, 1.0) : 0.0;
    return -0.28 * m_width * (1 - p);
}

double SwipeBackState::backgroundOpacity() const
{
    const double p = m_width > 0 ? std::clamp(pageX() / m_width, 0.0, 1.0) : 0.0;
    return curves::easeIn.transform(p);
}

QVariantList SwipeBackState::pageShadows() const
{
    return BoxShadow::toVariantList({BoxShadow{QColor::fromRgba(0x33000000), QPointF(-3, 0), 12, 0}});
}

void SwipeBackState::start()
{
    if (m_entered)
        return;
    m_entered = true;
    m_enter = 0;
    emit changed();
    emit enterRequested();
}

void SwipeBackState::dragUpdate(double dx)
{
    // Stopped first, since a further settle tick would overwrite the dragged offset.
    emit settleStopRequested();
    m_closing = false;
    // The inner max keeps the upper bound from falling below 0, which std::clamp does not allow.
    m_dragOffset = std::clamp(m_dragOffset + dx, 0.0, std::max(0.0, m_width));
    emit changed();
}

void SwipeBackState::dragEnd(double velocity)
{
    if (swipeGoesBack(m_dragOffset, velocity, m_width))
        slideTo(true, m_width);
    else
        slideTo(false, 0);
}

void SwipeBackState::dragCancel()
{
    slideTo(false, 0);
}

void SwipeBackState::close()
{
    if (m_closing)
        return;
    slideTo(true, m_width);
}

void SwipeBackState::open()
{
    emit settleStopRequested();
    m_closing = false;
    m_dragOffset = 0;
    m_enter = 0;
    emit changed();
    emit enterRequested();
}

void SwipeBackState::settleArrived()
{
    // Read before the reset, because m_closing is cleared before either signal goes out.
    const bool wasClosing = m_closing;
    m_closing = false;
    m_dragOffset = 0;
    emit changed();
    if (wasClosing)
        emit back();
}

void SwipeBackState::slideTo(bool closing, double target)
{
    // Starting from the present offset lets a settle begin mid-drag without a jump.
    m_settleFrom = m_dragOffset;
    m_settleTo = target;
    m_closing = closing;
    m_settle = 0;
    emit changed();
    emit settleRequested();
}

} // namespace quillora

#include "moc_swipe_back_state.cpp"
