// The rules of the guest, external-group and access-type marks.

#include "features/chats/presentation/group_marks.h"

#include <gtest/gtest.h>

using namespace quillora;

// Different case, a leading space, an empty string and an unknown word each give no mark at all,
// with no fallback to "private".
TEST(GroupMarks, TheAccessTypeIsMatchedExactly)
{
    const std::pair<const char *, const char *> marked[] = {
        {"public", "Публичная группа"},
        {"private", "Закрытая группа"},
    };
    for (const auto &[type, tooltip] : marked) {
        const auto look = channelTypeMark(QString::fromLatin1(type));
        // ASSERT stops the test here, because the next line dereferences the optional.
        ASSERT_TRUE(look) << type;
        EXPECT_EQ(look->tooltip, QString::fromUtf8(tooltip));
    }
    EXPECT_EQ(channelTypeMark("public")->glyph, kPublicGroupGlyph);
    EXPECT_EQ(channelTypeMark("private")->glyph, kPrivateGroupGlyph);
    for (const char *other : {"", "Public", "PRIVATE", " public", "secret"})
        EXPECT_FALSE(channelTypeMark(QString::fromLatin1(other))) << other;
}

TEST(GroupMarks, TheExternalTooltipNamesTheHostWhenKnown)
{
    EXPECT_EQ(externalGroupTooltip("Партнёры"), "Группа пространства «Партнёры»");
    EXPECT_EQ(externalGroupTooltip(""), "Группа другого пространства");
    // A name made of spaces counts as unknown, so the quotes never enclose a blank.
    EXPECT_EQ(externalGroupTooltip("  "), "Группа другого пространства");
}

TEST(GroupMarks, TheMarkGrowsWithTheTextScaleOnlyAndTheExternalMarkKeepsToItsShare)
{
    // Height is 18 and the icon 12 per unit of text scale. The external mark may take 45% of the
    // width it is given: 300 gives 135.
    EXPECT_DOUBLE_EQ(groupMarkHeight(1), 18);
    EXPECT_DOUBLE_EQ(groupMarkHeight(2), 36);
    EXPECT_DOUBLE_EQ(groupMarkIconSize(2), 24);
    EXPECT_NEAR(groupMarkBaseline(2), 25.7, 0.05);
    EXPECT_DOUBLE_EQ(externalMarkMaxWidth(300), 135);
    EXPECT_DOUBLE_EQ(externalMarkMaxWidth(0), 0);
}
