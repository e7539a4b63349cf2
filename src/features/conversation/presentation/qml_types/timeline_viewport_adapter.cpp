#include "features/conversation/presentation/qml_types/timeline_viewport_adapter.h"

#include "core/async/completer.h"
#include "core/async/spawn.h"
#include "features/conversation/presentation/conversation_view_model.h"

#include <QEasingCurve>
#include <QPropertyAnimation>
#include <QQuickWindow>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace quillora {

namespace {

// A frame that never comes (a hidden window) must not hold a jump for ever.
constexpr int kFrameFallbackMs = 100;
// Frames an animated scroll may take to land on its exact edge once the rows there are built.
constexpr int kSettleFrames = 6;

QEasingCurve easeOut()
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0, 0), QPointF(0.58, 1), QPointF(1, 1));
    return curve;
}

} // namespace

TimelineViewportAdapter::TimelineViewportAdapter(QObject *parent) : QObject(parent) {}

TimelineViewportAdapter::~TimelineViewportAdapter()
{
    unbind();
}

void TimelineViewportAdapter::setList(QQuickItem *list)
{
    if (list == m_list)
        return;
    unbind();
    if (m_list)
        disconnect(m_list, nullptr, this, nullptr);
    m_list = list;
    if (m_list) {
        // Connected here rather than by handlers in the list's QML: a handler that calls a
        // method of this object makes a script function object on every call, and these fire
        // several times in each frame of a scroll. Rows measured or paged in move the edges
        // under a still contentY.
        for (const char *moved : {SIGNAL(contentYChanged()), SIGNAL(heightChanged()),
                                  SIGNAL(contentHeightChanged()), SIGNAL(originYChanged())})
            connect(m_list, moved, this, SLOT(listScrolled()));
        connect(m_list, SIGNAL(movementStarted()), this, SLOT(userMoved()));
    }
    bind();
    emit changed();
}

void TimelineViewportAdapter::setConversation(ConversationViewModel *conversation)
{
    if (conversation == m_conversation)
        return;
    unbind();
    m_conversation = conversation;
    bind();
    emit changed();
}

void TimelineViewportAdapter::bind()
{
    if (!m_list || !m_conversation)
        return;
    m_bound = m_conversation;
    m_bound->jumps()->attach(this);
}

void TimelineViewportAdapter::unbind()
{
    if (m_animation)
        m_animation->stop();
    if (m_bound && m_conversation == m_bound)
        m_bound->jumps()->detach(this);
    m_bound = nullptr;
}

double TimelineViewportAdapter::number(const char *name) const
{
    return m_list ? m_list->property(name).toDouble() : 0;
}

// The newest edge: exact from the newest row when it is built (which it is whenever the view is
// near that edge, where the thresholds matter), else from the list's estimate of its content.
double TimelineViewportAdapter::newestContentY() const
{
    return std::max(oldestContentY(), newestEdgeContentY());
}

double TimelineViewportAdapter::newestEdgeContentY() const
{
    const double margins = number("bottomMargin") - number("height");
    if (QQuickItem *newest = itemAt(0))
        return newest->y() + newest->height() + margins;
    return number("originY") + number("contentHeight") + margins;
}

double TimelineViewportAdapter::oldestContentY() const
{
    return number("originY") - number("topMargin");
}

bool TimelineViewportAdapter::hasPosition() const
{
    return m_list && m_list->height() > 0 && m_list->window();
}

double TimelineViewportAdapter::offset() const
{
    // A transcript shorter than the view rests at its newest edge with the empty space above
    // its oldest row: measured from the newest row itself, not from the clamped extent, which
    // would count that space as a distance scrolled up.
    if (newestContentY() <= oldestContentY())
        return std::max(0.0, newestEdgeContentY() - number("contentY"));
    return newestContentY() - number("contentY");
}

double TimelineViewportAdapter::maxExtent() const
{
    return newestContentY() - oldestContentY();
}

double TimelineViewportAdapter::viewportHeight() const
{
    return number("height");
}

QQuickItem *TimelineViewportAdapter::itemAt(int row) const
{
    if (!m_list)
        return nullptr;
    QQuickItem *item = nullptr;
    QMetaObject::invokeMethod(m_list, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, item),
                              Q_ARG(int, row));
    return item;
}

bool TimelineViewportAdapter::isRowBuilt(int row) const
{
    return itemAt(row) != nullptr;
}

