#include "features/conversation/presentation/qml_types/timeline_rows_ahead.h"

#include <QAbstractItemModel>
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
constexpr int kMostChecks = 250;
// How long the content must rest after a move before the pools are topped up: a pause in
// reading, not the gap between two wheel turns.
constexpr int kRestMs = 300;
// The widest the buffer grows, in viewports beyond its usual size: rows of a family further
// away than that are made when they are needed.
constexpr int kMostScreens = 6;

} // namespace

TimelineRowsAhead::TimelineRowsAhead(QObject *parent) : QObject(parent)
{
    m_poll.setInterval(kCheckMs);
    connect(&m_poll, &QTimer::timeout, this, &TimelineRowsAhead::check);
    m_rest.setSingleShot(true);
    m_rest.setInterval(kRestMs);
    connect(&m_rest, &QTimer::timeout, this, &TimelineRowsAhead::rested);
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
    m_list = list;
    if (m_list) {
        connect(m_list, &QQuickItem::windowChanged, this, &TimelineRowsAhead::arm);
        // Another chat in the same list: its rows are made ahead too.
        connect(m_list, SIGNAL(modelChanged()), this, SLOT(rearm()));
        connect(m_list, SIGNAL(contentYChanged()), this, SLOT(contentMoved()));
    }
    rearm();
    emit listChanged();
}

void TimelineRowsAhead::rearm()
{
    m_rest.stop();
    if (m_making)
        finish();
    if (m_model)
        disconnect(m_model, nullptr, this, nullptr);
    m_model = model();
    m_familyRole = m_model ? m_model->roleNames().key(QByteArrayLiteral("family"), -1) : -1;
    // A replaced model empties the list's pools.
    if (m_model) {
        connect(m_model, &QAbstractItemModel::modelReset, this, &TimelineRowsAhead::forgetMade);
        // A page of older or newer rows may bring families the pools lack.
        connect(m_model, &QAbstractItemModel::rowsInserted, this, &TimelineRowsAhead::rowsArrived);
    }
    forgetMade();
    m_firstDone = false;
    arm();
}

void TimelineRowsAhead::forgetMade()
{
    m_madeFamilies.clear();
}

void TimelineRowsAhead::arm()
{
    disarm();
    if (m_firstDone || !m_list || !m_list->window())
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
    if (m_firstDone || m_making || !m_list)
        return;
    if (!m_list->isVisible() || m_list->height() <= 0 || m_list->property("count").toInt() <= 0)
        return;
    disarm();
    // After the frame, not inside its swap: the frame is not made any longer by this.
    QMetaObject::invokeMethod(this, &TimelineRowsAhead::begin, Qt::QueuedConnection);
}

void TimelineRowsAhead::begin()
{
    if (m_firstDone || m_making || !m_list)
        return;
    if (!start(m_screens))
        m_firstDone = true;
}

void TimelineRowsAhead::contentMoved()
{
    // A scroll is never slowed by rows made for later: the round ends and waits for a rest.
    if (m_making)
        finish();
    if (m_firstDone)
        m_rest.start();
}

void TimelineRowsAhead::rowsArrived()
{
    if (m_firstDone && !m_making)
        m_rest.start();
}

void TimelineRowsAhead::rested()
{
    if (!m_firstDone || m_making || !m_list || !m_list->isVisible())
        return;
    if (m_list->property("moving").toBool()) {
        m_rest.start();
        return;
    }
    start(0);
}

bool TimelineRowsAhead::start(double leastScreens)
{
    QQmlEngine *engine = qmlEngine(m_list);
    if (!engine || !engine->incubationController() || m_list->height() <= 0)
        return false;
    const Span made = madeSpan();
    noteMade(made);
    m_targets = missingTargets(made);
    if (m_targets.isEmpty() && leastScreens <= 0)
        return false;
    const int viewport = int(m_list->height());
    m_normalBuffer = m_list->property("cacheBuffer").toInt();
    m_widest = m_normalBuffer + kMostScreens * viewport;
    m_making = true;
    m_quietChecks = 0;
    m_checks = 0;
    m_list->setProperty("cacheBuffer",
                        m_normalBuffer + int(std::max(1.0, leastScreens) * viewport));
    m_poll.start();
    emit makingChanged();
    return true;
}

QAbstractItemModel *TimelineRowsAhead::model() const
{
    return m_list ? qobject_cast<QAbstractItemModel *>(m_list->property("model").value<QObject *>())
                  : nullptr;
}

