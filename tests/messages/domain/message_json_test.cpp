/*
 * Pins how chat messages, chat events, history pages and reaction summaries are read from JSON,
 * and how a message behaves once read: copying, ordering, local pending creation and the edit
 * rule. Most tests start from a small valid JSON object, change one member with a copying helper
 * and check either the resulting fields or the exact failure. Two kinds of failure are kept apart:
 * FormatException for input that lacks what is needed, and TypeError for a present value of the
 * wrong JSON type. Several tests also follow the source object a message keeps, since some copies
 * share it, some rewrite it and some drop it.
 */
#include "features/messages/domain/chat_event.h"
#include "features/messages/domain/message.h"
#include "features/messages/domain/message_page.h"
#include "features/messages/domain/message_receipt.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace quillora;
using namespace std::chrono_literals;

namespace {

// Holds just an id, a chatId and a typed content, which is enough for Message::fromJson to
// succeed. Sender, createdAt, sequence and the optional parts are absent, so a test that adds one
// of them knows that any effect comes from its own addition.
Json minimalMessage()
{
    return parseJson(R"({"id":"m1","chatId":"c1","content":{"type":"text","data":{"text":"hi"}}})");
}

// Takes the JSON by value, so the caller's object stays as it was and one base can serve many
// table rows. An existing key is overwritten and a missing one is added, and calls can be nested
// to set several members.
Json with(Json json, const char *key, Json value)
{
    json[key] = std::move(value);
    return json;
}

// Works on its own copy as well; the base used by the other rows keeps the member.
Json without(Json json, const char *key)
{
    json.erase(key);
    return json;
}

// Error must be named by the caller, while F is deduced. Only that exception type is turned into
// text; another type escapes and fails the test. The marker returned when nothing is thrown
// differs from the expected texts, so a read that wrongly succeeds shows up as a mismatch.
template<typename Error, typename F>
QString failureOf(F &&read)
{
    try {
        read();
    } catch (const Error &error) {
        return QString::fromUtf8(error.what());
    }
    return QStringLiteral("<no failure>");
}

// Dereferences the parse result without a check, so pass only literals that are readable ISO 8601
// times.
Instant at(const char *iso) { return *parseIso8601(QString::fromLatin1(iso)); }

} // namespace

