// A history page read straight from its text gives exactly what parsing the text and reading
// the tree gives: the same messages (members, parts and source object, down to the kinds of
// its numbers) or the same failure, for usual pages and for every kind of unusual member.

#include "core/json/json.h"
#include "core/json/simdjson_reading.h"
#include "features/messages/domain/message_page.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace quillora;

namespace {

// The value with the kind of every number spelled out, which == on trees does not tell apart.
std::string typed(const Json &value)
{
    // The kinds are kept apart by a letter before each number: an unsigned 1 gives u1, a signed -2
    // gives i-2 and a float 100 gives f100.0. Lists and objects recurse, so a kind that differs at
    // any depth changes the whole text.
    switch (value.type()) {
    case Json::value_t::object: {
        std::string text = "{";
        // Members follow the tree's own iteration order, so two trees that hold the same members
        // but iterate them differently give different texts.
        for (const auto &[key, member] : value.items())
            text += key + ':' + typed(member) + ',';
        return text + '}';
    }
    case Json::value_t::array: {
        std::string text = "[";
        for (const Json &item : value)
            text += typed(item) + ',';
        return text + ']';
    }
    case Json::value_t::number_unsigned:
        return 'u' + value.dump();
    case Json::value_t::number_integer:
        return 'i' + value.dump();
    case Json::value_t::number_float:
        return 'f' + value.dump();
    default:
        // Strings, booleans and null carry no letter. A string is dumped with its quotes, so the
        // text "1" cannot pass for the number u1.
        return value.dump();
    }
}

// The quotes keep a present value apart from a missing one: an empty text gives a pair of quotes,
// and a text that reads none is quoted, while a missing value is the bare word.
std::string optionalText(const std::optional<QString> &text)
{
    return text ? '"' + text->toStdString() + '"' : std::string("none");
}

// Flattens a message into one line, so that a failed comparison prints both messages in readable
// form. Sender, reply, forward, reactions and thread are not spelled out as members here;
// expectSameReading compares those with their own ==.
std::string describe(const Message &m)
{
    // Times go in as microseconds, so two spellings of one instant count as equal here. The source
    // object is asked for as well, and since outcomeOf calls this inside its try, an exception
    // raised while getting or dumping it becomes part of the outcome.
    std::string text = m.id.toStdString() + '|' + optionalText(m.clientId) + '|'
        + m.chatId.toStdString() + '|' + m.senderId.toStdString() + '|'
        + std::to_string(m.createdAt.micros) + '|' + m.content.type.toStdString() + '|'
        + std::to_string(m.content.version) + '|' + typed(m.content.data) + '|'
        + m.content.fallback.toStdString() + '|'
        + (m.sequence ? std::to_string(*m.sequence) : "none") + '|' + std::to_string(m.revision)
        + '|' + (m.editedAt ? std::to_string(m.editedAt->micros) : "none") + '|'
        + (m.deletedAt ? std::to_string(m.deletedAt->micros) : "none") + '|'
        + QString(toName(m.delivery)).toStdString() + '|'
        + (m.source() ? typed(*m.source()) : std::string("no source"));
    return text;
}

// What reading gives: the page, or the failure's type and text.
struct Outcome {
    // Empty when reading threw nothing, so comparing this field also checks that both ways
    // succeeded or both failed.
    std::string failure;
    std::vector<std::string> messages;
    // The same messages as values, index for index with the texts above: describe runs before
    // either push, so if it throws neither list grows.
    std::vector<Message> read;
    std::string cursors;
};

// Runs one way of reading and turns whatever happens into plain values. The read is passed as a
// callable because it has to run inside the try; a page read by the caller would throw past it.
template<typename Read>
Outcome outcomeOf(Read read)
{
    Outcome outcome;
    try {
        const MessagePage page = read();
        for (const Message &message : page.messages) {
            outcome.messages.push_back(describe(message));
            outcome.read.push_back(message);
        }
        // The five values are joined without separators. With an older cursor "older", no other
        // cursor, chat sequence 40 and last read sequence 2, the text is "older"nonenone402.
        outcome.cursors = optionalText(page.olderCursor) + optionalText(page.newerCursor)
            + optionalText(page.chatCursor)
            + (page.chatSequence ? std::to_string(*page.chatSequence) : "none")
            + (page.peerReceipt ? std::to_string(page.peerReceipt->lastReadSequence) : "none");
    } catch (const FormatException &error) {
        // The prefix makes the exception's type part of the comparison: the same words thrown as
        // another type do not match. The handler for std::exception has to stay last, since placed
        // higher it would also take the types derived from it and their prefix would be lost.
        outcome.failure = std::string("FormatException: ") + error.what();
    } catch (const TypeError &error) {
        outcome.failure = std::string("TypeError: ") + error.what();
    } catch (const std::exception &error) {
        outcome.failure = std::string("other: ") + error.what();
    }
    return outcome;
}

// The tree reading is the reference. No expected values are written down anywhere, so a caller
// only supplies a text, and a page that both ways refuse with the same failure passes just as one
// that both accept.
void expectSameReading(const std::string &text)
{
    SCOPED_TRACE(text);
    const Outcome quick = outcomeOf([&] { return MessagePage::fromText(text); });
    const Outcome tree = outcomeOf([&] { return MessagePage::fromJson(parseJson(text)); });
    EXPECT_EQ(quick.failure, tree.failure);
    EXPECT_EQ(quick.messages, tree.messages);
    EXPECT_EQ(quick.cursors, tree.cursors);
    // This one has to be an ASSERT: the loop below indexes both lists by the first one's size, and
    // going on with a shorter second list would read past its end. It leaves only this function,
    // so the calling test goes on with its next text.
    ASSERT_EQ(quick.read.size(), tree.read.size());
    for (std::size_t i = 0; i < quick.read.size(); ++i) {
        const Message &a = quick.read[i];
        const Message &b = tree.read[i];
        EXPECT_EQ(a.sender, b.sender);
        EXPECT_EQ(a.replyTo, b.replyTo);
        EXPECT_EQ(a.forward, b.forward);
        EXPECT_EQ(a.reactions, b.reactions);
        EXPECT_EQ(a.thread, b.thread);
    }
}

// The index varies the optional members. For 3 the client id is "k3", the guest flag true, the
// sequence 4 and the revision 0; for an even index the client id is null. The member "extra"
// belongs to none of the parts compared one by one and shows up in the source object, as
// kept:f1.5.
Json usualMessage(int i)
{
    // In a braced Json value, a list made up only of pairs that start with a string becomes an
    // object, so the lists are built with Json::array to stay lists.
    Json message = {
        {"id", "m" + std::to_string(i)},
        {"clientId", i % 2 ? Json("k" + std::to_string(i)) : Json()},
        {"chatId", "c1"},
        {"senderId", "u1"},
        {"sender", {{"principalId", "u1"}, {"principalType", "user"}, {"displayName", "Анна"},
                    {"avatarUrl", "/v1/avatars/u1"}, {"guest", i % 3 == 0}}},
        {"createdAt", "2026-03-01T10:15:05.123456Z"},
        {"sequence", i + 1},
        {"revision", i % 3},
        {"content",
         {{"type", "text"},
          {"version", 1},
          {"data", {{"text", "привет 👋"},
                    {"annotations", {{"version", 1},
                                     {"mentions", Json::array({{{"userId", "u2"}, {"start", 0},
                                                                {"end", 5}}})}}}}},
          {"fallback", "привет"}}},
        {"replyTo", {{"messageId", "m0"}, {"snapshot", {{"senderName", "Борис"}, {"preview", "да"}}}}},
        {"forward", {{"sourceMessageId", "s1"}, {"mode", "attributed"},
                     {"originalSender", {{"id", "u9"}, {"displayName", "Вера"}}}}},
        {"reactions", {{"counts", {{"👍", 3}, {"🔥", 1}}}, {"currentUserReaction", "👍"}}},
        {"thread", {{"id", "t1"}, {"title", "Обсуждение"}, {"replyCount", 2},
                    {"lastReplyAt", "2026-03-02T08:00:00+03:00"},
                    {"lastAuthors", Json::array({"u1", "u2"})}}},
        {"extra", {{"kept", 1.5}}},
    };
    return message;
}

// The message under test comes second, behind a usual one, so a failure in it arises after a good
// message. Callers that look at the result find it at index 1.
std::string pageWith(const Json &message)
{
    return writeCompact(Json{{"messages", Json::array({usualMessage(1), message})},
                             {"olderCursor", "older"},
                             {"chatSequence", 40},
                             {"peerReceipt", {{"lastDeliveredSequence", 3}, {"lastReadSequence", 2}}}});
}

} // namespace

