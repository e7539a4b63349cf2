// Avatar identity colours, the cursor guard of paging loops, and the reading rules shared by
// records of outside input.

#include "core/json/json.h"
#include "core/util/cursor_walk.h"
#include "core/util/identity_color.h"

#include <gtest/gtest.h>

using namespace quillora;

TEST(IdentityColor, FixedHashOverUtf16Units)
{
    EXPECT_EQ(identityColor(QString()), 0xFF4F7BD9u);
    EXPECT_EQ(identityColorIndex(QStringLiteral("abc")), 2); // h = 96354
    EXPECT_EQ(identityColor(QStringLiteral("abc")), 0xFFD16F74u);
    EXPECT_EQ(identityColorIndex(QStringLiteral("a")), 97 % 4);
    // The mask keeps h below 2^31 at every step, so long texts stay stable.
    const QString longText(500, u'я');
    EXPECT_EQ(identityColor(longText), identityColor(QString(longText)));
    EXPECT_GE(identityColorIndex(longText), 0);
    EXPECT_LT(identityColorIndex(longText), 4);
}

TEST(CursorWalk, StopsOnTheLastPageARepeatOrTheCap)
{
    CursorWalk ends(10);
    EXPECT_TRUE(ends.follow(QStringLiteral("p2")));
    EXPECT_FALSE(ends.follow(std::nullopt));
    EXPECT_FALSE(ends.cutShort());
    EXPECT_EQ(ends.pages(), 2);

    CursorWalk empty(10);
    EXPECT_FALSE(empty.follow(QString()));
    EXPECT_FALSE(empty.cutShort());

    CursorWalk repeat(10);
    EXPECT_TRUE(repeat.follow(QStringLiteral("a")));
    EXPECT_TRUE(repeat.follow(QStringLiteral("b")));
    EXPECT_FALSE(repeat.follow(QStringLiteral("a")));
    EXPECT_TRUE(repeat.cutShort());

    CursorWalk capped(3);
    EXPECT_TRUE(capped.follow(QStringLiteral("1")));
    EXPECT_TRUE(capped.follow(QStringLiteral("2")));
    EXPECT_FALSE(capped.follow(QStringLiteral("3")));
    EXPECT_TRUE(capped.cutShort());
    EXPECT_EQ(capped.pages(), 3);
}

TEST(JsonReading, TypeErrorsAsFormatAndQuietParseFailures)
{
    const Json record = parseJson(R"({"name":5})");
    try {
        typeErrorsAsFormat([&] { return optionalString(record, "name"); });
        ADD_FAILURE() << "accepted";
    } catch (const FormatException &error) {
        EXPECT_EQ(error.message(), "name must be a string, not number");
    }
    EXPECT_EQ(typeErrorsAsFormat([] { return 3; }), 3);

    // A parse failure names where and what, never the text it read.
    try {
        parseJson(QByteArray("{\"a\": secret-value}"));
        ADD_FAILURE() << "accepted";
    } catch (const FormatException &error) {
        EXPECT_FALSE(error.message().contains(u"secret")) << error.what();
        EXPECT_TRUE(error.message().contains(u"parse error")) << error.what();
    }
}
