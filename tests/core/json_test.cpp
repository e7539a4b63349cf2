/*
 * Fixes how JSON from outside is decoded and read: a size cap and an object-only rule come first,
 * then readers that differ in how they treat null and wrongly typed members. The required reader
 * throws for both, the optional ones accept null but throw on a wrong type, and the lenient ones
 * return nothing instead of throwing. The last test covers writing.
 */
#include "core/json/json.h"

#include <gtest/gtest.h>

#include <limits>

using namespace quillora;

TEST(DecodeJsonObject, SizeCapAndShapes)
{
    // Empty input is read as an empty object, not as a parse failure.
    EXPECT_TRUE(decodeJsonObject({}).empty());

    // Exactly 1,048,576 bytes is accepted; one more byte is not.
    QByteArray body = "{\"a\":\"";
    // The opening takes 6 bytes and the closing 2, so 1,048,576 - 6 - 2 = 1,048,568 filler bytes
    // reach the cap exactly.
    body += QByteArray(static_cast<qsizetype>(kMaxJsonObjectBytes) - body.size() - 2, 'x');
    body += "\"}";
    ASSERT_EQ(body.size(), 1'048'576);
    EXPECT_EQ(decodeJsonObject(body).size(), 1u);
    // Index 6 is the first byte inside the string value, so the body stays valid JSON and only its
    // size can be refused.
    body.insert(6, 'x');
    try {
        decodeJsonObject(body);
        FAIL();
    } catch (const FormatException &e) {
        EXPECT_EQ(e.message(), "response exceeds 1048576 byte limit");
    }

    // These are valid JSON, unlike the lone brace below, so it is the shape and not the syntax
    // that is refused.
    for (const char *notObject : {"[]", "null", "42", "\"text\""}) {
        SCOPED_TRACE(notObject);
        try {
            decodeJsonObject(notObject);
            FAIL();
        } catch (const FormatException &e) {
            EXPECT_EQ(e.message(), "response is not an object");
        }
    }
    EXPECT_THROW(decodeJsonObject("{"), FormatException);
}

TEST(JsonReading, RequiredOptionalLenient)
{
    const Json object = parseJson(R"({"s":"x","i":3,"r":3.0,"n":null,"b":true,"o":{}})");
    EXPECT_EQ(requiredString(object, "s", "no s"), "x");
    EXPECT_THROW(requiredString(object, "missing", "no s"), FormatException);
    // A null member counts as a missing one, whereas a member of the wrong type gives a TypeError.
    EXPECT_THROW(requiredString(object, "n", "no s"), FormatException);
    EXPECT_THROW(requiredString(object, "i", "no s"), TypeError);
    EXPECT_EQ(optionalInt(object, "i"), 3);
    EXPECT_THROW(optionalInt(object, "r"), TypeError); // 3.0 is not an integer
    EXPECT_FALSE(optionalInt(object, "n"));
    EXPECT_FALSE(lenientInt(object, "r"));
    // The third argument admits a real that has a whole value, so 3.0 is read as 3.
    EXPECT_EQ(lenientInt(object, "r", true), 3);
    EXPECT_FALSE(lenientString(object, "i"));
    EXPECT_EQ(optionalBool(object, "b"), true);
    EXPECT_NE(optionalObject(object, "o"), nullptr);
    EXPECT_THROW(optionalArray(object, "o"), TypeError);
    try {
        requiredString(object, "missing", "message without content");
    } catch (const FormatException &e) {
        EXPECT_EQ(e.message(), "message without content");
    }
}

TEST(JsonReading, IntegralRealsOutsideTheIntegerRangeAreRefused)
{
    struct Case {
        const char *name;
        const char *json;
        std::optional<qint64> read;
    };
    // A qint64 runs from -2^63 to 2^63 - 1. Doubles are 1024 apart just below 2^63 and 2048 apart
    // just beyond it, so the closest neighbours are 2^63 - 1024, which fits, and -2^63 - 2048,
    // which does not. The range has to be settled before any cast, because converting a double
    // that does not fit is undefined behaviour.
    const Case cases[] = {
        {"far above", R"({"r":1e300})", std::nullopt},
        {"far below", R"({"r":-1e300})", std::nullopt},
        {"two to the 63rd", R"({"r":9223372036854775808.0})", std::nullopt},
        {"the largest double below it", R"({"r":9223372036854774784.0})", 9223372036854774784LL},
        {"minus two to the 63rd", R"({"r":-9223372036854775808.0})",
         std::numeric_limits<qint64>::min()},
        {"just below that", R"({"r":-9223372036854777856.0})", std::nullopt},
        {"a fraction", R"({"r":2.5})", std::nullopt},
        {"negative zero", R"({"r":-0.0})", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(lenientInt(parseJson(c.json), "r", true), c.read);
    }
}

TEST(JsonWriting, CompactKeepsOrderAndNonAscii)
{
    Json object = Json::object();
    // "z" goes in before "a", so a writer that sorted its keys would fail here.
    object["z"] = 1;
    object["a"] = "Привет 👍";
    // The real keeps its ".0" in the text, so it is still a real when read back.
    object["m"] = 42.0;
    EXPECT_EQ(writeCompact(object), "{\"z\":1,\"a\":\"Привет 👍\",\"m\":42.0}");
    EXPECT_EQ(scalarAsText(&object["z"]), "1");
    EXPECT_EQ(scalarAsText(&object["a"]), "Привет 👍");
}