TEST(MessagePageText, UsualPagesReadAsTheTreeReadsThem)
{
    Json messages = Json::array();
    // Client ids repeat every 2 messages and guest flags and revisions every 3, so 20 messages
    // pass through all six combinations more than three times.
    for (int i = 0; i < 20; ++i)
        messages.push_back(usualMessage(i));
    expectSameReading(writeCompact(Json{{"messages", messages}, {"newerCursor", "n"}}));
    // Spaces, escapes and a repeated key (the last value, at the first key's place).
    expectSameReading(R"( { "messages" : [ {"id":"a","chatId":"c","content":{"type":"text",)"
                      R"("data":{"text":"a\"b\\c\u00e9\ud83d\ude00\n"}},"createdAt":"2026-01-01T00:00:00Z",)"
                      R"("sequence":5,"sequence":6,"id":"b"} ] , "messages" : [] , "messages":[)"
                      R"({"id":"x","chatId":"c","content":{"type":"t","type":"text","data":{"k":1,"k":-2,"j":1e2}}}]} )");
    // Repeated keys in the parts read straight from the text: the last value counts, and a
    // repeated emoji keeps its first place with its last count.
    expectSameReading(
        R"({"messages":[{"id":"a","chatId":"c","content":{"type":"text"},)"
        R"("sender":{"principalId":"u1","displayName":"A","principalId":"u2","guest":true,"guest":false},)"
        R"("replyTo":{"messageId":"m1","snapshot":{"preview":"p"},"messageId":"m2"},)"
        R"("reactions":{"counts":{"a":1,"b":2,"a":3},"currentUserReaction":"b"}}]})");
    // Here the whole counts object is repeated. Whether the second one replaces the first or joins
    // it is settled by the tree, and the direct reading has to follow.
    expectSameReading(
        R"({"messages":[{"id":"a","chatId":"c","content":{"type":"text"},)"
        R"("reactions":{"counts":{"a":1},"counts":{"b":2},"currentUserReaction":null}}]})");
}

