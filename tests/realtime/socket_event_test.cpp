// The server frame envelope and the client command texts.

#include "features/realtime/domain/socket_event.h"
#include "features/realtime/domain/socket_protocol.h"

#include <gtest/gtest.h>

using namespace quillora;

namespace {

// Throws when nothing decodes, so a bad sample fails the test with its own text instead of
// dereferencing an empty optional.
SocketEvent decode(const char *text)
{
    auto event = SocketEvent::tryDecode(QByteArrayView(text));
    if (!event)
        throw std::runtime_error(std::string("no event from ") + text);
    return *event;
}

} // namespace

// An event needs a JSON object with a non-empty string as its type. Everything else, malformed or
// cut-off JSON included, gives an empty optional and not an exception.
TEST(SocketEvent, DecodesOnlyObjectsWithATextType)
{
    const struct {
        const char *text;
        bool decodes;
    } cases[] = {
        {R"({"type":"chat.message.created"})", true},
        {R"({"type":""})", false},
        {R"({"type":42})", false},
        {R"({"type":null})", false},
        {R"({"kind":"x"})", false},
        {R"([{"type":"x"}])", false},
        {R"("text")", false},
        {"not json", false},
        {"", false},
        {R"({"type":"x",)", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(SocketEvent::tryDecode(QByteArrayView(c.text)).has_value(), c.decodes);
    }
    // Text frames arrive as QString, so that overload is checked as well as the byte view.
    EXPECT_TRUE(SocketEvent::tryDecode(QStringLiteral(R"({"type":"typing.started"})")));
}

TEST(SocketEvent, EnvelopeWithOnlyATypeHasItselfAsDataAndNullAccessors)
{
    const SocketEvent event = decode(R"({"type":"connection.ready"})");
    EXPECT_EQ(event.type(), "connection.ready");
    // Addresses are compared, not values: without a data member, data() refers to the envelope
    // itself and makes no copy.
    EXPECT_EQ(&event.data(), &event.envelope());
    EXPECT_FALSE(event.id());
    // A missing number is empty, not 0, so callers can tell it from a real zero.
    EXPECT_FALSE(event.sequence());
    EXPECT_FALSE(event.revision());
    EXPECT_FALSE(event.version());
    EXPECT_FALSE(event.occurredAt());
    EXPECT_FALSE(event.scopeType());
    EXPECT_FALSE(event.scopeId());
    EXPECT_FALSE(event.code());
}

TEST(SocketEvent, ReadsEveryMemberOfAFullEnvelope)
{
    const SocketEvent event = decode(
        R"({"type":"chat.message.created","id":"e1","sequence":7,"revision":3,"version":1,)"
        R"("occurredAt":"2026-01-02T03:04:05.123456Z","scope":{"type":"chat","id":"c1"},)"
        R"("data":{"chatId":"c1","code":"x","n":5}})");
    EXPECT_EQ(event.id(), "e1");
    EXPECT_EQ(event.sequence(), 7);
    EXPECT_EQ(event.revision(), 3);
    EXPECT_EQ(event.version(), 1);
    // The expected value comes from the same parser, so this checks which text the accessor reads
    // and not the parsing itself.
    EXPECT_EQ(event.occurredAt(), parseIso8601("2026-01-02T03:04:05.123456Z"));
    EXPECT_EQ(event.scopeType(), "chat");
    EXPECT_EQ(event.scopeId(), "c1");
    EXPECT_EQ(event.data(), Json::parse(R"({"chatId":"c1","code":"x","n":5})"));
    EXPECT_EQ(event.code(), "x");
    // A number in the data is handed out in its text form.
    EXPECT_EQ(event.dataText("n"), "5");
    // Identifiers may arrive as numbers and are read as text, while null counts as absent and does
    // not become the text "null".
    EXPECT_EQ(decode(R"({"type":"x","id":42})").id(), "42");
    EXPECT_FALSE(decode(R"({"type":"x","id":null})").id());
}

// An integer counts whether it is a JSON number or a decimal string. 42.0 and 4.2e1 equal 42 but
// are written as floating point, so they are refused. One above the largest signed 64-bit value
// gives nothing instead of wrapping round or being clamped.
TEST(SocketEvent, NumberRuleKeepsIntegersAndReadsDecimalTextsOnly)
{
    const struct {
        const char *sequence;
        std::optional<qint64> expected;
    } cases[] = {
        {"42", 42},
        {"-7", -7},
        {R"("42")", 42},
        {R"("-3")", -3},
        {"42.0", std::nullopt},
        {"4.2e1", std::nullopt},
        {R"("42.0")", std::nullopt},
        {R"("0x2A")", std::nullopt},
        {R"("")", std::nullopt},
        {R"("abc")", std::nullopt},
        {"true", std::nullopt},
        {"null", std::nullopt},
        {"[1]", std::nullopt},
        {R"({"n":1})", std::nullopt},
        {"9223372036854775807", 9'223'372'036'854'775'807},
        {"9223372036854775808", std::nullopt},
        {R"("9223372036854775808")", std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.sequence);
        // Each row is pasted in as raw JSON, so quotes inside a row make the value a string: the
        // third row becomes {"type":"x","sequence":"42"}.
        const std::string text = std::string(R"({"type":"x","sequence":)") + c.sequence + "}";
        // decode() throws if there is no event, so the rows also show that an unusable sequence
        // does not reject the frame.
        EXPECT_EQ(decode(text.c_str()).sequence(), c.expected);
    }
}

TEST(SocketEvent, OccurredAtIsReadFromTextsOnlyAndConvertedToUtc)
{
    // 15:00 at an offset of +03:00 is 12:00 UTC.
    EXPECT_EQ(decode(R"({"type":"x","occurredAt":"2026-03-01T15:00:00+03:00"})").occurredAt(),
              parseIso8601("2026-03-01T12:00:00Z"));
    EXPECT_EQ(decode(R"({"type":"x","occurredAt":"2026-03-01"})").occurredAt(),
              parseIso8601("2026-03-01"));
    // A number is not taken as a time, and an unreadable text gives no time; in both cases the
    // event itself still decodes.
    EXPECT_FALSE(decode(R"({"type":"x","occurredAt":1767225600000})").occurredAt());
    EXPECT_FALSE(decode(R"({"type":"x","occurredAt":"yesterday"})").occurredAt());
}

TEST(SocketEvent, ScopeMustBeAnObject)
{
    // A scope that is plain text is ignored and not taken for the scope type.
    const SocketEvent text = decode(R"({"type":"x","scope":"chat"})");
    EXPECT_FALSE(text.scopeType());
    EXPECT_FALSE(text.scopeId());
    const SocketEvent partial = decode(R"({"type":"x","scope":{"type":"account"}})");
    // The two scope members are read independently, so a missing id does not hide the type.
    EXPECT_EQ(partial.scopeType(), "account");
    EXPECT_FALSE(partial.scopeId());
    EXPECT_EQ(decode(R"({"type":"x","scope":{"type":"chat","id":17}})").scopeId(), "17");
}

TEST(SocketEvent, DataThatIsNotAnObjectIsTheWholeEnvelope)
{
    // Array, string and null all fall back to the envelope, just as a missing data member does.
    for (const char *text : {R"({"type":"error","code":"forbidden","data":["a"]})",
                             R"({"type":"error","code":"forbidden","data":"oops"})",
                             R"({"type":"error","code":"forbidden","data":null})"}) {
        SCOPED_TRACE(text);
        const SocketEvent event = decode(text);
        EXPECT_EQ(&event.data(), &event.envelope());
        EXPECT_EQ(event.code(), "forbidden"); // the envelope's own top-level code
    }
    // When data is an object its own code wins: "top" is passed over and the number 7 is read as
    // the text "7".
    EXPECT_EQ(decode(R"({"type":"error","code":"top","data":{"code":7}})").code(), "7");
}

TEST(SocketEvent, TextFormNeverShowsThePayload)
{
    const SocketEvent event = decode(R"({"type":"chat.x","data":{"secret":"s3cr3t"}})");
    // Only the type appears, so an event can be printed without exposing message contents.
    EXPECT_EQ(event.toString(), "SocketEvent(chat.x)");
}

TEST(SocketProtocol, CommandsHaveTheirExactText)
{
    // Whole texts are compared, so member order and the absence of spaces are fixed too. Only the
    // typing commands carry a version.
    EXPECT_EQ(SocketProtocol::ping(), R"({"type":"ping"})");
    EXPECT_EQ(SocketProtocol::subscribeChat("c1"), R"({"type":"chat.subscribe","chatId":"c1"})");
    EXPECT_EQ(SocketProtocol::unsubscribeChat("c1"),
              R"({"type":"chat.unsubscribe","chatId":"c1"})");
    EXPECT_EQ(SocketProtocol::typingStart("c1"),
              R"({"type":"typing.start","version":1,"chatId":"c1"})");
    EXPECT_EQ(SocketProtocol::typingStop("c1"),
              R"({"type":"typing.stop","version":1,"chatId":"c1"})");
    // An identifier with a quote stays valid JSON, and non-ASCII text is written as itself.
    const QString quoted = SocketProtocol::subscribeChat(QStringLiteral("a\"b"));
    // In this raw literal the backslash is a real character of the frame; parsing it back below
    // yields a"b again.
    EXPECT_EQ(quoted, R"({"type":"chat.subscribe","chatId":"a\"b"})");
    EXPECT_EQ(Json::parse(quoted.toStdString())["chatId"], "a\"b");
    EXPECT_EQ(SocketProtocol::subscribeChat(QStringLiteral("чат")),
              QStringLiteral(R"({"type":"chat.subscribe","chatId":"чат"})"));
}

TEST(SocketProtocol, Utf8SizeMatchesTheEncoding)
{
    // The samples cover UTF-8 lengths from one to four bytes. "привет" is 6 UTF-16 units but 12
    // bytes, and the emoji is a surrogate pair, 2 units, that takes 4 bytes, so counting units or
    // adding up halves of a pair would give wrong sizes.
    const QString samples[] = {
        QString(),
        QStringLiteral("ascii"),
        QStringLiteral("привет"),
        QStringLiteral("€ and ✓"),
        QStringLiteral("emoji 😀 pair"),
        QString(QChar(0xD800)) + QStringLiteral("x"), // an unpaired surrogate
    };
    for (const QString &sample : samples) {
        SCOPED_TRACE(sample.toStdString());
        // Qt's own encoder is the reference, so the count for a lone surrogate must equal the
        // length of whatever toUtf8() writes in its place.
        EXPECT_EQ(utf8Size(sample), sample.toUtf8().size());
    }
}
