#pragma once
// The scrolling rules of a conversation: older pages near the top, the jump-to-newest button,
// the read reports, and bringing a message into view (a tapped quote, a pin, a search hit, the
// message the home asked to show) with its highlight, or the message-context screen when the
// timeline cannot show it.
//
// A jump steps 0.9 viewport per frame without animation until the message's row is built, then
// centres it; it gives up at an edge, after more than the content plus one viewport, on a user
// scroll, or when the scroll generation moves (a later jump, a search step, a new query). The
// generation is shared with the in-chat search, which moves it through `bumpGeneration`.

#include "core/time/clock.h"
#include "features/conversation/presentation/navigation/timeline_viewport.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

namespace quillora {

class AppLifecycle;
class TimelineStore;

inline constexpr double kOlderPageReach = 400;      // px from the top
inline constexpr double kJumpButtonThreshold = 240; // px from the newest edge
inline constexpr double kAtNewestSlack = 24;        // px from the newest edge
inline constexpr auto kGoToNewestDuration = std::chrono::milliseconds(260);
inline constexpr auto kJumpHighlight = std::chrono::milliseconds(2200);
inline constexpr double kJumpStep = 0.9; // of the viewport per frame

class TimelineJumpController : public QObject {
    Q_OBJECT
public:
    struct Hooks {
        std::function<TimelineStore *()> timeline;
        std::function<AppLifecycle *()> lifecycle;
        // The row that shows a message (an album's row for each of its members); -1 for none.
        std::function<int(const QString &messageId)> rowOf;
        // The message id that the row of `messageId` is drawn under (an album's first item).
        std::function<QString(const QString &messageId)> rowMessageOf;
        // Shows the message-context screen; completes when it has closed.
        std::function<QCoro::Task<>(QString messageId)> openContext;
    };

    TimelineJumpController(Clock &clock, Hooks hooks, QObject *parent = nullptr);
    ~TimelineJumpController() override;

    void dispose();

    // The list's viewport while the list is on screen; null when it goes.
    void attach(TimelineViewport *viewport);
    void detach(TimelineViewport *viewport);
    TimelineViewport *viewport() const { return m_viewport; }

    // --- listeners
    void onScroll();
    // The person drags, flicks or wheels the list.
    void onUserScroll();

    // --- rules
    bool showJump() const { return m_showJump; }
    bool isAtNewest() const;
    bool programmaticScroll() const { return m_programmaticScroll; }
    const std::optional<QString> &highlightedId() const { return m_highlightedId; }
    void goToNewest();
    void reportRead();
    // `jumpTo` of the inputs: acted on once per value, once the timeline is ready.
    void maybeJump(const std::optional<QString> &jumpTo, const std::function<void()> &onJumpTaken);
    // A held message is scrolled to; one not held opens the context screen; nothing is loaded.
    QCoro::Task<> openOriginal(QString messageId);
    // Any later step, query or close stops the jumps under way.
    quint64 bumpGeneration() { return ++m_scrollGeneration; }
    quint64 generation() const { return m_scrollGeneration; }
    // A page up or down of the keyboard: a viewport towards older (+1) or newer (-1) rows.
    void pageBy(int direction);

signals:
    void changed();
    void highlightChanged();

private:
    QCoro::Task<> scrollToLoaded(QString messageId);
    QCoro::Task<bool> stepUntilBuilt(QString messageId, quint64 generation);
    bool isOlderThanBuilt(int row) const;
    void markFound(const QString &messageId);
    void armFade();
    void setHighlight(std::optional<QString> id);
    void updateJumpButton();
    bool mounted() const { return !m_disposed; }
    bool hasPosition() const { return m_viewport && m_viewport->hasPosition(); }

    Clock &m_clock;
    Hooks m_hooks;
    TimelineViewport *m_viewport = nullptr;
    std::optional<QString> m_highlightedId;
    Timer m_highlightTimer;
    bool m_programmaticScroll = false;
    quint64 m_scrollGeneration = 0;
    bool m_showJump = false;
    std::optional<QString> m_jumpedTo;
    bool m_disposed = false;
};

} // namespace quillora
