// Toast timing, replacement and the run-once action, on the fake clock.

#include "fake_clock.h"
#include "ui/kit/toast_host.h"
#include "ui/kit/toast_tone_style.h"
#include "ui/kit/lucide_glyphs.h"

#include <gtest/gtest.h>

using namespace quillora;
using namespace std::chrono_literals;

// Drives a toast host with a clock that moves only when a test advances it, so display times can
// be checked to the millisecond. Showing a toast replaces the one on screen and starts a countdown
// whose length depends on whether the toast has an action label and on accessible navigation. A
// toast can end by timeout, dismissal, swipe or its action, and the host then reports whether the
// exit is animated. The last test pins the glyph, colour and name of each tone.
TEST(ToastHost, ClosesAfterFourSecondsOrSevenWithAnAction)
{
    struct Case {
        const char *name;
        // The label alone decides the display time: a label without a handler still gets 7 s, and
        // a handler without a label gets 4 s.
        ToastAction action;
        Duration shown;
    };
    const Case cases[] = {
        {"plain", {}, 4s},
        {"with action", {QStringLiteral("Повторить"), [] {}}, 7s},
        {"label without handler", {QStringLiteral("Открыть"), nullptr}, 7s},
        // A handler without a label is no action: no button, 4 s.
        {"handler without label", {std::nullopt, [] { FAIL() << "must never run"; }}, 4s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new clock and host for each case keep timers and visibility from carrying over into
        // the next one.
        FakeClock clock;
        ToastHost host(clock);
        host.show(QStringLiteral("Готово"), AppToastTone::Success, c.action);
        EXPECT_TRUE(host.isVisible());
        // One millisecond before the limit the toast must still be there and exactly at the limit
        // it must be gone, which pins the time from both sides.
        clock.advance(c.shown - 1ms);
        EXPECT_TRUE(host.isVisible());
        clock.advance(1ms);
        EXPECT_FALSE(host.isVisible());
        // A toast that times out leaves with an animation, unlike one that is swiped away.
        EXPECT_TRUE(host.exitAnimated());
        host.triggerAction(); // too late, and for the handler-only case: never runs
    }
}

TEST(ToastHost, AccessibleNavigationKeepsAToastWithAnActionUntilClosed)
{
    FakeClock clock;
    ToastHost host(clock);
    host.setAccessibleNavigation(true);
    host.show(QStringLiteral("Сообщение не отправлено"), AppToastTone::Failure,
              {QStringLiteral("Повторить"), [] {}});
    // An empty display time means that no countdown runs, so even a minute on the clock does not
    // close the toast.
    EXPECT_FALSE(host.displayTime().has_value());
    clock.advance(60s);
    EXPECT_TRUE(host.isVisible());
    host.dismiss();
    EXPECT_FALSE(host.isVisible());

    // Without an action the usual 4 s apply.
    host.show(QStringLiteral("Сохранено"));
    clock.advance(4s);
    EXPECT_FALSE(host.isVisible());
}

TEST(ToastHost, AToastOnScreenFollowsASwitchOfAccessibleNavigation)
{
    FakeClock clock;
    ToastHost host(clock);
    host.show(QStringLiteral("Файл сохранён: План.pdf"), AppToastTone::Neutral,
              {QStringLiteral("Показать в папке"), [] {}});
    // 5 of the 7 seconds are used up here. Switching accessible navigation on stops the countdown,
    // and switching it off starts a full 7 s again, not the 2 s that were left.
    clock.advance(5s);
    // A screen reader starts: the toast stays until closed.
    host.setAccessibleNavigation(true);
    clock.advance(60s);
    EXPECT_TRUE(host.isVisible());
    // It stops: the toast gets its whole 7 s from then.
    host.setAccessibleNavigation(false);
    clock.advance(7s - 1ms);
    EXPECT_TRUE(host.isVisible());
    clock.advance(1ms);
    EXPECT_FALSE(host.isVisible());

    // A toast without an action keeps its 4 s through a switch.
    host.show(QStringLiteral("Сохранено"));
    clock.advance(3s);
    host.setAccessibleNavigation(true);
    // 3 s before the switch and 1 s after it make the usual 4 s, so the switch neither stopped nor
    // restarted this countdown.
    clock.advance(1s);
    EXPECT_FALSE(host.isVisible());
}

TEST(ToastHost, ANewToastReplacesTheCurrentOneAtOnce)
{
    FakeClock clock;
    ToastHost host(clock);
    int firstRuns = 0;
    const int first = host.show(QStringLiteral("Первый"), AppToastTone::Neutral,
                                {QStringLiteral("Действие"), [&] { ++firstRuns; }});
    clock.advance(3s);
    // The first toast has an action and would stay until 7 s, so at 3 s it is still on screen when
    // the second one takes its place.
    const int second = host.show(QStringLiteral("Второй"), AppToastTone::Caution);
    EXPECT_NE(first, second);
    // The number returned by show is the host's current serial, which lets a caller tell its own
    // toast from a later one.
    EXPECT_EQ(host.serial(), second);
    EXPECT_EQ(host.message(), QStringLiteral("Второй"));
    EXPECT_FALSE(host.hasAction());
    // Being replaced does not count as an animated exit.
    EXPECT_FALSE(host.exitAnimated());
    // The first toast's timer and handler went with it.
    host.triggerAction();
    EXPECT_EQ(firstRuns, 0);
    clock.advance(3s);
    EXPECT_TRUE(host.isVisible()); // the second toast's own 4 s
    clock.advance(1s);
    EXPECT_FALSE(host.isVisible());
    EXPECT_EQ(clock.pendingTimers(), 0);
}

TEST(ToastHost, TheActionRunsOnceAndClosesTheToastFirst)
{
    FakeClock clock;
    ToastHost host(clock);
    int runs = 0;
    // Starts as true so that the check below passes only if the handler really ran and saw the
    // toast already closed.
    bool visibleWhenRun = true;
    host.show(QStringLiteral("Чат удалён"), AppToastTone::Neutral,
              {QStringLiteral("Отменить"), [&] {
                   ++runs;
                   visibleWhenRun = host.isVisible();
               }});
    host.triggerAction();
    // The first press has closed the toast, so the second finds nothing to run. Closing before the
    // handler runs also matters for a handler that shows a toast of its own: closing afterwards
    // would take the new one down.
    host.triggerAction();
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(visibleWhenRun);
    EXPECT_FALSE(host.isVisible());

    // A label without a handler: pressing only closes.
    host.show(QStringLiteral("Ссылка скопирована"), AppToastTone::Success,
              {QStringLiteral("Открыть"), nullptr});
    host.triggerAction();
    EXPECT_FALSE(host.isVisible());
}

TEST(ToastHost, CloseSwipeAndDisabledAnimations)
{
    FakeClock clock;
    ToastHost host(clock);
    host.show(QStringLiteral("Текст"));
    // A swipe ends the toast without an exit animation even while animations are enabled.
    host.swipeAway();
    EXPECT_FALSE(host.isVisible());
    EXPECT_FALSE(host.exitAnimated());

    host.setDisableAnimations(true);
    EXPECT_FALSE(host.animated());
    host.show(QStringLiteral("Текст"));
    host.dismiss();
    EXPECT_FALSE(host.exitAnimated());
    // The clock is not advanced in this test, so a count of zero shows that the swipe and the
    // dismissal each cancelled the 4 s timer instead of letting it run out.
    EXPECT_EQ(clock.pendingTimers(), 0);
}

TEST(AppToastTone, GlyphsAndColours)
{
    const auto &p = AppColorPalette::dark();
    struct Row {
        AppToastTone tone;
        int glyph;
        QColor color;
        const char *name;
    };
    // The colours are taken from the palette passed in, so the expected values are its members and
    // not literals. The glyph numbers are code points in the private use area and mean something
    // only in the icon font.
    const Row rows[] = {
        {AppToastTone::Neutral, 0xE0F9, p.textSecondary, "neutral"},
        {AppToastTone::Success, 0xE226, p.success, "success"},
        {AppToastTone::Caution, 0xE193, p.warning, "caution"},
        {AppToastTone::Failure, 0xE077, p.danger, "failure"},
    };
    for (const Row &row : rows) {
        EXPECT_EQ(toastToneGlyph(row.tone), row.glyph);
        EXPECT_EQ(toastToneColor(row.tone, p), row.color);
        EXPECT_EQ(toName(row.tone), QString::fromLatin1(row.name));
    }
    EXPECT_EQ(glyph::kClose, 0xE1B2);
    EXPECT_EQ(glyph::kReply, 0xE22A);
}