TEST(MessageFromJson, RequiredMembersFailWithTheirTexts)
{
    struct Case {
        const char *name;
        Json json;
        const char *text;
    };
    const Json base = minimalMessage();
    // A numeric id or a null chatId counts as missing and gives a FormatException, unlike clientId
    // and senderId in the next test, where a wrong type is a TypeError. Likewise a content that is
    // not an object is reported as no content. The editedAt row has the shape of a date but names
    // month 13, so the shape alone is not enough.
    const Case cases[] = {
        {"no id", without(base, "id"), "message without an id or chatId"},
        {"empty id", with(base, "id", ""), "message without an id or chatId"},
        {"numeric id", with(base, "id", 7), "message without an id or chatId"},
        {"no chatId", without(base, "chatId"), "message without an id or chatId"},
        {"null chatId", with(base, "chatId", nullptr), "message without an id or chatId"},
        {"no content", without(base, "content"), "message without content"},
        {"content not an object", with(base, "content", "text"), "message without content"},
        {"content without type", with(base, "content", Json::object()),
         "message content without a type"},
        {"empty content type", with(base, "content", parseJson(R"({"type":""})")),
         "message content without a type"},
        {"createdAt no date", with(base, "createdAt", "yesterday"),
         "message with an unreadable createdAt"},
        {"editedAt no date", with(base, "editedAt", "2026-13-01T00:00:00Z"),
         "message with an unreadable editedAt"},
        {"deletedAt no date", with(base, "deletedAt", "soon"),
         "message with an unreadable deletedAt"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Both entry points are checked on the same row: fromJson throws with the exact text,
        // while tryFrom turns that same failure into an empty result.
        EXPECT_EQ(failureOf<FormatException>([&] { Message::fromJson(c.json); }), c.text);
        EXPECT_FALSE(Message::tryFrom(c.json));
    }
}

TEST(MessageFromJson, PresentValuesOfTheWrongTypeAreTypeErrors)
{
    struct Case {
        const char *name;
        Json json;
    };
    const Json base = minimalMessage();
    // Each row breaks one value that may be left out but must have the right type when present.
    // The real 5.0 is refused for sequence even though it is a whole number, because the JSON
    // number type counts and not the value.
    const Case cases[] = {
        {"clientId", with(base, "clientId", 5)},
        {"senderId", with(base, "senderId", true)},
        {"sequence real", with(base, "sequence", 5.0)},
        {"sequence text", with(base, "sequence", "5")},
        {"revision", with(base, "revision", "2")},
        {"content version", with(base, "content", parseJson(R"({"type":"text","version":"1"})"))},
        {"content fallback", with(base, "content", parseJson(R"({"type":"text","fallback":1})"))},
        {"sender avatarUrl",
         with(base, "sender", parseJson(R"({"id":"u","name":"A","avatarUrl":3})"))},
        {"sender principalType",
         with(base, "sender", parseJson(R"({"id":"u","name":"A","principalType":{}})"))},
        {"reply snapshot senderId",
         with(base, "replyTo", parseJson(R"({"messageId":"m0","snapshot":{"senderId":1}})"))},
        {"reply snapshot preview",
         with(base, "replyTo", parseJson(R"({"messageId":"m0","snapshot":{"preview":[]}})"))},
        {"forward sender id",
         with(base, "forward",
              parseJson(R"({"sourceMessageId":"s","mode":"copy","originalSender":{"id":2}})"))},
        {"forward sender name",
         with(base, "forward",
              parseJson(
                  R"({"sourceMessageId":"s","mode":"copy","originalSender":{"displayName":2}})"))},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_THROW(Message::fromJson(c.json), TypeError);
        // tryFrom gives an empty result only for format failures; a type error passes through it,
        // so callers of tryFrom still have to expect this exception.
        EXPECT_THROW(Message::tryFrom(c.json), TypeError);
    }
}

TEST(MessageFromJson, DefaultsAndSenderRules)
{
    const Message plain = Message::fromJson(minimalMessage());
    EXPECT_EQ(plain.createdAt, Instant{}); // 1970-01-01T00:00:00Z
    EXPECT_EQ(plain.revision, 0);
    // An absent sequence stays empty instead of becoming 0, and toString prints it as null.
    EXPECT_FALSE(plain.sequence);
    EXPECT_FALSE(plain.clientId);
    EXPECT_EQ(plain.content.version, 1);
    EXPECT_EQ(plain.content.fallback, "");
    EXPECT_EQ(plain.delivery, MessageDelivery::Stored);
    EXPECT_EQ(plain.senderId, "");
    // With neither a senderId nor a sender object, senderId is the empty string and the message
    // counts as a system message.
    EXPECT_TRUE(plain.isSystem());
    EXPECT_EQ(plain.toString(), "Message(m1, seq: null, stored)");

    // The nested calls add a sender object, then the sequence, then createdAt. No senderId member
    // is set, so the id checked below has to come from the sender object.
    const Message sent = Message::fromJson(with(
        with(with(minimalMessage(), "sender",
                  parseJson(R"({"principalId":"u1","displayName":"Ann","guest":true})")),
             "sequence", 12),
        "createdAt", "2026-01-02T03:04:05.123456+03:00"));
    EXPECT_EQ(sent.senderId, "u1");
    ASSERT_TRUE(sent.sender);
    EXPECT_EQ(sent.sender->displayName, "Ann");
    EXPECT_TRUE(sent.sender->guest);
    EXPECT_FALSE(sent.isSystem());
    // The offset is applied and the microseconds are kept: 03:04:05.123456 at +03:00 becomes
    // 00:04:05.123456 in UTC.
    EXPECT_EQ(formatIso8601(sent.createdAt), "2026-01-02T00:04:05.123456Z");
    EXPECT_EQ(sent.toString(), "Message(m1, seq: 12, stored)");

    struct SenderCase {
        const char *json;
        const char *id; // empty: no sender
    };
    // principalId and displayName may be null, and then id and name are used in their place. A
    // sender needs a usable id and a name that is not empty, so the u4 row gives none. A number as
    // principalId is not converted to text, and a bare string is not taken as an id.
    const SenderCase senders[] = {
        {R"({"id":"u2","name":"Bob"})", "u2"},
        {R"({"principalId":null,"id":"u3","displayName":null,"name":"Cy"})", "u3"},
        {R"({"id":"u4","name":""})", ""},
        {R"({"principalId":4,"displayName":"Dee"})", ""},
        {R"("u5")", ""},
    };
    for (const auto &c : senders) {
        SCOPED_TRACE(c.json);
        const auto sender = MessageSender::tryFrom(parseJson(c.json));
        // A missing sender is mapped to a null QString, which Qt compares as equal to an empty
        // one, so the empty id in the table matches it.
        EXPECT_EQ(sender ? sender->id : QString(), QString::fromLatin1(c.id));
        if (sender) {
            EXPECT_FALSE(sender->guest);
        }
    }
}

TEST(MessageFromJson, PartReaders)
{
    // Mixes good values with ones that must be dropped or corrected inside otherwise usable parts:
    // a zero and a textual reaction count, a negative reply count, an empty and a numeric author,
    // and a textual archived flag. The read as a whole still has to succeed.
    const Json json = parseJson(R"({
        "id":"m1","chatId":"c1","senderId":"u1","clientId":"k1","revision":3,
        "content":{"type":"text","version":1,"data":{"text":"hi"},"fallback":"hi"},
        "replyTo":{"messageId":"m0","snapshot":{"senderName":"Ann","contentType":"text","preview":"yo"}},
        "forward":{"sourceMessageId":"s1","mode":"anonymous","originalSender":{"displayName":"Old"}},
        "reactions":{"counts":{"👍":2,"😀":0,"🔥":"3","🎉":1},"currentUserReaction":"👍"},
        "thread":{"id":"t1","title":"Topic","replyCount":-4,"lastReplyAt":"2026-05-01T10:00:00Z",
                  "lastAuthors":["a","",5,"b","c","d"],"archived":"yes"}})");
    const Message message = Message::fromJson(json);
    EXPECT_EQ(message.clientId, "k1");
    EXPECT_EQ(message.revision, 3);
    ASSERT_TRUE(message.replyTo);
    EXPECT_EQ(message.replyTo->messageId, "m0");
    EXPECT_EQ(message.replyTo->preview, "yo");
    EXPECT_TRUE(message.replyTo->hasSnapshot());
    ASSERT_TRUE(message.forward);
    EXPECT_EQ(message.forward->mode, ForwardMode::Anonymous);
    EXPECT_EQ(message.forward->originalSenderName, "Old");
    ASSERT_TRUE(message.reactions);
    // Of the four counts only 👍 with 2 and 🎉 with 1 remain; the zero and the string "3" are left
    // out and not converted.
    EXPECT_EQ(message.reactions->counts,
              (MessageReactions::Counts{{"👍", 2}, {"🎉", 1}}));
    EXPECT_EQ(message.reactions->currentUserReaction, "👍");
    ASSERT_TRUE(message.thread);
    // The -4 in the input is raised to 0.
    EXPECT_EQ(message.thread->replyCount, 0);
    // Unusable entries are removed before the list is cut to three. From a, "", 5, b, c, d the
    // filter leaves a, b, c, d, and the cut then leaves a, b, c. Cutting first would leave only a.
    EXPECT_EQ(message.thread->lastAuthors, (QStringList{"a", "b", "c"}));
    EXPECT_FALSE(message.thread->archived);
    EXPECT_EQ(message.thread->lastReplyAt, at("2026-05-01T10:00:00Z"));

    // Unusable parts give none, never an error.
    struct Case {
        const char *key;
        const char *value;
    };
    // The mode "Copy" makes the forward unusable because mode names are matched with their exact
    // case. The other rows lack a needed id or are not objects at all.
    const Case unusable[] = {
        {"replyTo", R"({"messageId":""})"},
        {"replyTo", R"("m0")"},
        {"forward", R"({"sourceMessageId":"s","mode":"Copy"})"},
        {"forward", R"({"mode":"copy"})"},
        {"reactions", R"([1])"},
        {"thread", R"({"title":"no id"})"},
        {"sender", R"(42)"},
    };
    for (const auto &c : unusable) {
        SCOPED_TRACE(c.value);
        const Message read = Message::fromJson(with(minimalMessage(), c.key, parseJson(c.value)));
        // The minimal message has none of these five parts, so a single combined check is enough:
        // a part that is present can only come from the row's own value.
        EXPECT_FALSE(read.replyTo || read.forward || read.reactions || read.thread || read.sender);
    }
}

