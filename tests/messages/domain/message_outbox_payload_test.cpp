// The payload of message operations: its text byte for byte, its fingerprint, and how stored
// texts (legacy rows included) read back.

#include "core/util/errors.h"
#include "features/messages/domain/message_outbox_payload.h"

#include <gtest/gtest.h>

using namespace quillora;

namespace {

using P = MessageOutboxPayload;

// The range 0 to 4 covers the four characters of "@Ann" at the start of the text it is used with
// below.
Json mentions()
{
    return parseJson(R"({"version":1,"mentions":[{"userId":"u2","start":0,"end":4}]})");
}

// The failure of a read as "<kind>: <text>".
std::string failureOf(const char *text, bool legacy = false)
{
    // For a TypeError only the kind is returned, without its text. An exception of another type is
    // not caught and fails the test, while a successful read gives "none".
    try {
        P::decode(QString::fromUtf8(text), legacy);
    } catch (const FormatException &error) {
        return "format: " + error.message().toStdString();
    } catch (const TypeError &) {
        return "type";
    }
    return "none";
}

} // namespace

// The expected texts fix the key order and the rule that absent optional parts are left out
// instead of written as null. Changing either would alter the stored text and no longer match
// these literals.
TEST(MessageOutboxPayloadTest, EncodesEachCommandByteForByteWithItsFingerprint)
{
    const struct {
        const char *name;
        P payload;
        const char *text;
        const char *fingerprint;
    } cases[] = {
        {"text only", P::ofText("hi"), R"({"command":"message.create","text":"hi"})",
         "c008f46d5ce74bd1544f81f826a002b2080c45b30dfda1a2ab87c36862b4db02"},
        {"text with mentions and a reply",
         P::ofText(QStringLiteral("@Ann привет 👋"), mentions(), QStringLiteral("m1")),
         R"({"command":"message.create","text":"@Ann привет 👋","annotations":{"version":1,"mentions":[{"userId":"u2","start":0,"end":4}]},"replyToMessageId":"m1"})",
         "6602c52244f7b06eccf6c0db244cfb6885aaf58560d39fc2f29a32eecd4d7608"},
        {"attachment with everything",
         P::ofAttachment("a1", "image", QStringLiteral("look"),
                         parseJson(R"({"version":1,"suppressLinkPreview":true})"),
                         QStringLiteral("g1"), QStringLiteral("m1")),
         R"({"command":"message.create","attachmentId":"a1","contentType":"image","caption":"look","captionAnnotations":{"version":1,"suppressLinkPreview":true},"groupId":"g1","replyToMessageId":"m1"})",
         "59f6af3dd8b337b546635b2d3bba635d560ecec3a4c0d88dab779a0d5d1c94b5"},
        {"attachment alone", P::ofAttachment("a1", "file"),
         R"({"command":"message.create","attachmentId":"a1","contentType":"file"})",
         "71ccc603ed75708d0f76d0ca88d163a048fa4033a91e5e45522be45a3b0f9702"},
        {"forward", P::ofForward("m9", ForwardMode::Copy),
         R"({"command":"message.forward","sourceMessageId":"m9","mode":"copy"})",
         "69edc2bd3ec7b0b3f0ac71a9538edddac791d3b95d246fa73fbfeac6c837d9ce"},
        {"snippet",
         P::ofSnippet(CodeSnippet{"main.cpp", "cpp", "int main() {\n\t\"x\";\n}"},
                      QStringLiteral("m1")),
         R"({"command":"message.create","snippet":{"title":"main.cpp","language":"cpp","source":"int main() {\n\t\"x\";\n}"},"replyToMessageId":"m1"})",
         "7837add699dff85f16e962a09c83c94f3abdfa0a270fe4a640198f0dd0f63147"},
        {"gif", P::ofGif("klipy", "g42", QStringLiteral("Кот")),
         R"({"command":"message.create","gif":{"provider":"klipy","assetId":"g42","fallback":"Кот"}})",
         "ae2c323994abdb2e3ec11211cced2fc09111d6b66981032a427ab3d157bf61f8"},
        {"text with a reply", P::ofText("hi", std::nullopt, QStringLiteral("m1")),
         R"({"command":"message.create","text":"hi","replyToMessageId":"m1"})",
         "0c56b06ffc760811bbdf2035823b9303bff4a1134a9c536c4466966f91b98405"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // toStdString converts to UTF-8, so Cyrillic text and emoji are compared as bytes and must
        // not be written as escape sequences. Only characters such as the newline, tab and quote
        // in the snippet are escaped.
        EXPECT_EQ(c.payload.encode().toStdString(), c.text);
        // Two separate encodings of one payload must give the same text.
        EXPECT_EQ(c.payload.encode(), c.payload.encode());
        EXPECT_EQ(c.payload.fingerprint().toStdString(), c.fingerprint);
        // What is written reads back as the same payload.
        EXPECT_EQ(P::decode(QString::fromUtf8(c.text)), c.payload);
    }
}