TEST(MessagePageText, EveryUnusualMemberEndsAsTheTreeEndsIt)
{
    struct Change {
        const char *what;
        std::function<void(Json &)> change;
    };
    // An entry does not say whether its change is refused or tolerated, because the tree decides
    // that. A new case needs only a label and an edit.
    const Change changes[] = {
        {"no id", [](Json &m) { m.erase("id"); }},
        {"an empty id", [](Json &m) { m["id"] = ""; }},
        {"a numeric id", [](Json &m) { m["id"] = 5; }},
        {"a numeric chat", [](Json &m) { m["chatId"] = 5; }},
        {"no content", [](Json &m) { m.erase("content"); }},
        {"content as text", [](Json &m) { m["content"] = "text"; }},
        {"content without a type", [](Json &m) { m["content"].erase("type"); }},
        {"an empty type", [](Json &m) { m["content"]["type"] = ""; }},
        {"a real version", [](Json &m) { m["content"]["version"] = 1.5; }},
        {"a null version", [](Json &m) { m["content"]["version"] = nullptr; }},
        {"a version past 64 bits", [](Json &m) { m["content"]["version"] = std::uint64_t(1) << 63; }},
        {"data as a list", [](Json &m) { m["content"]["data"] = Json::array({1}); }},
        {"a numeric fallback", [](Json &m) { m["content"]["fallback"] = 3; }},
        {"a null fallback", [](Json &m) { m["content"]["fallback"] = nullptr; }},
        {"an unreadable time", [](Json &m) { m["createdAt"] = "yesterday"; }},
        {"a numeric time", [](Json &m) { m["createdAt"] = 17; }},
        {"a local time", [](Json &m) { m["editedAt"] = "2026-03-01T10:15:05"; }},
        {"a spaced time", [](Json &m) { m["deletedAt"] = " 2026-03-01 10:15Z "; }},
        {"an impossible day", [](Json &m) { m["createdAt"] = "2026-02-29T10:15:05Z"; }},
        {"a sender as a list", [](Json &m) { m["sender"] = Json::array(); }},
        {"a null sender", [](Json &m) { m["sender"] = nullptr; }},
        {"a numeric principal type", [](Json &m) { m["sender"]["principalType"] = 1; }},
        {"a sender by its short keys", [](Json &m) {
             m["sender"] = {{"id", "u7"}, {"name", "Ян"}, {"type", "bot"}};
         }},
        {"a numeric client id", [](Json &m) { m["clientId"] = 7; }},
        {"a null sender id", [](Json &m) { m["senderId"] = nullptr; }},
        {"a real sequence", [](Json &m) { m["sequence"] = 2.0; }},
        {"a text revision", [](Json &m) { m["revision"] = "2"; }},
        {"a huge sequence", [](Json &m) { m["sequence"] = std::uint64_t(18'000'000'000'000'000'000u); }},
        {"a reply without an id", [](Json &m) { m["replyTo"].erase("messageId"); }},
        {"a numeric reply snapshot name", [](Json &m) { m["replyTo"]["snapshot"]["senderName"] = 1; }},
        {"an unknown forward mode", [](Json &m) { m["forward"]["mode"] = "sideways"; }},
        {"reactions with odd counts", [](Json &m) {
             m["reactions"]["counts"] = {{"👍", -1}, {"🔥", "2"}, {"❤️", 2.0}, {"😀", 4}};
         }},
        {"a null principal type beside a numeric type", [](Json &m) {
             // A null under the long key leaves open whether the short key is consulted. The short
             // key holds a number here, so falling back to it and stopping at the null can end
             // differently.
             m["sender"]["principalType"] = nullptr;
             m["sender"]["type"] = 2;
         }},
        {"a null principal id beside a short id", [](Json &m) {
             // The same question with a usable short value: the sender's id may come from "u8" or
             // count as missing, and both ways have to choose alike.
             m["sender"]["principalId"] = nullptr;
             m["sender"]["id"] = "u8";
         }},
        {"an empty display name", [](Json &m) { m["sender"]["displayName"] = ""; }},
        {"a numeric avatar", [](Json &m) { m["sender"]["avatarUrl"] = 4; }},
        {"a guest as text", [](Json &m) { m["sender"]["guest"] = "true"; }},
        {"a reply as a list", [](Json &m) { m["replyTo"] = Json::array({"m0"}); }},
        {"a reply without a snapshot", [](Json &m) { m["replyTo"].erase("snapshot"); }},
        {"a reply snapshot as text", [](Json &m) { m["replyTo"]["snapshot"] = "Борис"; }},
        {"a numeric reply snapshot sender", [](Json &m) { m["replyTo"]["snapshot"]["senderId"] = 1; }},
        {"an empty reply id", [](Json &m) { m["replyTo"]["messageId"] = ""; }},
        {"reactions as a list", [](Json &m) { m["reactions"] = Json::array(); }},
        {"reaction counts as a list", [](Json &m) { m["reactions"]["counts"] = Json::array({1}); }},
        {"a count past 63 bits", [](Json &m) {
             // 2^63 is 9223372036854775808, one more than the largest signed 64-bit number, yet it
             // still fits an unsigned one.
             m["reactions"]["counts"]["👍"] = std::uint64_t(1) << 63;
         }},
        {"a null own reaction", [](Json &m) { m["reactions"]["currentUserReaction"] = nullptr; }},
        {"no own reaction", [](Json &m) { m["reactions"].erase("currentUserReaction"); }},
        {"a thread without an id", [](Json &m) { m["thread"].erase("id"); }},
        {"a thread with an unreadable reply time", [](Json &m) { m["thread"]["lastReplyAt"] = "soon"; }},
    };
    for (const Change &c : changes) {
        SCOPED_TRACE(c.what);
        // Each change gets a fresh message, so edits do not pile up. Index 3 gives a client id
        // that is a text and a guest flag that is true.
        Json message = usualMessage(3);
        c.change(message);
        expectSameReading(pageWith(message));
    }
}

