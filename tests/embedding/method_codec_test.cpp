/*
 * Checks the byte layout of method calls and of their replies, in both directions. A call is the
 * encoded name followed by one encoded argument. A reply is an envelope whose first byte separates
 * success from error, and an empty message stands for "not implemented". Malformed input has to
 * decode to an empty optional.
 */
#include "codec_bytes.h"
#include "quillora/standard_codec.h"

#include <gtest/gtest.h>

namespace quillora::codec {
namespace {

TEST(MethodCodec, MethodCallRoundTrip)
{
    // The last call pairs an empty name with a list of doubles, so encoder and decoder must agree
    // on the padding that follows a two-byte name.
    const MethodCall calls[] = {
        {"idleMilliseconds", Value()},
        {"setBusy", Value(true)},
        {"start", Value(Map{{Value("feedUrl"), Value("https://example.test/appcast.xml")},
                            {Value("publicKey"), Value(std::string(44, 'k'))}})},
        {"", Value(Float64List{1.0})},
    };
    for (const MethodCall &call : calls) {
        const auto decoded = decodeMethodCall(encodeMethodCall(call));
        ASSERT_TRUE(decoded.has_value()) << call.method;
        EXPECT_EQ(*decoded, call) << call.method;
    }
}

TEST(MethodCodec, MethodCallIsNameThenArgument)
{
    // The first 7 is the string type and the second the length of "setBusy"; the final 2 is the
    // value false. No count or wrapper surrounds the pair.
    EXPECT_EQ(encodeMethodCall({"setBusy", Value(false)}),
              bytesOf({7, 7, 's', 'e', 't', 'B', 'u', 's', 'y', 2}));
}

TEST(MethodCodec, EnvelopeForms)
{
    struct Case {
        const char *name;
        Bytes wire;
        MethodResult expected;
    };
    // 300000 is 0x493E0, hence E0 93 04 in little-endian order. A null message or null details
    // still takes one 0 byte, and success without a value is two bytes, which keeps it distinct
    // from the empty "not implemented" reply.
    const Case cases[] = {
        {"success with value", bytesOf({0, 4, 0xE0, 0x93, 0x04, 0, 0, 0, 0, 0}),
         MethodResult::success(Value(std::int64_t{300000}))},
        {"success without value", bytesOf({0, 0}), MethodResult::success()},
        {"error with message", bytesOf({1, 7, 2, 'E', 'X', 7, 2, 'n', 'o', 0}),
         MethodResult::error("EX", "no")},
        {"error with null message and details", bytesOf({1, 7, 1, 'E', 0, 3, 9, 0, 0, 0}),
         MethodResult::error("E", std::nullopt, Value(std::int32_t{9}))},
        {"not implemented", {}, MethodResult::notImplemented()},
    };
    for (const Case &c : cases) {
        // Both directions are held to the same literal bytes, so matching mistakes in encoder and
        // decoder cannot cancel out.
        EXPECT_EQ(encodeEnvelope(c.expected), c.wire) << c.name;
        const auto decoded = decodeEnvelope(c.wire);
        ASSERT_TRUE(decoded.has_value()) << c.name;
        EXPECT_EQ(*decoded, c.expected) << c.name << ": " << describe(*decoded);
    }
}

TEST(MethodCodec, EnvelopeEncodersAgree)
{
    // The direct encoders must produce the same bytes as building a MethodResult first; omitted
    // details equal an explicit null.
    EXPECT_EQ(encodeSuccessEnvelope(Value(true)), encodeEnvelope(MethodResult::success(Value(true))));
    EXPECT_EQ(encodeErrorEnvelope("BAD_ARGS", "start needs a feed and a key", Value()),
              encodeEnvelope(MethodResult::error("BAD_ARGS", "start needs a feed and a key")));
    EXPECT_EQ(encodeErrorEnvelope("X", std::nullopt, Value(List{})),
              encodeEnvelope(MethodResult::error("X", std::nullopt, Value(List{}))));
}

TEST(MethodCodec, RejectsMalformedCallsAndEnvelopes)
{
    // The first non-empty case is a complete int32 followed by null, so only the type of the name
    // is wrong. In the last, the name claims nine bytes and one follows.
    const Bytes badCalls[] = {
        {},
        bytesOf({3, 1, 0, 0, 0, 0}),          // the name is not a string
        bytesOf({7, 1, 'a'}),                 // no argument
        bytesOf({7, 1, 'a', 0, 0}),           // trailing bytes
        bytesOf({7, 9, 'a'}),                 // truncated name
    };
    for (const Bytes &message : badCalls)
        EXPECT_FALSE(decodeMethodCall(message).has_value()) << message.size();

    // Several of these are well formed value by value and break just one envelope rule: a null
    // code, or the int32 1 where the message belongs. The last declares 200 bytes of text but
    // carries one.
    const Bytes badEnvelopes[] = {
        bytesOf({2, 0}),                      // unknown envelope kind
        bytesOf({0}),                         // success without a value
        bytesOf({0, 0, 0}),                   // trailing bytes
        bytesOf({1, 0, 0, 0}),                // error code is null
        bytesOf({1, 7, 1, 'E', 3, 1, 0, 0, 0, 0}), // message is neither text nor null
        bytesOf({1, 7, 1, 'E', 0}),           // details missing
        bytesOf({0, 7, 200, 'x'}),            // truncated value
    };
    for (const Bytes &message : badEnvelopes)
        EXPECT_FALSE(decodeEnvelope(message).has_value()) << describe(Value(message));
}

TEST(MethodCodec, DescribesResults)
{
    // The message is quoted and the code is not; absent details are still printed, as "null".
    EXPECT_EQ(describe(MethodResult::success(Value(true))), "success true");
    EXPECT_EQ(describe(MethodResult::error("IDLE_UNAVAILABLE", "GetLastInputInfo failed")),
              "error IDLE_UNAVAILABLE \"GetLastInputInfo failed\" null");
    EXPECT_EQ(describe(MethodResult::notImplemented()), "not implemented");
}

} // namespace
} // namespace quillora::codec