// The kind of payload is decided by which keys exist, with the command as a weaker hint. Optional
// annotations of the wrong shape are dropped quietly, while null counts as absent.
TEST(MessageOutboxPayloadTest, ReadsByTheKeysPresent)
{
    // The source key wins over the command.
    auto forward =
        P::decode(R"({"command":"message.create","sourceMessageId":"m9","mode":"copy","text":"x"})");
    // The text "x" is ignored: once sourceMessageId is found, the payload is a forward and holds
    // only the source id and the mode.
    EXPECT_EQ(forward, P::ofForward("m9", ForwardMode::Copy));
    // A forward never carries a reply.
    EXPECT_EQ(P::decode(R"({"command":"message.forward","sourceMessageId":"m9","mode":"anonymous",
                           "replyToMessageId":"m1"})"),
              P::ofForward("m9", ForwardMode::Anonymous));
    // Any other command reads by its keys.
    EXPECT_EQ(P::decode(R"({"command":"whatever","text":"hi"})"), P::ofText("hi"));
    // Annotations must be an object; this array is left out and the text is still accepted.
    EXPECT_EQ(P::decode(R"({"text":"hi","annotations":[1]})"), P::ofText("hi"));
    // The textual annotations and the null caption both read as absent, and the group id next to
    // them is kept.
    EXPECT_EQ(P::decode(R"({"attachmentId":"a1","contentType":"video","captionAnnotations":"x",
                           "caption":null,"groupId":"g"})"),
              P::ofAttachment("a1", "video", std::nullopt, std::nullopt, QStringLiteral("g")));
    // A gif without a fallback gets an empty one, and the null fallback in the next check gives
    // the same result.
    EXPECT_EQ(P::decode(R"({"gif":{"provider":"klipy","assetId":"g1"},"replyToMessageId":"m2"})"),
              P::ofGif("klipy", "g1", QString(), QStringLiteral("m2")));
    EXPECT_EQ(P::decode(R"({"gif":{"provider":"klipy","assetId":"g1","fallback":null}})"),
              P::ofGif("klipy", "g1", QString()));
}