std::optional<int> TimelineViewportAdapter::newestBuiltRow() const
{
    if (!m_list)
        return std::nullopt;
    // The row at the bottom of the viewport, or the first built one below the margins.
    const double x = m_list->width() / 2;
    const double contentY = number("contentY");
    for (double y = contentY + number("height") - 1; y >= contentY; y -= 24) {
        int index = -1;
        QMetaObject::invokeMethod(m_list, "indexAt", Q_RETURN_ARG(int, index), Q_ARG(qreal, x),
                                  Q_ARG(qreal, y));
        if (index >= 0) {
            // Rows below it in the cache buffer are built too.
            while (index > 0 && isRowBuilt(index - 1))
                --index;
            return index;
        }
    }
    return std::nullopt;
}

void TimelineViewportAdapter::jumpTo(double offset)
{
    if (!m_list)
        return;
    ++m_moves;
    if (m_animation)
        m_animation->stop();
    m_list->setProperty("contentY", newestContentY() - offset);
}

void TimelineViewportAdapter::animateTo(double offset, std::chrono::milliseconds duration)
{
    if (!m_list)
        return;
    const quint64 move = ++m_moves;
    // Detached: the animation ends with the list or the next jump.
    spawnCall(
        [self = QPointer(this), offset, duration, move]() -> QCoro::Task<> {
            if (!self)
                co_return;
            co_await self->animateContentY(self->newestContentY() - offset, duration);
            // Far from the view the rows are only estimated, so the animation may stop short of
            // (or past) the edge it aimed at. Its end has built the rows there: settle on the
            // exact edge unless the person or another jump has moved the list since.
            for (int frame = 0; frame < kSettleFrames; ++frame) {
                if (!self || !self->m_list || self->m_moves != move)
                    co_return;
                const double target = self->newestContentY() - offset;
                if (std::abs(self->number("contentY") - target) < 0.5)
                    co_return;
                self->m_list->setProperty("contentY", target);
                co_await self->nextFrame();
            }
        },
        "timeline scroll");
}

QCoro::Task<> TimelineViewportAdapter::animateContentY(double to, std::chrono::milliseconds duration)
{
    if (m_animation)
        m_animation->stop();
    auto *animation = new QPropertyAnimation(m_list, "contentY", m_list);
    animation->setDuration(int(duration.count()));
    animation->setEasingCurve(easeOut());
    animation->setStartValue(number("contentY"));
    animation->setEndValue(to);
    m_animation = animation;
    // Only the connections hold the promise: it is kept when the animation stops, ends or goes
    // with the list.
    auto future = [animation] {
        Completer<> ended;
        QObject::connect(animation, &QAbstractAnimation::stateChanged,
                         [ended](QAbstractAnimation::State state) mutable {
                             if (state == QAbstractAnimation::Stopped)
                                 ended.complete();
                         });
        QObject::connect(animation, &QObject::destroyed, [ended]() mutable { ended.complete(); });
        return ended.future();
    }();
    animation->start(QAbstractAnimation::DeleteWhenStopped);
    co_await future;
}

QCoro::Task<> TimelineViewportAdapter::nextFrame()
{
    QQuickWindow *window = m_list ? m_list->window() : nullptr;
    if (!window)
        co_return;
    Completer<> drawn;
    auto future = drawn.future();
    auto guard = std::make_unique<QObject>();
    QObject::connect(window, &QQuickWindow::frameSwapped, guard.get(),
                     [drawn]() mutable { drawn.complete(); }, Qt::QueuedConnection);
    QTimer::singleShot(kFrameFallbackMs, guard.get(), [drawn]() mutable { drawn.complete(); });
    QObject::connect(window, &QObject::destroyed, guard.get(),
                     [drawn]() mutable { drawn.complete(); });
    window->update();
    co_await future;
}

QCoro::Task<> TimelineViewportAdapter::ensureVisibleCentred(int row)
{
    QQuickItem *item = itemAt(row);
    if (!item || !m_list)
        co_return;
    ++m_moves;
    // The item's y is in the content's coordinates, as contentY is.
    const double centre = item->y() + item->height() / 2 - number("height") / 2;
    const double to = std::clamp(centre, oldestContentY(), newestContentY());
    co_await animateContentY(to, std::chrono::milliseconds(240));
}

void TimelineViewportAdapter::listScrolled()
{
    emit scrolled();
    if (m_bound && m_conversation == m_bound)
        m_bound->jumps()->onScroll();
}

void TimelineViewportAdapter::userMoved()
{
    ++m_moves;
    if (m_animation)
        m_animation->stop();
    if (m_bound && m_conversation == m_bound)
        m_bound->jumps()->onUserScroll();
}

} // namespace quillora

#include "moc_timeline_viewport_adapter.cpp"
