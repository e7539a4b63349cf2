// The pinned bar's rules: the pin shown and its fallback, the stepping order with the wrap, the
// ticks, the texts and the unpin action.

#include "features/conversation/presentation/navigation/pinned_bar_model.h"

#include <gtest/gtest.h>

namespace quillora::test {
namespace {

// Builds pins oldest first: for a count of 3 the ids are m1, m2, m3. The tests rely on that order,
// because the bar starts at the last item, which is the newest.
QList<PinnedMessage> pins(int count)
{
    QList<PinnedMessage> out;
    for (int i = 1; i <= count; ++i)
        out.append({QStringLiteral("m%1").arg(i), i, QStringLiteral("Закреп %1").arg(i)});
    return out;
}

TEST(PinnedBar, ThreePinsSteppedThreeTimesWrapAndOpenNewestFirst)
{
    PinnedBarModel bar;
    QStringList opened;
    bar.setActions([&](const PinnedMessage &pin) { opened << pin.messageId; }, {});
    bar.setPins(pins(3));
    // The title is read once before a step, so three steps give four titles. Each step opens the
    // pin that was shown and then moves to the older one: "3 из 3" opens m3 and leaves "2 из 3" on
    // show.
    QStringList titles{bar.title()};
    for (int i = 0; i < 3; ++i) {
        bar.step();
        titles << bar.title();
    }
    EXPECT_EQ(titles, (QStringList{"Закреплённое 3 из 3", "Закреплённое 2 из 3",
                                   "Закреплённое 1 из 3", "Закреплённое 3 из 3"}));
    EXPECT_EQ(opened, (QStringList{"m3", "m2", "m1"}));
    // The unpin action was passed empty, so unpinning is not offered although three pins are held.
    EXPECT_FALSE(bar.canUnpin());
}

TEST(PinnedBar, OnePinAnEmptyPreviewAndNoPins)
{
    PinnedBarModel bar;
    int opened = 0;
    bar.setActions([&](const PinnedMessage &) { ++opened; }, {});
    EXPECT_FALSE(bar.shown());
    // With no pins there is nothing to open, so a step must leave the action uncalled.
    bar.step();
    EXPECT_EQ(opened, 0);
    bar.setPins({{QStringLiteral("m1"), 1, QString()}});
    EXPECT_TRUE(bar.shown());
    EXPECT_EQ(bar.title(), QStringLiteral("Закреплённое сообщение"));
    EXPECT_EQ(bar.preview(), QStringLiteral("Сообщение"));
    EXPECT_EQ(bar.segments(), 1);
    EXPECT_EQ(bar.activeSegment(), 0);
    // A single pin wraps onto itself: it is opened, and the title stays without numbers.
    bar.step();
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(bar.title(), QStringLiteral("Закреплённое сообщение"));
}

TEST(PinnedBar, TicksLightTheSegmentOfThePinShown)
{
    struct Case {
        int count;
        int index;
        int segments;
        int active;
    };
    // Up to five pins get one tick each; 8 and 30 pins share five. The lit tick then matches index
    // * 5 / count rounded down: 4 * 5 / 8 gives 2, and 7 * 5 / 8 gives 4.
    const Case cases[] = {{1, 0, 1, 0}, {2, 1, 2, 1}, {5, 4, 5, 4}, {8, 0, 5, 0},
                          {8, 4, 5, 2}, {8, 7, 5, 4}, {30, 15, 5, 2}};
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 of %2").arg(c.index).arg(c.count).toStdString());
        EXPECT_EQ(pinnedTickSegments(c.count), c.segments);
        EXPECT_EQ(pinnedActiveSegment(c.count, c.index), c.active);
    }
}

TEST(PinnedBar, ThePinShownGoingFallsBackToTheNewestWithoutAStep)
{
    PinnedBarModel bar;
    QStringList unpinned;
    int opened = 0;
    bar.setActions([&](const PinnedMessage &) { ++opened; },
                   [&](const PinnedMessage &pin) { unpinned << pin.messageId; });
    bar.setPins(pins(3));
    bar.step(); // shows m2
    EXPECT_EQ(bar.current()->messageId, QStringLiteral("m2"));
    EXPECT_TRUE(bar.canUnpin());
    // Unpinning hands the pin to the second action; the test then supplies the shortened list
    // itself, as the owner would.
    bar.unpin();
    EXPECT_EQ(unpinned, QStringList{"m2"});
    QList<PinnedMessage> rest = pins(3);
    rest.removeAt(1);
    bar.setPins(rest);
    EXPECT_EQ(bar.current()->messageId, QStringLiteral("m3"));
    EXPECT_EQ(bar.title(), QStringLiteral("Закреплённое 2 из 2"));
    // The one opening came from the step above, so the fallback to m3 opened nothing.
    EXPECT_EQ(opened, 1);
    bar.setPins({});
    EXPECT_FALSE(bar.shown());
    EXPECT_EQ(bar.accessibleName(), QStringLiteral("Закреплённое сообщение. Сообщение"));
}

} // namespace
} // namespace quillora::test
