// The reply readers of the messages client: recovery pages, search pages, hits and snippets.

#include "messages_fixture.h"

using namespace quillora;
using namespace quillora::test;

namespace {

// The reader takes each highlight as a half-open range of text positions, drops the ones it can't
// use and returns the rest ordered by start. One bad entry never costs the snippet its text or its
// other highlights.
TEST(MessageSnippet, HighlightsAreSortedAndOverlapsDropped)
{
    // The text is 20 units long, so 15..21 runs past the end. 3..3 is empty, -1 lies before the
    // text, 1.0 is not accepted as an integer and "x" is not an object.
    const Json value = parseJson(R"({"text":"01234567890123456789","highlights":[
        {"start":9,"end":10},{"start":7,"end":12},{"start":5,"end":9},{"start":15,"end":21},
        {"start":3,"end":3},{"start":-1,"end":2},{"start":1.0,"end":2},"x",
        {"start":0,"end":1}]})");
    const MessageSnippet snippet = MessageSnippet::from(value);
    EXPECT_EQ(snippet.text, QStringLiteral("01234567890123456789"));
    // 7..12 overlaps 5..9 and is dropped, and a dropped range blocks nothing: 9..10 stays although
    // it lies inside 7..12. Ranges that only touch, as 5..9 and 9..10 do, are both kept because
    // the end is exclusive.
    EXPECT_EQ(snippet.highlights,
              (QList<SnippetHighlight>{{0, 1}, {5, 9}, {9, 10}}));
}

TEST(MessageSnippet, OffsetsCountUtf16Units)
{
    // "😀" is two UTF-16 units, so the text is 3 units long.
    const Json value = parseJson(R"({"text":"😀a","highlights":[{"start":2,"end":3},
        {"start":0,"end":4}]})");
    // The units decide both entries: counted in UTF-8 bytes the text would be 5 long and 0..4
    // would fit, counted in code points it would be 2 long and 2..3 would not.
    EXPECT_EQ(MessageSnippet::from(value).highlights, (QList<SnippetHighlight>{{2, 3}}));
}

TEST(MessageSnippet, UnusableValuesGiveWhatTheyCan)
{
    // A value that is not an object, or whose text is not a string, gives the empty snippet
    // instead of throwing, so a bad snippet does not lose its hit.
    EXPECT_EQ(MessageSnippet::from(Json("text")), MessageSnippet{});
    EXPECT_EQ(MessageSnippet::from(parseJson(R"({"text":5})")), MessageSnippet{});
    const MessageSnippet noList = MessageSnippet::from(parseJson(R"({"text":"a","highlights":1})"));
    EXPECT_EQ(noList.text, QStringLiteral("a"));
    EXPECT_TRUE(noList.highlights.isEmpty());
}

TEST(MessageSearchPage, HitsAreReadOrSkipped)
{
    // Only the first two entries name both a message and a chat with non-empty strings. m2 shows
    // that the two ids are enough; the others are skipped without failing the page.
    const Json value = parseJson(R"({"query":"x","results":[
        {"messageId":"m1","chatId":"c1","createdAt":"2026-01-02T03:04:05.5Z","senderId":"u1",
         "sequence":4,"snippet":{"text":"hi","highlights":[]}},
        {"messageId":"m2","chatId":"c1"},
        {"messageId":"m3","chatId":""},
        {"messageId":7,"chatId":"c1"},
        "m4"],"nextCursor":"n"})");
    const MessageSearchPage page = MessageSearchPage::fromJson(value);
    // This has to stop the test on a mismatch, since the at() calls below need both hits.
    ASSERT_EQ(page.results.size(), 2);
    EXPECT_EQ(page.results.at(0).createdAt, *parseIso8601(QStringLiteral("2026-01-02T03:04:05.5Z")));
    EXPECT_EQ(page.results.at(0).senderId, QStringLiteral("u1"));
    EXPECT_EQ(page.results.at(0).snippet.text, QStringLiteral("hi"));
    EXPECT_EQ(page.results.at(1).createdAt, Instant{}) << "no time: the Unix epoch";
    EXPECT_EQ(page.results.at(1).snippet, MessageSnippet{});
    EXPECT_EQ(page.nextCursor, QStringLiteral("n"));
}