// Absent and null mean different things for currentUserReaction. Absent means the sender of the
// data did not say, so the flag is false; null means the user is known to have no reaction, so the
// flag is true and the value is empty. Code that merges reaction summaries must not treat the two
// alike.
TEST(MessageFromJson, ReactionsKnowTheCurrentUserOnlyWhenTold)
{
    const auto silent = MessageReactions::tryFrom(parseJson(R"({"counts":{"👍":2,"x":0,"y":"s"}})"));
    ASSERT_TRUE(silent);
    EXPECT_EQ(silent->counts, (MessageReactions::Counts{{"👍", 2}}));
    EXPECT_FALSE(silent->knowsCurrentUserReaction);

    const auto explicitNull =
        MessageReactions::tryFrom(parseJson(R"({"counts":{"👍":2},"currentUserReaction":null})"));
    ASSERT_TRUE(explicitNull);
    EXPECT_TRUE(explicitNull->knowsCurrentUserReaction);
    EXPECT_FALSE(explicitNull->currentUserReaction);

    // Counts of the wrong shape still give a summary, only an empty one, whereas a reactions value
    // that is itself an array gives none.
    const auto noCounts = MessageReactions::tryFrom(parseJson(R"({"counts":[]})"));
    ASSERT_TRUE(noCounts);
    EXPECT_TRUE(noCounts->isEmpty());
}

