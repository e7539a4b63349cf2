// The rail button's rules: the press (tap down marks it; tap up and cancel clear it; only tap up
// taps), the fill it shows, the badge's text and the label accessibility services read.

#include "ui/kit/rail_button_state.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace quillora;

TEST(RailButtonState, TapDownPressesTapUpAndCancelRelease)
{
    RailButtonState button;
    QSignalSpy taps(&button, &RailButtonState::tapped);
    const struct {
        void (RailButtonState::*event)();
        bool pressed;
        int taps;
    } steps[] = {
        {&RailButtonState::tapDown, true, 0},
        {&RailButtonState::tapUp, false, 1},
        {&RailButtonState::tapDown, true, 1},
        {&RailButtonState::tapCancel, false, 1},
        {&RailButtonState::tapCancel, false, 1},
    };
    // The rows run in order on one button and one spy, so each row starts from the state the last
    // one left and the tap counts are running totals: the second tapDown still expects 1. The
    // closing row cancels with no press under way, which must change nothing.
    for (const auto &step : steps) {
        (button.*step.event)();
        EXPECT_EQ(button.pressed(), step.pressed);
        EXPECT_EQ(taps.size(), step.taps);
    }
}

TEST(RailButtonState, OnlyAHoveredButtonThatIsNotSelectedIsFilled)
{
    const struct {
        bool selected, hovered, pressed;
        const char *fill;
    } cases[] = {
        {false, false, false, "none"},
        {false, true, false, "hovered"},
        {false, false, true, "none"},
        {true, false, false, "none"},
        {true, true, true, "none"},
    };
    for (const auto &c : cases) {
        // A new button for each row keeps hover or selection from one case out of the next.
        RailButtonState button;
        button.setSelected(c.selected);
        button.setHovered(c.hovered);
        // The press is reached through tapDown(), and no row expects a fill from it alone: pressed
        // without hover still gives "none".
        if (c.pressed)
            button.tapDown();
        EXPECT_EQ(button.fill(), QString::fromLatin1(c.fill));
    }
}

TEST(RailButtonState, TheBadgeAndTheAccessibilityLabelNameTheUnreadCount)
{
    const struct {
        int unread;
        const char *badge;
        const char *label;
    } cases[] = {
        {0, "", "Чаты"},
        {-1, "", "Чаты"},
        {3, "3", "Чаты — непрочитанных: 3"},
        {99, "99", "Чаты — непрочитанных: 99"},
        {120, "99+", "Чаты — непрочитанных: 120"},
    };
    for (const auto &c : cases) {
        RailButtonState button;
        button.setLabel(QStringLiteral("Чаты"));
        // A count of -1 must read like 0, with no badge and the bare label. At 120 the two texts
        // part: the badge stops at "99+" while the label keeps the exact number.
        button.setUnread(c.unread);
        EXPECT_EQ(button.badgeText(), QString::fromUtf8(c.badge));
        EXPECT_EQ(button.accessibleLabel(), QString::fromUtf8(c.label));
    }
}
