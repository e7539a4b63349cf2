/*
 * Steers the scrolling of a timeline whose offset is 0 at the newest message and grows towards
 * older ones. Scroll events lead to read reports, older pages and the jump button, while a jump
 * moves the viewport step by step until the wanted row exists and can be centred. Two members tie
 * these together: m_programmaticScroll keeps the button and the page loading quiet during a jump,
 * and m_scrollGeneration tells a waiting jump that something newer has taken over. A message
 * without a row goes to the context hook instead.
 */
#include "features/conversation/presentation/navigation/timeline_jump_controller.h"

#include "core/async/next_turn.h"
#include "core/async/spawn.h"
#include "core/platform/app_lifecycle.h"
#include "features/messages/data/timeline_store.h"

#include <algorithm>
#include <cmath>

namespace quillora {

TimelineJumpController::TimelineJumpController(Clock &clock, Hooks hooks, QObject *parent)
    : QObject(parent), m_clock(clock), m_hooks(std::move(hooks))
{
}

TimelineJumpController::~TimelineJumpController()
{
    dispose();
}

void TimelineJumpController::dispose()
{
    if (m_disposed)
        return;
    m_disposed = true;
    m_highlightTimer.cancel();
    m_viewport = nullptr;
}

void TimelineJumpController::attach(TimelineViewport *viewport)
{
    if (m_disposed)
        return;
    m_viewport = viewport;
    updateJumpButton();
}

void TimelineJumpController::detach(TimelineViewport *viewport)
{
    // When one viewport replaces another, the old one may detach after the new one has attached;
    // the comparison keeps the new one in place.
    if (m_viewport == viewport)
        m_viewport = nullptr;
}

// --- listeners ----------------------------------------------------------------------------------

void TimelineJumpController::onScroll()
{
    if (m_disposed || !hasPosition())
        return;
    reportRead();
    updateJumpButton();
    const double remaining = m_viewport->maxExtent() - m_viewport->offset();
    // Comparisons with NaN are false, so an unknown distance is tested by itself and counts as
    // near the top.
    const bool nearTop = std::isnan(remaining) || std::max(remaining, 0.0) <= kOlderPageReach;
    // A jump passes through the older end on its own way, and that should not ask for pages.
    if (nearTop && !m_programmaticScroll) {
        if (TimelineStore *timeline = m_hooks.timeline())
            spawn(timeline->loadOlder(), "conversation older page");
    }
}

void TimelineJumpController::onUserScroll()
{
    if (m_disposed || !m_programmaticScroll)
        return;
    // The running jump sees the new number and ends. It leaves the flag alone in that case, so the
    // flag is cleared here.
    ++m_scrollGeneration;
    m_programmaticScroll = false;
    updateJumpButton();
}

// --- the jump-to-newest button and the read reports ---------------------------------------------

void TimelineJumpController::updateJumpButton()
{
    if (m_disposed)
        return;
    const bool show = !m_programmaticScroll && hasPosition()
                      && m_viewport->offset() > kJumpButtonThreshold;
    if (show == m_showJump)
        return;
    m_showJump = show;
    emit changed();
}

bool TimelineJumpController::isAtNewest() const
{
    // Before the list has a position it counts as standing at the newest message, so a read report
    // is possible without any scrolling.
    if (!hasPosition())
        return true;
    const double offset = m_viewport->offset();
    return !std::isnan(offset) && offset <= kAtNewestSlack;
}

void TimelineJumpController::goToNewest()
{
    if (m_disposed || !hasPosition() || isAtNewest())
        return;
    m_viewport->animateTo(0, kGoToNewestDuration);
}

void TimelineJumpController::pageBy(int direction)
{
    if (m_disposed || !hasPosition())
        return;
    // Direction 1 goes towards older messages: offset 500 and height 800 make 1300, cut to 1000 if
    // that is the maximum.
    const double target =
        std::clamp(m_viewport->offset() + direction * m_viewport->viewportHeight(),
                   m_viewport->minExtent(), m_viewport->maxExtent());
    m_viewport->jumpTo(target);
}

void TimelineJumpController::reportRead()
{
    if (m_disposed)
        return;
    const AppLifecycle *lifecycle = m_hooks.lifecycle ? m_hooks.lifecycle() : nullptr;
    // An unknown lifecycle state does not hold the report back; a known one other than Resumed
    // does.
    if (lifecycle && lifecycle->state() && *lifecycle->state() != AppLifecycleState::Resumed)
        return;
    if (!isAtNewest())
        return;
    TimelineStore *timeline = m_hooks.timeline();
    if (!timeline)
        return;
    const qint64 sequence = timeline->lastVisibleSequence();
    if (sequence > 0)
        spawn(timeline->markReadUpTo(sequence), "conversation read report");
}

// --- jumps --------------------------------------------------------------------------------------

void TimelineJumpController::maybeJump(const std::optional<QString> &jumpTo,
                                       const std::function<void()> &onJumpTaken)
{
    if (m_disposed || !jumpTo || jumpTo == m_jumpedTo)
        return;
    TimelineStore *timeline = m_hooks.timeline();
    if (!timeline || timeline->phase() != TimelinePhase::Ready)
        return; // the next timeline change tries again
    // Remembered before the callback runs, so a call made from inside it, or a later timeline
    // change with the same target, does not jump twice.
    m_jumpedTo = jumpTo;
    if (onJumpTaken)
        onJumpTaken();
    spawnCall(
        [self = QPointer(this), id = *jumpTo]() -> QCoro::Task<> {
            // After the current frame: the rows of this change are laid out by then.
            if (self && self->m_viewport)
                co_await self->m_viewport->nextFrame();
            else
                co_await nextTurn();
            // The controller may have been destroyed or disposed during the wait, so it is checked
            // again.
            if (self && !self->m_disposed)
                co_await self->openOriginal(id);
        },
        "conversation jump");
}

QCoro::Task<> TimelineJumpController::openOriginal(QString messageId)
{
    if (m_disposed)
        co_return;
    TimelineStore *timeline = m_hooks.timeline();
    // A message can be loaded and still have no row; −1 then leads to the context as for an
    // unloaded one.
    const int row = timeline && timeline->messageById(messageId) ? m_hooks.rowOf(messageId) : -1;
    if (row >= 0) {
        co_await scrollToLoaded(messageId);
        co_return;
    }
    if (m_hooks.openContext)
        co_await m_hooks.openContext(messageId);
}

void TimelineJumpController::setHighlight(std::optional<QString> id)
{
    if (id == m_highlightedId)
        return;
    m_highlightedId = std::move(id);
    emit highlightChanged();
}

void TimelineJumpController::markFound(const QString &messageId)
{
    // A timer left from an earlier jump would otherwise put out the new highlight too soon.
    m_highlightTimer.cancel();
    // The row of an album is drawn under its first item: that is what lights up.
    const QString shown = m_hooks.rowMessageOf ? m_hooks.rowMessageOf(messageId) : messageId;
    setHighlight(shown.isEmpty() ? messageId : shown);
}

void TimelineJumpController::armFade()
{
    m_highlightTimer.cancel();
    // Started when the scrolling is over, so the time on the way does not shorten the highlight.
    m_highlightTimer = m_clock.singleShot(kJumpHighlight, this, [this] {
        if (!m_disposed)
            setHighlight(std::nullopt);
    });
}

bool TimelineJumpController::isOlderThanBuilt(int row) const
{
    const std::optional<int> newest = m_viewport ? m_viewport->newestBuiltRow() : std::nullopt;
    // Row numbers grow towards older messages. With nothing built yet the row is taken as older,
    // which starts the search upwards.
    return !newest || row > *newest;
}

QCoro::Task<> TimelineJumpController::scrollToLoaded(QString messageId)
{
    markFound(messageId);
    // Without a position there is nothing to scroll; the row is just lit for the usual time.
    if (!hasPosition()) {
        armFade();
        co_return;
    }
    // Outdates any jump still under way before this one sets the shared flag.
    const quint64 generation = ++m_scrollGeneration;
    m_programmaticScroll = true;
    updateJumpButton();
    QPointer self(this);
    bool found = false;
    try {
        found = co_await stepUntilBuilt(messageId, generation);
    } catch (...) {
        // After a newer jump has started, the flag belongs to that one and must not be cleared
        // here.
        if (self && m_scrollGeneration == generation) {
            m_programmaticScroll = false;
            updateJumpButton();
        }
        throw;
    }
    if (!self)
        co_return;
    // A later jump or the user's own scrolling took over and now looks after the flag.
    if (m_scrollGeneration != generation)
        co_return;
    m_programmaticScroll = false;
    updateJumpButton();
    if (found || m_disposed) {
        armFade();
        co_return;
    }
    // The row was not reached, so the mark is taken back before the message opens in its context.
    setHighlight(std::nullopt);
    if (m_hooks.openContext)
        co_await m_hooks.openContext(messageId);
}

// The stepping loop: true when the row was built and centred under this generation.
QCoro::Task<bool> TimelineJumpController::stepUntilBuilt(QString messageId, quint64 generation)
{
    QPointer self(this);
    double travelled = 0;
    while (true) {
        if (!self || m_disposed || !hasPosition() || m_scrollGeneration != generation)
            co_return false;
        // The row moves when a page comes in or a message arrives meanwhile.
        const int row = m_hooks.rowOf(messageId);
        if (row < 0)
            co_return false;
        // Read again on each round, since the viewport may be detached or replaced during a wait.
        TimelineViewport *viewport = m_viewport;
        if (viewport->isRowBuilt(row)) {
            co_await viewport->ensureVisibleCentred(row);
            // Scrolling by the user while the row is being centred makes the result false.
            co_return self && m_scrollGeneration == generation;
        }
        const double height = viewport->viewportHeight();
        const double maxExtent = viewport->maxExtent();
        const double minExtent = viewport->minExtent();
        const double position = viewport->offset();
        // Bounds the loop when rows keep shifting: with an extent of 5000 and a height of 800 it
        // ends once more than 5800 px have been travelled.
        if (travelled > maxExtent + height)
            co_return false;
        const double step = kJumpStep * height;
        // From 1000 with a step of 600 and a maximum of 1400 the target is 1400; the next round
        // gets 1400 again and stops at the edge.
        const double target = std::clamp(isOlderThanBuilt(row) ? position + step
                                                               : position - step,
                                         minExtent, maxExtent);
        if (target == position)
            co_return false; // an edge
        viewport->jumpTo(target);
        // Rows at the new offset are built with the frame; asking sooner would still see the old
        // ones.
        co_await viewport->nextFrame();
        travelled += std::abs(target - position);
        if (!self)
            co_return false;
        if (m_disposed) {
            if (m_scrollGeneration == generation) {
                m_programmaticScroll = false;
                updateJumpButton();
            }
            co_return false;
        }
    }
}

} // namespace quillora

#include "moc_timeline_jump_controller.cpp"