TEST(MessagePageText, PagesOfEveryShapeEndAsTheTreeEndsThem)
{
    // The byte order mark and the stray byte FF are in ordinary literals because a raw literal
    // would keep the backslash escapes as characters. Among the numbers, 18446744073709551616 is
    // 2^64, one past the unsigned 64-bit range, and 1e400 lies beyond the largest double, about
    // 1.8e308.
    const std::string texts[] = {
        "",
        "[]",
        "7",
        "{}",
        R"({"messages":{}})",
        R"({"messages":null})",
        R"({"messages":[1,"two",null,[]]})",
        R"({"messages":[],"olderCursor":5})",
        R"({"messages":[],"chatSequence":"5"})",
        R"({"messages":[],"peerReceipt":{"lastDeliveredSequence":1}})",
        R"({"messages":[]} trailing)",
        R"({"messages":[{"id":"a","chatId":"c","content":{"type":"text"},"sequence":-0}]})",
        R"({"messages":[{"id":"a","chatId":"c","content":{"type":"text","data":{"n":-0}}}]})",
        R"({"messages":[{"id":"a","chatId":"c","content":{"type":"text","data":{"n":18446744073709551616}}}]})",
        R"({"messages":[{"id":"a","chatId":"c","content":{"type":"text","data":{"n":1e400}}}]})",
        "\xEF\xBB\xBF{\"messages\":[]}",
        R"({"messages":[{"id":"a","chatId":"c","content":{"type":"text","data":{"s":"\ud800"}}}]})",
        "{\"messages\":[{\"id\":\"a\xFF\",\"chatId\":\"c\",\"content\":{\"type\":\"text\"}}]}",
    };
    for (const std::string &text : texts)
        expectSameReading(text);
}