TEST(MessageOutboxPayloadTest, LegacyRowsNameTheirKeysDifferently)
{
    // The same text is read twice to show what the flag does: as a legacy row replyTo names the
    // reply, otherwise that key is unknown and is ignored without an error.
    const char *legacyText = R"({"text":"hi","replyTo":"m1"})";
    EXPECT_EQ(P::decode(legacyText, true), P::ofText("hi", std::nullopt, QStringLiteral("m1")));
    EXPECT_EQ(P::decode(legacyText, false), P::ofText("hi"));

    // As a legacy row forwardOf selects a forward and the text is ignored. Without the flag the
    // forward keys mean nothing, so the row reads as plain text "x". The flag must therefore match
    // the origin of the row, as a wrong one can change the meaning without failing.
    const char *legacyForward = R"({"forwardOf":"m9","forwardMode":"attributed","text":"x"})";
    EXPECT_EQ(P::decode(legacyForward, true), P::ofForward("m9", ForwardMode::Attributed));
    EXPECT_EQ(P::decode(legacyForward, false), P::ofText("x"));
    // With the legacy keys ignored and no text present, the read falls through to the text case
    // and fails there, which explains why the message speaks of a text payload.
    EXPECT_EQ(failureOf(R"({"forwardOf":"m9","forwardMode":"copy"})"),
              "format: invalid text outbox payload");
    EXPECT_EQ(P::decode(R"({"attachmentId":"a1","contentType":"file","replyTo":"m3"})", true),
              P::ofAttachment("a1", "file", std::nullopt, std::nullopt, std::nullopt,
                              QStringLiteral("m3")));
}

TEST(MessageOutboxPayloadTest, RefusesWhatItCannotRead)
{
    // The kind of failure depends on the member. An unknown mode name is a format failure but a
    // numeric mode is a type error; a numeric contentType is a format failure while a numeric
    // caption is a type error. A command of message.forward without a source id is still read as a
    // forward and refused as one. An empty object ends up in the text case.
    const struct {
        const char *text;
        std::string failure;
    } cases[] = {
        {"[1,2]", "format: message outbox payload is not an object"},
        {R"("text")", "format: message outbox payload is not an object"},
        {R"({"command":"message.forward","sourceMessageId":"m9"})",
         "format: invalid forward outbox payload"},
        {R"({"command":"message.forward","mode":"copy"})", "format: invalid forward outbox payload"},
        {R"({"sourceMessageId":"m9","mode":"sideways"})", "format: invalid forward outbox payload"},
        {R"({"sourceMessageId":7,"mode":"copy"})", "type"},
        {R"({"sourceMessageId":"m9","mode":3})", "type"},
        {R"({"attachmentId":"a1"})", "format: invalid attachment message payload"},
        {R"({"attachmentId":"a1","contentType":4})", "format: invalid attachment message payload"},
        {R"({"attachmentId":"a1","contentType":"file","caption":5})", "type"},
        {R"({"attachmentId":"a1","contentType":"file","replyToMessageId":true})", "type"},
        {R"({"gif":{"provider":"klipy","assetId":""}})", "format: invalid gif outbox payload"},
        {R"({"gif":{"assetId":"g1"}})", "format: invalid gif outbox payload"},
        {R"({"gif":{"provider":"klipy","assetId":"g1","fallback":1}})", "type"},
        {R"({"snippet":{"title":"t","language":"","source":"x"}})",
         "format: invalid snippet outbox payload"},
        {R"({"text":5})", "format: invalid text outbox payload"},
        {R"({})", "format: invalid text outbox payload"},
        {R"({"text":"hi","replyToMessageId":1})", "type"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(failureOf(c.text), c.failure);
    }
    // Searching backwards from position 0 can only match at the start, so this tests for the
    // prefix. The rest of the parse failure text is deliberately left open.
    EXPECT_EQ(failureOf("not json").rfind("format: ", 0), 0u);
}

TEST(MessageOutboxPayloadTest, AReplyChangesTheFingerprint)
{
    // The payloads differ only in the reply, so the fingerprint must take it into account;
    // otherwise a message and the same text sent as a reply would look alike.
    EXPECT_NE(P::ofText("hi").fingerprint(),
              P::ofText("hi", std::nullopt, QStringLiteral("m1")).fingerprint());
    EXPECT_EQ(P::ofText("hi").fingerprint().size(), 64);
    // The factory functions refuse an empty provider or language with an ArgumentError, whereas
    // decode reports an empty language in stored text as a FormatException.
    EXPECT_THROW(P::ofGif("", "g1", "x"), ArgumentError);
    EXPECT_THROW(P::ofSnippet(CodeSnippet{"t", "", "x"}), ArgumentError);
}