TEST(MessageSearchPage, FailuresOfThePage)
{
    EXPECT_THROW(MessageSearchPage::fromJson(parseJson(R"({"results":{}})")), FormatException);
    // An absent createdAt falls back to the epoch, but one that is present and unreadable fails
    // the whole page.
    EXPECT_THROW(MessageSearchPage::fromJson(parseJson(
                     R"({"results":[{"messageId":"m","chatId":"c","createdAt":"soon"}]})")),
                 FormatException);
    EXPECT_THROW(MessageSearchPage::fromJson(parseJson(R"({"results":[],"nextCursor":3})")),
                 TypeError);
    // Here the ids are usable, so the hit is not skipped and its mistyped sequence throws. A
    // mistyped messageId only drops the entry.
    EXPECT_THROW(MessageSearchPage::fromJson(parseJson(
                     R"({"results":[{"messageId":"m","chatId":"c","sequence":"4"}]})")),
                 TypeError);
    EXPECT_THROW(MessageSearchPage::fromJson(parseJson(R"({"results":[],"query":1})")),
                 TypeError);
}

TEST(ChatRecoveryPage, KeepsTheObjectEventsInOrder)
{
    const Json value = parseJson(R"({"resetRequired":true,"resetReason":"too_old","events":[
        {"id":"e1","type":"message.created","sequence":3},1,"x",
        {"id":"e2","type":"reaction","version":null,"sequence":4,"data":{"a":1}}],
        "nextCursor":"ev:9","sequence":4,"hasMore":true})");
    const ChatRecoveryPage page = ChatRecoveryPage::fromJson(value);
    EXPECT_TRUE(page.resetRequired);
    EXPECT_EQ(page.resetReason, QStringLiteral("too_old"));
    ASSERT_EQ(page.events.size(), 2);
    EXPECT_EQ(page.events.at(0).id, QStringLiteral("e1"));
    // An explicit null version reads as 1.
    EXPECT_EQ(page.events.at(1).version, 1);
    EXPECT_EQ(page.nextCursor, QStringLiteral("ev:9"));
    EXPECT_EQ(page.sequence, 4);
    EXPECT_TRUE(page.hasMore);

    // An empty cursor is still a string and is accepted, and the fields left out take their
    // defaults.
    const ChatRecoveryPage bare =
        ChatRecoveryPage::fromJson(parseJson(R"({"events":[],"nextCursor":""})"));
    EXPECT_FALSE(bare.resetRequired);
    EXPECT_FALSE(bare.resetReason);
    EXPECT_EQ(bare.sequence, 0);
    EXPECT_FALSE(bare.hasMore);

    // A cursor of the wrong type is a FormatException here, while the search page reports a
    // TypeError for it.
    EXPECT_THROW(ChatRecoveryPage::fromJson(parseJson(R"({"events":[],"nextCursor":1})")),
                 FormatException);
    EXPECT_THROW(ChatRecoveryPage::fromJson(parseJson(R"({"events":{},"nextCursor":"c"})")),
                 FormatException);
    EXPECT_THROW(ChatRecoveryPage::fromJson(
                     parseJson(R"({"events":[],"nextCursor":"c","resetRequired":"yes"})")),
                 TypeError);
}

class MessagesApiReaders : public MessagesFixture {};

TEST_F(MessagesApiReaders, ARecoveryPageFromTheServerSkipsEntriesThatAreNotObjects)
{
    state.addChat(QStringLiteral("c1"), {QStringLiteral("u1")});
    // The reply is set before the request is made, so the page passes through the HTTP client and
    // sync() before its entries are counted.
    server.respondNext(QStringLiteral("/*"),
                       FakeResponse::json(parseJson(
                           R"({"events":[{"id":"e","type":"t","sequence":1},[1],null],)"
                           R"("nextCursor":"ev:1"})")));
    const auto page = test::waitFor(api.sync(QStringLiteral("c1"), QStringLiteral("ev:0"), token));
    EXPECT_EQ(page.events.size(), 1);
}

TEST_F(MessagesApiReaders, PinnedPagesSkipRefusedEntries)
{
    state.addChat(QStringLiteral("c1"), {QStringLiteral("u1")});
    server.respondNext(QStringLiteral("/*"),
                       FakeResponse::json(parseJson(
                           R"({"items":[{"messageId":"m1","chatId":"c1","sequence":2},)"
                           R"({"messageId":"","chatId":"c1"},5],"nextCursor":"p:2"})")));
    const auto page =
        test::waitFor(api.pinnedMessages(QStringLiteral("c1"), std::nullopt, token));
    ASSERT_EQ(page.pins.size(), 1);
    EXPECT_EQ(page.pins.first().sequence, 2);
    EXPECT_EQ(page.nextCursor, QStringLiteral("p:2"));

    // Unlike events and results, an items value that is not a list gives an empty page and does
    // not throw.
    server.respondNext(QStringLiteral("/*"), FakeResponse::json(parseJson(R"({"items":{}})")));
    EXPECT_TRUE(test::waitFor(api.pinnedMessages(QStringLiteral("c1"), std::nullopt, token))
                    .pins.isEmpty());
}

} // namespace
