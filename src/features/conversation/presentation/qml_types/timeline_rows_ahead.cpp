#include "features/conversation/presentation/qml_types/timeline_rows_ahead.h"

#include <QQmlEngine>
#include <QQmlIncubationController>
#include <QQuickWindow>

#include <algorithm>

namespace quillora {

namespace {

// How often the made rows are looked at, how many looks in a row must find them all made, and
// after how many looks the buffer goes back whatever is still missing (a window that stopped
// drawing leaves the rows unfinished; they are then made when needed, as without this).
constexpr int kCheckMs = 40;
constexpr int kQuietChecks = 3;
constexpr int kMostChecks = 125;

} // namespace

TimelineRowsAhead::TimelineRowsAhead(QObject *parent) : QObject(parent)
{
    m_poll.setInterval(kCheckMs);
    connect(&m_poll, &QTimer::timeout, this, &TimelineRowsAhead::check);
}

TimelineRowsAhead::~TimelineRowsAhead()
{
    disarm();
}

void TimelineRowsAhead::setList(QQuickItem *list)
{
    if (list == m_list)
        return;
    if (m_list) {
        disconnect(m_list, nullptr, this, nullptr);
        if (m_making)
            finish();
    }
    disarm();
    m_list = list;
    m_done = false;
    if (m_list) {
        connect(m_list, &QQuickItem::windowChanged, this, &TimelineRowsAhead::arm);
        // Another chat in the same list: its rows are made ahead too.
        connect(m_list, SIGNAL(modelChanged()), this, SLOT(rearm()));
        arm();
    }
    emit listChanged();
}

void TimelineRowsAhead::rearm()
{
    if (m_making)
        finish();
    m_done = false;
    arm();
}

void TimelineRowsAhead::arm()
{
    disarm();
    if (m_done || !m_list || !m_list->window())
        return;
    m_window = m_list->window();
    // Queued when the window draws on a thread of its own.
    m_frames = connect(m_window, &QQuickWindow::frameSwapped, this, &TimelineRowsAhead::frameDrawn);
}

void TimelineRowsAhead::disarm()
{
    disconnect(m_frames);
    m_frames = {};
    m_window = nullptr;
}

void TimelineRowsAhead::frameDrawn()
{
    if (m_done || m_making || !m_list)
        return;
    if (!m_list->isVisible() || m_list->height() <= 0 || m_list->property("count").toInt() <= 0)
        return;
    disarm();
    // After the frame, not inside its swap: the frame is not made any longer by this.
    QMetaObject::invokeMethod(this, &TimelineRowsAhead::begin, Qt::QueuedConnection);
}

void TimelineRowsAhead::begin()
{
    if (m_done || m_making || !m_list)
        return;
    QQmlEngine *engine = qmlEngine(m_list);
    if (!engine || !engine->incubationController()) {
        m_done = true;
        return;
    }
    m_normalBuffer = m_list->property("cacheBuffer").toInt();
    m_list->setProperty("cacheBuffer",
                        m_normalBuffer + int(std::max(0.0, m_screens) * m_list->height()));
    m_making = true;
    m_quietChecks = 0;
    m_checks = 0;
    m_poll.start();
    emit makingChanged();
}

bool TimelineRowsAhead::allMade() const
{
    QQmlEngine *engine = qmlEngine(m_list);
    QQmlIncubationController *incubation = engine ? engine->incubationController() : nullptr;
    if (!incubation || incubation->incubatingObjectCount() > 0)
        return false;
    // The row at the far edge of the widened buffer (older rows lie above the view), or the
    // oldest row when the history ends before it.
    const int count = m_list->property("count").toInt();
    QQuickItem *oldest = nullptr;
    QMetaObject::invokeMethod(m_list, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, oldest),
                              Q_ARG(int, count - 1));
    if (oldest)
        return true;
    const double edge = m_list->property("contentY").toDouble()
                        - m_list->property("cacheBuffer").toDouble() + 1;
    int index = -1;
    QMetaObject::invokeMethod(m_list, "indexAt", Q_RETURN_ARG(int, index),
                              Q_ARG(qreal, m_list->width() / 2), Q_ARG(qreal, edge));
    return index >= 0;
}

void TimelineRowsAhead::check()
{
    if (!m_list) {
        m_poll.stop();
        return;
    }
    ++m_checks;
    m_quietChecks = allMade() ? m_quietChecks + 1 : 0;
    if (m_quietChecks >= kQuietChecks || m_checks >= kMostChecks)
        finish();
}

void TimelineRowsAhead::finish()
{
    m_poll.stop();
    m_done = true;
    // The rows beyond the usual buffer go to the reuse pools of their families.
    if (m_list)
        m_list->setProperty("cacheBuffer", m_normalBuffer);
    m_making = false;
    emit makingChanged();
}

} // namespace quillora

#include "moc_timeline_rows_ahead.cpp"