TEST(MessagePageText, OnlyANegativeZeroNumberSendsAPageDownTheSlowRoad)
{
    // Only a whole number token -0 outside a string counts; -0.5, -0e1 and -10 merely begin alike
    // or share the sign. An escaped quote does not end its string, so the -0 after it is still
    // text, while after an escaped backslash the quote does end it and the next -0 is a number. An
    // unclosed string runs to the end.
    const struct {
        const char *text;
        bool mayHold;
    } cases[] = {
        {"-0", true},
        {"[1,-0]", true},
        {R"({"n":-0,"s":"x"})", true},
        {R"({"n":-0.5,"m":-0e1,"k":-10})", false},
        {R"({"sender":"user-0","id":"a-0"})", false},
        {R"({"s":"quote \" then -0"})", false},
        {R"({"s":"backslash \\","n":-0})", true},
        {R"({"s":"unterminated -0)", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(mayHoldNegativeZero(c.text), c.mayHold) << c.text;
}

TEST(MessagePageText, AMessageKeepsItsSourceAsText)
{
    const std::string text = pageWith(usualMessage(5));
    const MessagePage page = MessagePage::fromText(text);
    ASSERT_EQ(page.messages.size(), 2);
    // Copied before either message has been asked for its source, so the check below shows that
    // sharing reaches across copies made earlier.
    const Message copy = page.messages[1];
    // Asked for from two copies, the one object is read once and shared.
    ASSERT_TRUE(copy.source());
    // This compares the pointers, not the contents: two equal objects read separately would fail
    // here.
    EXPECT_EQ(copy.source(), page.messages[1].source());
    // The object the text reads as, as the tree of the whole page holds it.
    EXPECT_EQ(typed(*copy.source()), typed(parseJson(writeCompact(usualMessage(5)))));
    // A change of the thread gives a new object and leaves the old one as it was.
    const Message threaded = copy.withThread(std::nullopt);
    // Taking the thread away leaves the member in place as null; if the key were dropped, at would
    // throw.
    EXPECT_TRUE(threaded.source()->at("thread").is_null());
    EXPECT_TRUE(copy.source()->at("thread").is_object());
}