TEST(MessageJson, KeepsTheSourceObjectWithOrderAndUnknownMembers)
{
    // The members are out of the usual order, two are unknown, createdAt has a one-digit fraction
    // and the tail holds 2.0. Rebuilding the JSON from the parsed fields would lose these details,
    // so an exact match shows that the original object is kept.
    const char *text =
        R"({"zeta":1,"id":"m1","extra":{"b":1,"a":2},"chatId":"c1","content":{"type":"poll","version":3,"data":{"q":"?"},"fallback":"Poll"},"createdAt":"2026-01-01T00:00:00.5Z","thread":{"id":"t1"},"sequence":4,"tail":[1,2.0]})";
    const Message message = Message::fromJson(parseJson(text));
    ASSERT_NE(message.source(), nullptr);
    EXPECT_EQ(writeCompact(*message.source()), text);
    // Reading the kept source again must give the same text, so storing and reloading a message
    // does not change it.
    const Message again = Message::fromJson(*message.source());
    EXPECT_EQ(writeCompact(*again.source()), text);
    EXPECT_EQ(message.content.display(), "Poll");
    EXPECT_EQ(writeCompact(message.content.toJson()),
              R"({"type":"poll","version":3,"data":{"q":"?"},"fallback":"Poll"})");

    // A new thread summary replaces "thread" in place; the original object is untouched.
    MessageThread thread;
    thread.id = "t1";
    thread.title = "Тема";
    thread.replyCount = 2;
    // This is 2026-01-01T00:00:00Z plus one microsecond, which is written below with six fraction
    // digits as 00:00:00.000001Z.
    thread.lastReplyAt = Instant::fromMicros(1'767'225'600'000'001);
    thread.lastAuthors = {"u1"};
    const Message threaded = message.withThread(thread);
    EXPECT_EQ(writeCompact(*threaded.source()),
              R"({"zeta":1,"id":"m1","extra":{"b":1,"a":2},"chatId":"c1","content":{"type":"poll","version":3,"data":{"q":"?"},"fallback":"Poll"},"createdAt":"2026-01-01T00:00:00.5Z","thread":{"id":"t1","title":"Тема","replyCount":2,"lastReplyAt":"2026-01-01T00:00:00.000001Z","lastAuthors":["u1"],"archived":false},"sequence":4,"tail":[1,2.0]})");
    EXPECT_EQ(writeCompact(*message.source()), text);
    // The thread written into the source reads back equal to the one passed in, so the field and
    // the source agree after the change.
    EXPECT_EQ(Message::fromJson(*threaded.source()).thread, thread);

    const Message unthreaded = message.withThread(std::nullopt);
    // Removing the thread leaves a null under that key in the source, so a later read finds no
    // thread either.
    EXPECT_TRUE((*unthreaded.source())["thread"].is_null());
    EXPECT_FALSE(unthreaded.thread);

    // A message without "thread" gets it appended.
    const Message appended = Message::fromJson(minimalMessage()).withThread(thread);
    // The existing members keep their places and the new one goes last. end() refers to no member,
    // so it is stepped back once to reach the last one.
    EXPECT_EQ(appended.source()->begin().key(), "id");
    EXPECT_EQ((--appended.source()->end()).key(), "thread");
}

// The source comparisons here are on pointers: equal means the copy shares the very same object,
// not merely equal JSON.
TEST(MessageCopies, KeepOrDropTheSourceAsTheyShould)
{
    const Message message = Message::fromJson(parseJson(R"({
        "id":"m1","chatId":"c1","senderId":"u1","content":{"type":"text","data":{"text":"hi"}},
        "replyTo":{"messageId":"m0","snapshot":{"senderName":"Ann","preview":"yo"}},
        "reactions":{"counts":{"👍":1}},"thread":{"id":"t"}})"));

    // Delivery and content change while the source stays the one that was received. After such a
    // copy the source no longer mirrors the fields, so read the current content from the message
    // and not from its source.
    const Message failed = message.copyWith(MessageDelivery::Failed, MessageContent::text("new"));
    EXPECT_EQ(failed.delivery, MessageDelivery::Failed);
    EXPECT_EQ(failed.content.display(), "new");
    EXPECT_EQ(failed.source(), message.source());

    const Message reacted = message.withReactions(std::nullopt);
    EXPECT_FALSE(reacted.reactions);
    EXPECT_EQ(reacted.source(), message.source());

    // Keeps the id of the replied-to message but clears the sender name and preview, and marks the
    // content type as a tombstone. That marker does not count as a snapshot, hence hasSnapshot()
    // is false.
    const Message deletedReply = message.withDeletedReply();
    ASSERT_TRUE(deletedReply.replyTo);
    EXPECT_EQ(deletedReply.replyTo->messageId, "m0");
    EXPECT_EQ(deletedReply.replyTo->contentType, "tombstone");
    EXPECT_FALSE(deletedReply.replyTo->senderName);
    EXPECT_FALSE(deletedReply.replyTo->preview);
    EXPECT_FALSE(deletedReply.replyTo->hasSnapshot());
    EXPECT_EQ(deletedReply.source(), message.source());
    // Applying the change a second time gives an equal reply, so repeated delete notices do no
    // harm.
    EXPECT_EQ(deletedReply.withDeletedReply().replyTo, deletedReply.replyTo);

    // Removes more than the reply: reactions and thread go too, and the source is dropped, since
    // it would still contain the removed parts.
    const Message bare = message.withoutReply();
    EXPECT_FALSE(bare.replyTo || bare.reactions || bare.thread);
    EXPECT_EQ(bare.source(), nullptr);
    const Message plain = Message::fromJson(minimalMessage());
    // A message that has no reply, reactions or thread keeps its source, because there was nothing
    // to remove.
    EXPECT_EQ(plain.withoutReply().source(), plain.source());
}

TEST(MessagePending, LocalCopies)
{
    const Instant now = at("2026-03-01T12:00:00Z");
    const Json annotations = parseJson(R"({"version":1,"mentions":[]})");
    const Message legacy = Message::pending(annotations, "c1", "k1", now, std::nullopt,
                                            std::nullopt, "u1", "hello");
    // The client id doubles as the message id for a local copy, and no source exists because
    // nothing was read from JSON.
    EXPECT_EQ(legacy.id, "k1");
    EXPECT_EQ(legacy.clientId, "k1");
    EXPECT_EQ(legacy.delivery, MessageDelivery::Pending);
    EXPECT_EQ(legacy.source(), nullptr);
    EXPECT_EQ(writeCompact(legacy.content.toJson()),
              R"({"type":"text","version":1,"data":{"text":"hello","annotations":{"version":1,"mentions":[]}},"fallback":"hello"})");

    Attachment file;
    file.id = "a1";
    file.fileName = "report.pdf";
    file.mimeType = "application/pdf";
    file.previewStatus = PreviewStatus::unsupported;
    // The caption is trimmed and joined to the file name in the fallback: "report.pdf" and "  see
    // " give "report.pdf · see". The content is written as version 2, unlike the version 1 of
    // plain text.
    const Message withFile = Message::pending(std::nullopt, "c1", "k2", now, std::nullopt,
                                              std::nullopt, "u1", "  see  ", file, "g1");
    EXPECT_EQ(withFile.content.type, "file");
    EXPECT_EQ(withFile.content.version, 2);
    EXPECT_EQ(withFile.content.fallback, "report.pdf · see");
    EXPECT_EQ(withFile.content.groupId(), "g1");

    Message::CanonicalParts parts;
    parts.text = "plain";
    const Message canonical = Message::pendingCanonical("c1", now, "op1", std::nullopt,
                                                        std::nullopt, "u1", parts);
    // Here the operation id becomes the message id and clientId stays empty, in contrast to
    // Message::pending above.
    EXPECT_EQ(canonical.id, "op1");
    EXPECT_FALSE(canonical.clientId);
    EXPECT_EQ(canonical.content.display(), "plain");
    // The same parts object is filled step by step, so the order of these checks matters. The text
    // is still set when the snippet is added, and the snippet wins; both are still set when
    // ready-made content is added, and that content wins over them.
    parts.snippet = CodeSnippet{"T", "Go", "x"};
    EXPECT_EQ(Message::pendingCanonical("c1", now, "op1", std::nullopt, std::nullopt, "u1", parts)
                  .content.type,
              "snippet");
    parts.content = MessageContent::gifSelection("g", "GIF", "giphy");
    EXPECT_EQ(Message::pendingCanonical("c1", now, "op1", std::nullopt, std::nullopt, "u1", parts)
                  .content.type,
              "gif");
    // Parts with nothing to send are refused. Only the fact of a failure is fixed here, not its
    // type.
    EXPECT_ANY_THROW(Message::pendingCanonical("c1", now, "op1", std::nullopt, std::nullopt, "u1",
                                               Message::CanonicalParts{}));
}

// The four messages are parsed from the same base and so share one id; each is renamed after
// parsing to make the sorted order readable.
TEST(MessageCompare, SequencedFirstThenByTime)
{
    Message seq5 = Message::fromJson(with(minimalMessage(), "sequence", 5));
    seq5.id = "seq5";
    Message at10 = Message::fromJson(with(minimalMessage(), "createdAt", "2026-01-01T10:00:00Z"));
    at10.id = "at10";
    Message seq2 = Message::fromJson(with(minimalMessage(), "sequence", 2));
    seq2.id = "seq2";
    Message at9 = Message::fromJson(with(minimalMessage(), "createdAt", "2026-01-01T09:00:00Z"));
    at9.id = "at9";

    QList<Message> list{seq5, at10, seq2, at9};
    // compare returns a three-way result, and testing for below zero turns it into the strict
    // ordering the sort needs. The input seq5, at10, seq2, at9 becomes seq2, seq5 by sequence,
    // followed by at9, at10 by creation time.
    std::stable_sort(list.begin(), list.end(),
                     [](const Message &a, const Message &b) { return Message::compare(a, b) < 0; });
    QStringList ids;
    for (const auto &m : list)
        ids.append(m.id);
    EXPECT_EQ(ids, (QStringList{"seq2", "seq5", "at9", "at10"}));
    // A message must compare as 0 with itself, with or without a sequence; otherwise the ordering
    // would not be valid for sorting.
    EXPECT_EQ(Message::compare(seq2, seq2), 0);
    EXPECT_EQ(Message::compare(at9, at9), 0);
}

TEST(MessageEdit, RuleTable)
{
    const Instant created = at("2026-01-01T00:00:00Z");
    // Its createdAt has to stay equal to the created instant above, because the ages in the table
    // are added to that instant.
    const Json own = parseJson(R"({"id":"m","chatId":"c","senderId":"me","createdAt":"2026-01-01T00:00:00Z",
                                   "content":{"type":"text","data":{"text":"x"}}})");
    struct Case {
        const char *name;
        Json json;
        Duration age;
        MessageDelivery delivery;
        bool editable;
    };
    // The first row passes the rule and most later rows break one condition of it. The time limit
    // is exclusive: 47h59m is still editable and exactly 48h is not. Only text of version 1
    // qualifies, and of the three forward modes only a copy can be edited, like an own message.
    const Case cases[] = {
        {"own plain text, 47h59m", own, 47h + 59min, MessageDelivery::Stored, true},
        {"exactly 48h", own, 48h, MessageDelivery::Stored, false},
        {"someone else's", with(own, "senderId", "other"), 1h, MessageDelivery::Stored, false},
        {"pending copy", own, 1h, MessageDelivery::Pending, false},
        {"failed copy", own, 1h, MessageDelivery::Failed, false},
        {"deleted", with(own, "deletedAt", "2026-01-01T00:10:00Z"), 1h, MessageDelivery::Stored,
         false},
        {"tombstone", with(own, "content", parseJson(R"({"type":"tombstone"})")), 1h,
         MessageDelivery::Stored, false},
        {"text version 2", with(own, "content", parseJson(R"({"type":"text","version":2})")), 1h,
         MessageDelivery::Stored, false},
        {"system content", with(own, "content", parseJson(R"({"type":"system"})")), 1h,
         MessageDelivery::Stored, false},
        {"anonymous forward",
         with(own, "forward", parseJson(R"({"sourceMessageId":"s","mode":"anonymous"})")), 1h,
         MessageDelivery::Stored, false},
        {"attributed forward",
         with(own, "forward", parseJson(R"({"sourceMessageId":"s","mode":"attributed"})")), 1h,
         MessageDelivery::Stored, false},
        {"copy forward", with(own, "forward", parseJson(R"({"sourceMessageId":"s","mode":"copy"})")),
         1h, MessageDelivery::Stored, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A message read from JSON is always Stored in these tests, so the pending and failed
        // states have to be set through copyWith.
        const Message message = Message::fromJson(c.json).copyWith(c.delivery);
        EXPECT_EQ(message.canBeEditedBy("me", created + c.age), c.editable);
    }
}

TEST(ChatEventJson, ReadsAndGivesItsMessage)
{
    const auto event = ChatEvent::fromJson(parseJson(
        R"({"id":"e1","type":"message.created","sequence":9,"data":{"message":{"id":"m1","chatId":"c1","content":{"type":"text"}}}})"));
    // The input names no version, so 1 is the default.
    EXPECT_EQ(event.version, 1);
    EXPECT_EQ(event.sequence, 9);
    ASSERT_TRUE(event.message());
    EXPECT_EQ(event.message()->id, "m1");

    struct Failing {
        const char *json;
    };
    // Missing members and members of the wrong type end in the same FormatException, even for the
    // optional version. This differs from a message, where a textual sequence is a TypeError.
    const Failing failing[] = {
        {R"({"type":"message.created","sequence":1})"},
        {R"({"id":1,"type":"message.created","sequence":1})"},
        {R"({"id":"e","type":"message.created"})"},
        {R"({"id":"e","type":"message.created","sequence":"1"})"},
        {R"({"id":"e","type":"message.created","sequence":1,"version":"1"})"},
    };
    for (const auto &c : failing) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(failureOf<FormatException>([&] { ChatEvent::fromJson(parseJson(c.json)); }),
                  "chat event without an id, type or sequence");
    }

    struct NoMessage {
        const char *json;
    };
    // The event itself is read without error in these rows, but it offers no message: the version
    // is 2, the type is message.deleted, the message lacks content, or data is not an object.
    const NoMessage none[] = {
        {R"({"id":"e","type":"message.created","version":2,"sequence":1,"data":{"message":{"id":"m","chatId":"c","content":{"type":"text"}}}})"},
        {R"({"id":"e","type":"message.deleted","sequence":1,"data":{"message":{"id":"m","chatId":"c","content":{"type":"text"}}}})"},
        {R"({"id":"e","type":"message.updated","sequence":1,"data":{"message":{"id":"m","chatId":"c"}}})"},
        {R"({"id":"e","type":"message.updated","sequence":1,"data":[]})"},
    };
    for (const auto &c : none) {
        SCOPED_TRACE(c.json);
        EXPECT_FALSE(ChatEvent::fromJson(parseJson(c.json)).message());
    }
    // A type error inside the message is not swallowed.
    const auto typeBroken = ChatEvent::fromJson(parseJson(
        R"({"id":"e","type":"message.updated","sequence":1,"data":{"message":{"id":"m","chatId":"c","content":{"type":"text"},"sequence":"x"}}})"));
    // Reading the event succeeds and the error appears only when message() is called, so callers
    // must expect a TypeError at that point as well.
    EXPECT_THROW(typeBroken.message(), TypeError);
}

