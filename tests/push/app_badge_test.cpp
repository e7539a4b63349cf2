/*
 * Checks which counts PlatformAppBadge passes on to its platform callback and what it does when
 * that callback throws. Icon supplies the callback: it records the counts it accepts and can be
 * told to throw, so a test compares what the icon received with what the badge believes is shown.
 */
#include "core/platform/platform_exception.h"
#include "event_loop.h"
#include "features/push/data/app_badge.h"

#include <gtest/gtest.h>

using namespace quillora;

namespace {

struct Icon {
    std::vector<int> shown;
    std::function<void()> fail; // throws, when set

    // The callback keeps a pointer to this Icon, which therefore must outlive the badge and not
    // move.
    PlatformAppBadge badge()
    {
        return PlatformAppBadge([this](int count) -> QCoro::Task<> {
            if (fail)
                fail();
            shown.push_back(count);
            co_return;
        });
    }
};

} // namespace

TEST(PlatformAppBadge, ShowsEachNewCountOnceAndNeverBelowZero)
{
    Icon icon;
    PlatformAppBadge badge = icon.badge();
    // -3 is raised to 0, so the 0 after it is a repeat and is dropped, like the second 5.
    for (const int count : {-3, 0, 5, 5, 2})
        test::waitFor(badge.show(count));
    EXPECT_EQ(icon.shown, (std::vector<int>{0, 5, 2}));
    EXPECT_EQ(badge.shown(), 2);
}

TEST(PlatformAppBadge, APlatformWithoutBadgesIsNeverAskedAgain)
{
    struct Case {
        const char *name;
        std::function<void()> fail;
    };
    const Case cases[] = {
        {"no badge service", [] { throw MissingPluginException(QStringLiteral("no badges")); }},
        {"refused", [] { throw PlatformException(QStringLiteral("unsupported")); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Icon icon;
        PlatformAppBadge badge = icon.badge();
        test::waitFor(badge.show(1));
        icon.fail = c.fail;
        test::waitFor(badge.show(3));
        EXPECT_TRUE(badge.isUnsupported());
        EXPECT_EQ(badge.shown(), 1);
        // The callback would accept counts again from here, so the missing 4 shows that it was not
        // called.
        icon.fail = {};
        test::waitFor(badge.show(4));
        EXPECT_EQ(icon.shown, std::vector<int>{1});
    }
}

TEST(PlatformAppBadge, OtherFailuresReachTheCaller)
{
    Icon icon;
    PlatformAppBadge badge = icon.badge();
    icon.fail = [] { throw std::runtime_error("broken"); };
    EXPECT_THROW(test::waitFor(badge.show(2)), std::runtime_error);
    EXPECT_FALSE(badge.isUnsupported());
    // No count is kept after a failure; otherwise the second show(2) would pass for a repeat and
    // be dropped.
    EXPECT_FALSE(badge.shown());
    icon.fail = {};
    test::waitFor(badge.show(2));
    EXPECT_EQ(icon.shown, std::vector<int>{2});
}