int TimelineRowsAhead::familyOf(int row) const
{
    if (!m_model || m_familyRole < 0)
        return -1;
    return m_model->index(row, 0).data(m_familyRole).toInt();
}

QQuickItem *TimelineRowsAhead::rowItem(int row) const
{
    QQuickItem *item = nullptr;
    QMetaObject::invokeMethod(m_list, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, item),
                              Q_ARG(int, row));
    return item;
}

TimelineRowsAhead::Span TimelineRowsAhead::madeSpan() const
{
    // The list holds its rows (shown and buffered) as one run of indexes around the view.
    const double middle = m_list->property("contentY").toDouble() + m_list->height() / 2;
    int index = -1;
    QMetaObject::invokeMethod(m_list, "indexAt", Q_RETURN_ARG(int, index),
                              Q_ARG(qreal, m_list->width() / 2), Q_ARG(qreal, middle));
    const int count = m_list->property("count").toInt();
    if (index < 0 || !rowItem(index)) {
        index = -1;
        for (int row = 0; row < count && index < 0; ++row)
            index = rowItem(row) ? row : -1;
        if (index < 0)
            return {};
    }
    Span span{index, index};
    while (span.first > 0 && rowItem(span.first - 1))
        --span.first;
    while (span.last + 1 < count && rowItem(span.last + 1))
        ++span.last;
    return span;
}

void TimelineRowsAhead::noteMade(Span made)
{
    if (made.first < 0)
        return;
    for (int row = made.first; row <= made.last; ++row)
        m_madeFamilies.insert(familyOf(row));
}

QList<int> TimelineRowsAhead::missingTargets(Span made) const
{
    QList<int> targets;
    if (made.first < 0 || !m_model)
        return targets;
    const int count = m_list->property("count").toInt();
    // Nearest first, either side, so each missing family's target is its closest row.
    QSet<int> seen = m_madeFamilies;
    for (int step = 1; step <= m_reach; ++step) {
        for (const int row : {made.last + step, made.first - step}) {
            if (row < 0 || row >= count)
                continue;
            const int family = familyOf(row);
            if (!seen.contains(family)) {
                seen.insert(family);
                targets.append(row);
            }
        }
    }
    return targets;
}

bool TimelineRowsAhead::incubating() const
{
    QQmlEngine *engine = qmlEngine(m_list);
    QQmlIncubationController *incubation = engine ? engine->incubationController() : nullptr;
    return !incubation || incubation->incubatingObjectCount() > 0;
}

void TimelineRowsAhead::check()
{
    if (!m_list) {
        m_poll.stop();
        return;
    }
    ++m_checks;
    if (m_checks >= kMostChecks) {
        finish();
        return;
    }
    if (incubating()) {
        m_quietChecks = 0;
        return;
    }
    const Span made = madeSpan();
    noteMade(made);
    m_targets.removeIf([&](int row) { return made.first <= row && row <= made.last; });
    // The row at the far edge of the widened buffer (older rows lie above the view), or the
    // oldest row when the history ends before it.
    const int count = m_list->property("count").toInt();
    bool edgeMade = made.last == count - 1;
    if (!edgeMade) {
        const double edge = m_list->property("contentY").toDouble()
                            - m_list->property("cacheBuffer").toDouble() + 1;
        int index = -1;
        QMetaObject::invokeMethod(m_list, "indexAt", Q_RETURN_ARG(int, index),
                                  Q_ARG(qreal, m_list->width() / 2), Q_ARG(qreal, edge));
        edgeMade = index >= 0;
    }
    if (!edgeMade) {
        m_quietChecks = 0;
        return;
    }
    if (!m_targets.isEmpty()) {
        m_quietChecks = 0;
        const int buffer = m_list->property("cacheBuffer").toInt();
        if (buffer >= m_widest) {
            finish();
            return;
        }
        // Another viewport towards the families still missing.
        m_list->setProperty("cacheBuffer", std::min(m_widest, buffer + int(m_list->height())));
        return;
    }
    if (++m_quietChecks >= kQuietChecks)
        finish();
}

void TimelineRowsAhead::finish()
{
    m_poll.stop();
    m_targets.clear();
    m_firstDone = true;
    // The rows beyond the usual buffer go to the reuse pools of their families.
    if (m_list)
        m_list->setProperty("cacheBuffer", m_normalBuffer);
    m_making = false;
    emit makingChanged();
}

} // namespace quillora

#include "moc_timeline_rows_ahead.cpp"