TEST(Iso8601, TheUsualSpellingReadsAsThePatternReadsIt)
{
    // Accepted and refused spellings stand side by side, as the pattern decides which is which.
    // 2100 is no leap year, being divisible by 100 but not by 400, while 2000 is one. The
    // non-ASCII digits are digits to Unicode but take two or three bytes each in UTF-8.
    const char *texts[] = {
        "2026-03-01T10:15:05.123456Z", "2026-03-01T10:15:05Z", "2026-03-01T10:15Z",
        "2026-03-01t10:15:05z", "2026-03-01 10:15:05.1Z", "2026-03-01T10:15:05,5Z",
        "2026-03-01T10:15:05.1234567891Z", "2026-03-01T10:15:05+03:00", "2026-03-01T10:15:05-0930",
        "2026-03-01T10:15:05+05", "2026-03-01T10:15:05+05:", "2026-03-01T10:15:05+24:00",
        "2026-03-01T10:15:05+05:60", "2024-02-29T00:00:00Z", "2023-02-29T00:00:00Z",
        "2100-02-29T00:00:00Z", "2000-02-29T23:59:59.999999Z", "1969-12-31T23:59:59.5Z",
        "0001-01-01T00:00:00Z", "0000-01-01T00:00:00Z", "9999-12-31T23:59:59Z",
        "2026-13-01T00:00:00Z", "2026-00-10T00:00:00Z", "2026-04-31T00:00:00Z",
        "2026-03-01T24:00:00Z", "2026-03-01T23:60:00Z", "2026-03-01T23:59:60Z",
        "2026-03-01T10:15:05.Z", "2026-3-01T10:15:05Z", "2026-03-01T10:15:05", "2026-03-01",
        "2026-03-01Z", " 2026-03-01T10:15:05Z", "2026-03-01T10:15:05Z ", "+2026-03-01T10:15:05Z",
        "202603-01T10:15:05Z", "2026-03-01T10:15:05 +01:00", "2026-03-011T10:15:05Z",
        "2026-03-01T10:15:05.٣Z", "２０２６-03-01T10:15:05Z", "", "T", "2026-03-01T10:1",
    };
    for (const char *text : texts) {
        SCOPED_TRACE(text);
        // The two overloads see different units: a full-width digit is one unit in the QString and
        // three bytes in the string_view, so each is checked against the pattern's answer for the
        // same text.
        const QString wide = QString::fromUtf8(text);
        const auto pattern = parseIso8601ByPattern(wide);
        EXPECT_EQ(parseIso8601(wide), pattern);
        EXPECT_EQ(parseIso8601(std::string_view(text)), pattern);
    }
    // Every day of four years, at a few times of day and in a few zones.
    for (qint64 day = 0; day < 4 * 366; ++day) {
        // The count runs to 1464 days, while 2023 to 2026 have 1461, so the last three fall on 1
        // to 3 January 2027. Working in UTC keeps daylight saving out of the day steps.
        const QDateTime at = QDateTime(QDate(2023, 1, 1), QTime(0, 0), Qt::UTC).addDays(day);
        // The last entry crosses midnight: 12:30 at -11:45 is 00:15 UTC on the next day, so the
        // carry is tried over each month end and year end in the range.
        for (const char *rest : {"T00:00:00Z", "T23:59:59.000001Z", "T12:30:00-11:45"}) {
            const QString text = at.date().toString(Qt::ISODate) + QLatin1String(rest);
            // An ASSERT stops at the first day that differs, where an error common to all days
            // would otherwise be reported 4392 times.
            ASSERT_EQ(parseIso8601(text), parseIso8601ByPattern(text)) << text.toStdString();
        }
    }
}
