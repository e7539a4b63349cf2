/*
 * Tests the value codec from three sides: values survive encoding and decoding, chosen values
 * produce exact literal bytes, and damaged or oversized messages decode to an empty optional. The
 * round trips run as one parameterized test over a table, while the byte-level tests pin the
 * format itself, which a round trip alone could not do. Sizes near 254 and 65536 recur because the
 * length prefix changes form there. The closing test covers lookup, integer access and printing on
 * Value.
 */
#include "codec_bytes.h"
#include "quillora/standard_codec.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace quillora::codec {
namespace {

// Wraps a null in the given number of one-element lists: nested(0) is null itself and nested(2) is
// [[null]].
Value nested(int depth)
{
    Value value;
    for (int i = 0; i < depth; ++i)
        value = Value(List{value});
    return value;
}

// The name becomes part of the GoogleTest test name, so it must be unique and hold only letters,
// digits and underscores.
struct RoundTripCase {
    const char *name;
    Value value;
};

class RoundTrip : public testing::TestWithParam<RoundTripCase> {};

TEST_P(RoundTrip, DecodesToTheSameValue)
{
    const Value &value = GetParam().value;
    const Bytes encoded = encodeValue(value);
    const std::optional<Value> decoded = decodeValue(encoded);
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(*decoded, value) << describe(*decoded);
    // Checks the stored alternative as well as equality, so the int64 300000 may not come back as
    // an int32 although it would fit.
    EXPECT_EQ(decoded->storage().index(), value.storage().index());
}

// The long entries reach the 16-bit and 32-bit size forms. They also vary the padding: 254 int32
// values start at offset 4 with none, while 70000 doubles follow a six-byte header and need two
// bytes to reach offset 8. The deepList case sits exactly at the permitted depth.
INSTANTIATE_TEST_SUITE_P(
    EveryType, RoundTrip,
    testing::Values(
        RoundTripCase{"null", Value()},
        RoundTripCase{"true", Value(true)},
        RoundTripCase{"false", Value(false)},
        RoundTripCase{"int32Min", Value(std::numeric_limits<std::int32_t>::min())},
        RoundTripCase{"int32Max", Value(std::numeric_limits<std::int32_t>::max())},
        RoundTripCase{"int64Min", Value(std::numeric_limits<std::int64_t>::min())},
        RoundTripCase{"int64Small", Value(std::int64_t{300000})},
        RoundTripCase{"double", Value(-1234.5e-7)},
        RoundTripCase{"infinity", Value(std::numeric_limits<double>::infinity())},
        RoundTripCase{"emptyString", Value("")},
        RoundTripCase{"unicodeString", Value("Привет, 世界 🙂")},
        RoundTripCase{"bytes", Value(Bytes{0, 1, 254, 255})},
        RoundTripCase{"int32List", Value(Int32List{-1, 0, 7})},
        RoundTripCase{"int64List", Value(Int64List{std::numeric_limits<std::int64_t>::max(), -2})},
        RoundTripCase{"float64List", Value(Float64List{0.5, -0.0, 1e300})},
        RoundTripCase{"emptyList", Value(List{})},
        RoundTripCase{"mixedList", Value(List{Value(1), Value("a"), Value(2.5), Value(Int32List{3}),
                                              Value(List{Value()})})},
        RoundTripCase{"map", Value(Map{{Value("feedUrl"), Value("https://x")},
                                       {Value(7), Value(Float64List{1.0})},
                                       {Value(), Value(Map{})}})},
        RoundTripCase{"string254", Value(std::string(254, 'x'))},
        RoundTripCase{"string65535", Value(std::string(65535, 'y'))},
        RoundTripCase{"bytes65536", Value(Bytes(65536, 0xAB))},
        RoundTripCase{"int32List254", Value(Int32List(254, -5))},
        RoundTripCase{"float64List70000", Value(Float64List(70000, 0.25))},
        RoundTripCase{"list70000", Value(List(70000, Value(true)))},
        RoundTripCase{"map300", [] {
                          // 300 entries push the map's count past 253, into the 16-bit size form.
                          Map m;
                          for (int i = 0; i < 300; ++i)
                              m.emplace_back(Value(i), Value(std::to_string(i)));
                          return Value(m);
                      }()},
        RoundTripCase{"deepList", nested(kMaxNestingDepth)}),
    [](const testing::TestParamInfo<RoundTripCase> &info) { return std::string(info.param.name); });

TEST(StandardCodec, WritesTheStandardWireFormat)
{
    EXPECT_EQ(encodeValue(Value()), bytesOf({0}));
    EXPECT_EQ(encodeValue(Value(true)), bytesOf({1}));
    EXPECT_EQ(encodeValue(Value(false)), bytesOf({2}));
    // Integers are little-endian two's complement, so -2 becomes FE FF FF FF.
    EXPECT_EQ(encodeValue(Value(std::int32_t{-2})), bytesOf({3, 0xFE, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(encodeValue(Value(std::int64_t{300000})), bytesOf({4, 0xE0, 0x93, 0x04, 0, 0, 0, 0, 0}));
    // Seven zero bytes follow the type so that the double begins at offset 8.
    EXPECT_EQ(encodeValue(Value(1.0)), bytesOf({6, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F}));
    // The length counts UTF-8 bytes, not characters: "é" takes two, which makes 3.
    EXPECT_EQ(encodeValue(Value("hé")), bytesOf({7, 3, 'h', 0xC3, 0xA9}));
    EXPECT_EQ(encodeValue(Value(Bytes{9})), bytesOf({8, 1, 9}));
    // Type and size fill two bytes, so two more bring the int32 elements to offset 4; the 64-bit
    // lists below need six to reach offset 8.
    EXPECT_EQ(encodeValue(Value(Int32List{1})), bytesOf({9, 1, 0, 0, 1, 0, 0, 0}));
    EXPECT_EQ(encodeValue(Value(Int64List{1})), bytesOf({10, 1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0}));
    // Padding is written even when no elements follow.
    EXPECT_EQ(encodeValue(Value(Float64List{})), bytesOf({11, 0, 0, 0, 0, 0, 0, 0}));
    // Alignment counts from the start of the message, not of the element.
    EXPECT_EQ(encodeValue(Value(List{Value(0.0)})),
              bytesOf({12, 1, 6, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(encodeValue(Value(Map{{Value("a"), Value()}})), bytesOf({13, 1, 7, 1, 'a', 0}));
}

TEST(StandardCodec, UsesTheLongSizeFormsFrom254And65536)
{
    struct Case {
        std::size_t size;
        Bytes prefix;
    };
    // A first size byte of 254 announces a 16-bit size and 255 a 32-bit one, both little-endian.
    // So 253 is the largest size that fits in one byte, and 254 itself is written as 254, 254, 0.
    const Case cases[] = {
        {253, bytesOf({8, 253})},
        {254, bytesOf({8, 254, 254, 0})},
        {65535, bytesOf({8, 254, 0xFF, 0xFF})},
        {65536, bytesOf({8, 255, 0, 0, 1, 0})},
    };
    for (const Case &c : cases) {
        const Bytes encoded = encodeValue(Value(Bytes(c.size, 1)));
        // Byte arrays carry no padding, so the total is prefix plus content. Asserting it first
        // also keeps the comparison below within the buffer.
        ASSERT_EQ(encoded.size(), c.prefix.size() + c.size) << c.size;
        EXPECT_TRUE(std::equal(c.prefix.begin(), c.prefix.end(), encoded.begin())) << c.size;
    }
}

TEST(StandardCodec, KeepsNanAndNegativeZero)
{
    // These two need their own test because equality cannot judge them: NaN differs from itself,
    // and -0.0 equals 0.0.
    const auto nan = decodeValue(encodeValue(Value(std::nan(""))));
    ASSERT_TRUE(nan && nan->get<double>());
    EXPECT_TRUE(std::isnan(*nan->get<double>()));
    const auto zero = decodeValue(encodeValue(Value(-0.0)));
    ASSERT_TRUE(zero && zero->get<double>());
    EXPECT_TRUE(std::signbit(*zero->get<double>()));
}

TEST(StandardCodec, RejectsMalformedInput)
{
    struct Case {
        const char *name;
        Bytes message;
    };
    // The huge sizes claim far more than the message holds: the int64 list declares 0x0FFFFFFF
    // elements, about 2 GiB, with a few bytes behind it. The UTF-8 cases are a lead byte without
    // its continuation, a two-byte spelling of "/", and the surrogate U+D800.
    const Case cases[] = {
        {"empty", {}},
        {"unknown type 5", bytesOf({5, 1, '1'})},
        {"unknown type 14", bytesOf({14, 0})},
        {"unknown type 255", bytesOf({255})},
        {"truncated int32", bytesOf({3, 1, 0})},
        {"truncated int64", bytesOf({4, 1, 0, 0, 0})},
        {"truncated double padding", bytesOf({6, 0, 0})},
        {"truncated long size", bytesOf({7, 254, 1})},
        {"string longer than message", bytesOf({7, 5, 'a'})},
        {"huge list size", bytesOf({12, 255, 0xFF, 0xFF, 0xFF, 0xFF, 0})},
        {"huge map size", bytesOf({13, 255, 0xFF, 0xFF, 0xFF, 0x7F})},
        {"huge int64 list", bytesOf({10, 255, 0xFF, 0xFF, 0xFF, 0x0F, 0, 0, 0, 0, 0, 0, 0, 0, 0})},
        {"invalid utf-8", bytesOf({7, 2, 0xC3, 0x28})},
        {"overlong utf-8", bytesOf({7, 2, 0xC0, 0xAF})},
        {"utf-8 surrogate", bytesOf({7, 3, 0xED, 0xA0, 0x80})},
        {"map missing value", bytesOf({13, 1, 0})},
        {"trailing byte", bytesOf({0, 0})},
    };
    for (const Case &c : cases)
        EXPECT_FALSE(decodeValue(c.message).has_value()) << c.name;
}

TEST(StandardCodec, RejectsEveryTruncationOfAValidMessage)
{
    // Mixes padded numbers, a string with a 16-bit size, a byte array and nesting, so the cuts
    // land inside sizes, padding and content alike.
    const Bytes full = encodeValue(Value(Map{
        {Value("list"), Value(List{Value(1.5), Value(Int64List{1, 2}), Value(std::string(300, 'z'))})},
        {Value("bytes"), Value(Bytes(70, 3))},
    }));
    for (std::size_t size = 0; size < full.size(); ++size)
        EXPECT_FALSE(decodeValue(std::span(full.data(), size)).has_value()) << size;
    // Confirms the complete message is valid, so the rejections above come from the cut alone.
    EXPECT_TRUE(decodeValue(full).has_value());
}

TEST(StandardCodec, RejectsNestingBeyondTheLimitWithoutCrashing)
{
    // Each 12, 1 pair opens a list of one element and the final 0 is a null, so depth is the only
    // thing wrong here. The bytes are written directly, which avoids building a Value 100,000
    // levels deep.
    Bytes deep;
    for (int i = 0; i < 100000; ++i) {
        deep.push_back(12);
        deep.push_back(1);
    }
    deep.push_back(0);
    EXPECT_FALSE(decodeValue(deep).has_value());
    // One level more than the deepList case, which together fix the limit exactly.
    EXPECT_FALSE(decodeValue(encodeValue(nested(kMaxNestingDepth + 1))).has_value());
}

TEST(StandardCodec, ValueHelpers)
{
    // The integer key 1 shares the map with a string key, and find takes a string. A missing key,
    // or a value that is not a map, gives a null pointer.
    const Value map(Map{{Value("feedUrl"), Value("u")}, {Value(1), Value("x")}});
    ASSERT_NE(map.find("feedUrl"), nullptr);
    EXPECT_EQ(*map.find("feedUrl"), Value("u"));
    EXPECT_EQ(map.find("publicKey"), nullptr);
    EXPECT_EQ(Value("feedUrl").find("feedUrl"), nullptr);
    EXPECT_EQ(Value(std::int32_t{4}).asInteger(), 4);
    // 2^40 does not fit in 32 bits, so asInteger must widen an int32 rather than narrow an int64.
    EXPECT_EQ(Value(std::int64_t{1} << 40).asInteger(), std::int64_t{1} << 40);
    // A double is not converted, even when it is a whole number.
    EXPECT_FALSE(Value(4.0).asInteger().has_value());
    EXPECT_EQ(describe(map), "{\"feedUrl\": \"u\", 1: \"x\"}");
}

} // namespace
} // namespace quillora::codec