TEST(MessagePageJson, ReadsMessagesCursorsAndPeerReceipt)
{
    // The 7 and the "x" among the messages are skipped because they are not objects, so m2 ends up
    // at index 1. The cursors cover a value, an explicit null and an absent key; the last two both
    // read as empty.
    const auto page = MessagePage::fromJson(parseJson(R"({
        "messages":[{"id":"m1","chatId":"c","content":{"type":"text"}},7,"x",
                    {"id":"m2","chatId":"c","content":{"type":"text"}}],
        "olderCursor":"o","newerCursor":null,"chatSequence":40,
        "peerReceipt":{"lastDeliveredSequence":30,"lastReadSequence":28}})"));
    // This has to stop the test on a mismatch, since the next line indexes the second message.
    ASSERT_EQ(page.messages.size(), 2);
    EXPECT_EQ(page.messages[1].id, "m2");
    EXPECT_EQ(page.olderCursor, "o");
    EXPECT_FALSE(page.newerCursor);
    EXPECT_FALSE(page.chatCursor);
    EXPECT_EQ(page.chatSequence, 40);
    EXPECT_EQ(page.peerReceipt, (PeerReceipt{30, 28}));

    EXPECT_EQ(failureOf<FormatException>([] { MessagePage::fromJson(parseJson(R"({"messages":{}})")); }),
              "history response without messages");
    // An object that is not a valid message fails the whole page, unlike the entries that are not
    // objects and are skipped.
    EXPECT_EQ(failureOf<FormatException>(
                  [] { MessagePage::fromJson(parseJson(R"({"messages":[{"id":"m"}]})")); }),
              "message without an id or chatId");
    EXPECT_THROW(MessagePage::fromJson(parseJson(R"({"messages":[],"olderCursor":3})")), TypeError);
    EXPECT_THROW(MessagePage::fromJson(parseJson(R"({"messages":[],"chatSequence":"3"})")),
                 TypeError);
    // A receipt needs both numbers as JSON integers; one alone, or a real such as 2.0, gives no
    // receipt and no error.
    EXPECT_FALSE(PeerReceipt::tryFrom(parseJson(R"({"lastDeliveredSequence":3})")));
    EXPECT_FALSE(
        PeerReceipt::tryFrom(parseJson(R"({"lastDeliveredSequence":3,"lastReadSequence":2.0})")));
}

TEST(Enumerations, StoredByExactName)
{
    EXPECT_EQ(toName(ForwardMode::Anonymous), "anonymous");
    EXPECT_EQ(fromName<ForwardMode>(QStringLiteral("copy")), ForwardMode::Copy);
    // Lookup is case-sensitive and an unknown name gives an empty result, so stored names must be
    // kept exactly as they are written.
    EXPECT_FALSE(fromName<ForwardMode>(QStringLiteral("Copy")));
    EXPECT_EQ(toName(MessageDelivery::Failed), "failed");
    EXPECT_EQ(fromName<MessageReceipt>(QStringLiteral("delivered")), MessageReceipt::Delivered);
    EXPECT_EQ(toName(MessageReceipt::None), "none");
}
