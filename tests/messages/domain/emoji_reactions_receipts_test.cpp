/*
 * Checks the small value types around a message: emoji-only text, the reaction catalogue and a
 * message's reactions, receipt summaries, pinned messages and the message being dragged. Two kinds
 * of bad input are kept apart, and callers depend on the difference: some malformed JSON is
 * quietly dropped or read as a default, other malformed JSON throws FormatException or TypeError.
 * The catalogue test is stateful, since its steps act on one object and count its change signals,
 * so their order matters; the other tables hold independent rows. Reaction ordering builds on the
 * catalogue's default list.
 */
#include "features/messages/domain/dragged_message.h"
#include "features/messages/domain/emoji_only.h"
#include "features/messages/domain/message_receipt.h"
#include "features/messages/domain/pinned_message.h"
#include "features/messages/domain/reaction_catalogue.h"
#include "features/messages/domain/receipt_summary.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace quillora;

// The count is of what a reader sees as one emoji, not of code points. A single foreign character
// makes the result empty, not a smaller number.
TEST(EmojiOnly, CountsUserPerceivedEmoji)
{
    struct Case {
        const char *name;
        QString text;
        std::optional<int> count;
    };
    // A family of four people joined by ZWJ counts as 1. Regional indicators are used up in pairs,
    // so four make 2 flags, while three leave one over and void the whole text. A keycap needs a
    // digit or # as base, and U+FE0F is the one accepted middle, which may also be absent.
    // Whitespace, including U+3000 and U+FEFF, is skipped, but text of blanks alone gives no count
    // instead of 0.
    const Case cases[] = {
        {"two thumbs with a blank", "👍 👍", 2},
        {"thumb with skin tone", "👍🏽", 1},
        {"ZWJ family", "👨‍👩‍👧‍👦", 1},
        {"ZWJ family with skin tones", "👩🏻‍❤️‍💋‍👨🏿", 1},
        {"keycap 1 with FE0F", QString::fromUtf16(u"1\uFE0F\u20E3"), 1},
        {"keycap # without FE0F", QString::fromUtf16(u"#\u20E3"), 1},
        {"keycap with letter base", QString::fromUtf16(u"a\uFE0F\u20E3"), std::nullopt},
        {"keycap with wrong middle", QString::fromUtf16(u"1\uFE0E\u20E3"), std::nullopt},
        {"digit alone", "1", std::nullopt},
        {"flag", "🇷🇺", 1},
        {"two flags", "🇷🇺🇫🇷", 2},
        {"three regional indicators", "🇷🇺🇫", std::nullopt},
        {"single regional indicator", "🇫", std::nullopt},
        {"tag sequence flag", "🏴󠁧󠁢󠁳󠁣󠁴󠁿", 1},
        {"heart with variation selector", "❤️", 1},
        {"copyright sign", "©", 1},
        {"emoji and letter", "👍a", std::nullopt},
        {"emoji and Cyrillic word", "🔥 огонь", std::nullopt},
        {"whitespace around and between", " \n👍\t🎉\u3000\uFEFF ", 2},
        {"blank", " \t\n", std::nullopt},
        {"empty", "", std::nullopt},
        {"lone ZWJ", QString::fromUtf16(u"\u200D"), std::nullopt},
        {"lone skin tone swatch", "🏽", 1},
        {"combining mark after space", QString::fromUtf16(u"👍 \u0301"), std::nullopt},
        {"CRLF between", "😀\r\n😀", 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(emojiOnlyCount(c.text), c.count);
    }
}

TEST(ReactionCatalogue, DefaultsAdoptAndAllows)
{
    ReactionCatalogue defaults;
    // Spelled as escapes so that the exact code points are fixed: the heart includes U+FE0F, which
    // is invisible in an editor, and a heart without it would be a different string.
    EXPECT_EQ(defaults.emojis(), (QStringList{QString::fromUtf16(u"\U0001F44D"),
                                               QString::fromUtf16(u"\u2764\uFE0F"),
                                               QString::fromUtf16(u"\U0001F602"),
                                               QString::fromUtf16(u"\U0001F389"),
                                               QString::fromUtf16(u"\U0001F525")}));
    // A list that holds only blanks counts as no list and yields the defaults. Duplicates collapse
    // onto their first position.
    EXPECT_EQ(ReactionCatalogue(QStringList{" ", ""}).emojis(), ReactionCatalogue::defaults());
    EXPECT_EQ(ReactionCatalogue(QStringList{"🔥", "🔥", "😀"}).emojis(), (QStringList{"🔥", "😀"}));

    ReactionCatalogue catalogue;
    int notifications = 0;
    // The lambda runs directly inside the emitting call, so the counter is up to date as soon as
    // adopt() returns.
    QObject::connect(&catalogue, &ReactionCatalogue::changed, [&] { ++notifications; });

    // Steps run in sequence on the same catalogue, and notifications is the running total, not the
    // number for that step. Moving a step changes what the later ones must expect.
    struct Step {
        const char *name;
        std::optional<QStringList> list;
        QStringList after;
        int notifications;
    };
    // The signal fires only when the stored list really changes: the total stays at 1 through the
    // repeated, empty and missing lists, which also leave the old list in place. Entries are
    // filtered when blank but not trimmed, so " 🎉" keeps its space. The same entries in another
    // order are a change, which brings the total to 3.
    const Step steps[] = {
        {"duplicates and blanks", QStringList{"👍", " \u00A0", "👍"}, {"👍"}, 1},
        {"same again", QStringList{"👍"}, {"👍"}, 1},
        {"empty list", QStringList{}, {"👍"}, 1},
        {"none", std::nullopt, {"👍"}, 1},
        {"kept untrimmed", QStringList{" 🎉", "👍"}, {" 🎉", "👍"}, 2},
        {"order matters", QStringList{"👍", " 🎉"}, {"👍", " 🎉"}, 3},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.name);
        catalogue.adopt(step.list);
        EXPECT_EQ(catalogue.emojis(), step.after);
        EXPECT_EQ(notifications, step.notifications);
    }
    EXPECT_TRUE(catalogue.allows(" 🎉"));
    // Lookup compares whole strings, so "🎉" doesn't match the stored " 🎉".
    EXPECT_FALSE(catalogue.allows("🎉"));
    EXPECT_FALSE(catalogue.allows("🔥"));
}

TEST(MessageReactions, ToggledOverAndOrdered)
{
    struct Case {
        const char *name;
        MessageReactions::Counts counts;
        std::optional<QString> current;
        QString emoji;
        MessageReactions::Counts resultCounts;
        std::optional<QString> resultCurrent;
    };
    // A user has at most one reaction, so choosing another moves it: 👍 falls from 2 to 1 and 🔥
    // starts at 1. An entry that reaches 0 is removed. If the user's own reaction has no entry it
    // is treated as 1, which drops to 0 and leaves no negative count behind, while 🔥 rises from 4
    // to 5.
    const Case cases[] = {
        {"untoggle own only reaction", {{"👍", 1}}, QString("👍"), "👍", {}, std::nullopt},
        {"switch reaction", {{"👍", 2}}, QString("👍"), "🔥", {{"👍", 1}, {"🔥", 1}}, QString("🔥")},
        {"first reaction", {{"👍", 2}}, std::nullopt, "👍", {{"👍", 3}}, QString("👍")},
        {"own entry missing counts as 1", {{"🔥", 4}}, QString("👍"), "🔥", {{"🔥", 5}}, QString("🔥")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const MessageReactions reactions{c.counts, c.current, false};
        const auto toggled = reactions.toggled(c.emoji);
        EXPECT_EQ(toggled.counts, c.resultCounts);
        EXPECT_EQ(toggled.currentUserReaction, c.resultCurrent);
        // The input didn't know the user's reaction, but after a toggle it is known, even where
        // the result is no reaction.
        EXPECT_TRUE(toggled.knowsCurrentUserReaction);
    }

    const MessageReactions server{{{"👍", 2}}, std::nullopt, false};
    const MessageReactions held{{{"👍", 1}}, QString("👍"), true};
    // The left side supplies the counts. Because it doesn't know the user's own reaction, that
    // part is taken from the held state, so fresh counts don't wipe the user's choice. When the
    // left side does know, it wins entirely, as the last check shows.
    EXPECT_EQ(server.over(held), (MessageReactions{{{"👍", 2}}, QString("👍"), true}));
    EXPECT_EQ(server.over(std::nullopt), server);
    EXPECT_EQ(held.over(server), held);

    // Catalogue order comes first, whatever the counts, and emoji outside the catalogue follow: 😀
    // with 1 stands before 🤔 with 3.
    const MessageReactions mixed{{{"😀", 1}, {"🔥", 2}, {"🤔", 3}, {"👍", 4}}, std::nullopt, true};
    EXPECT_EQ(mixed.ordered(ReactionCatalogue::defaults()),
              (MessageReactions::Entries{{"👍", 4}, {"🔥", 2}, {"😀", 1}, {"🤔", 3}}));
}

TEST(ReceiptSummary, ReadsCountsAndDetails)
{
    struct Failing {
        const char *json;
        const char *text;
    };
    const Failing failing[] = {
        {R"({"recipients":{}})", "receipt summary without a messageId"},
        {R"({"messageId":"","recipients":{}})", "receipt summary without a messageId"},
        {R"({"messageId":"m"})", "receipt summary without recipients"},
        {R"({"messageId":"m","recipients":[]})", "receipt summary without recipients"},
    };
    for (const auto &c : failing) {
        SCOPED_TRACE(c.json);
        // Written out instead of EXPECT_THROW because the message is compared too. ADD_FAILURE
        // covers the case where nothing is thrown.
        try {
            ReceiptSummary::fromJson(parseJson(c.json));
            ADD_FAILURE();
        } catch (const FormatException &e) {
            EXPECT_EQ(e.message(), c.text);
        }
    }

    // A negative count and a real number both read as 0 instead of failing, even though 2.0 is
    // whole. Without a details list the summary is an aggregate.
    const auto aggregate = ReceiptSummary::fromJson(parseJson(
        R"({"messageId":"m","recipients":{"eligibleCount":5,"deliveredCount":-1,"readCount":2.0}})"));
    EXPECT_TRUE(aggregate.isAggregate());
    EXPECT_EQ(aggregate.eligibleCount, 5);
    EXPECT_EQ(aggregate.deliveredCount, 0);
    EXPECT_EQ(aggregate.readCount, 0);

    // The entry without a userId and the number 7 are skipped, and "yes" is not a boolean, so read
    // becomes false.
    const auto detailed = ReceiptSummary::fromJson(parseJson(
        R"({"messageId":"m","recipients":{"readCount":1,"details":[{"delivered":true},{"userId":"u1","delivered":true,"read":"yes"},7]}})"));
    EXPECT_FALSE(detailed.isAggregate());
    EXPECT_EQ(*detailed.details, (QList<ReceiptDetail>{{"u1", true, false}}));
    // The presence of the list decides, not its content: with its only entry dropped, the summary
    // is still detailed and holds an empty list.
    const auto emptyDetails = ReceiptSummary::fromJson(
        parseJson(R"({"messageId":"m","recipients":{"details":[{"read":true}]}})"));
    EXPECT_FALSE(emptyDetails.isAggregate());
    EXPECT_TRUE(emptyDetails.details->isEmpty());
}

TEST(PinnedMessages, ReadAndOrder)
{
    struct Case {
        const char *json;
        std::optional<PinnedMessage> pin;
    };
    // Both ids must be there and chatId must not be empty, or there is no pin. Softer faults get
    // defaults: the string "7" gives sequence 0, a null preview gives empty text, and a numeric
    // pinnedAt is ignored.
    const Case cases[] = {
        {R"({"messageId":"m","chatId":"c","sequence":7,"preview":"Привет","pinnedAt":"2026-01-01T00:00:00Z","pinnedBy":{"userId":"u","displayName":null},"contentType":"text","revision":2})",
         PinnedMessage{"m", 7, QString::fromUtf8("Привет")}},
        {R"({"messageId":"m","chatId":"c","sequence":"7","preview":null,"pinnedAt":5})",
         PinnedMessage{"m", 0, ""}},
        {R"({"messageId":"m","chatId":""})", std::nullopt},
        {R"({"chatId":"c"})", std::nullopt},
        {R"(["m"])", std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(PinnedMessage::tryFrom(parseJson(c.json)), c.pin);
    }
    // A pinnedAt that is a string must parse as a time, so "yesterday" throws where the number 5
    // above was let through.
    EXPECT_THROW(PinnedMessage::tryFrom(
                     parseJson(R"({"messageId":"m","chatId":"c","pinnedAt":"yesterday"})")),
                 FormatException);
    // These members are checked for type even though the resulting pin has no contentType or
    // pinnedBy.
    for (const char *typeBroken : {R"({"messageId":"m","chatId":"c","preview":1})",
                                   R"({"messageId":"m","chatId":"c","contentType":true})",
                                   R"({"messageId":"m","chatId":"c","pinnedBy":{"userId":1}})"}) {
        SCOPED_TRACE(typeBroken);
        EXPECT_THROW(PinnedMessage::tryFrom(parseJson(typeBroken)), TypeError);
    }

    QList<PinnedMessage> pins{{"b", 3, ""}, {"a", 1, ""}, {"a", 3, ""}};
    // compare() returns a three-way result, while std::sort needs a strict "less than", hence the
    // test against 0. Equal ids are ordered by sequence, and equal sequences by id.
    std::sort(pins.begin(), pins.end(), [](const auto &x, const auto &y) {
        return PinnedMessage::compare(x, y) < 0;
    });
    QStringList order;
    for (const auto &pin : pins)
        order.append(pin.toString());
    EXPECT_EQ(order, (QStringList{"PinnedMessage(a, seq 1)", "PinnedMessage(a, seq 3)",
                                  "PinnedMessage(b, seq 3)"}));

    // Unusable items are left out without failing the page, so one pin remains of three entries.
    const auto page = PinnedMessagePage::fromJson(parseJson(
        R"({"items":[{"messageId":"m1","chatId":"c"},{"messageId":""},3],"nextCursor":"n"})"));
    EXPECT_EQ(page.pins, (QList<PinnedMessage>{{"m1", 0, ""}}));
    EXPECT_EQ(page.nextCursor, "n");
    EXPECT_TRUE(PinnedMessagePage::fromJson(parseJson(R"({"items":{}})")).pins.isEmpty());
}

TEST(DraggedMessage, OnlyStoredLiveAttachmentMessages)
{
    // The extra text sits beside content at message level and needs its own leading comma. Both
    // values go through one arg() call, so a percent sign in the content isn't taken for a marker.
    const auto message = [](const char *content, const char *extra = "") {
        return Message::fromJson(parseJson(
            QStringLiteral(R"({"id":"m","chatId":"c","senderId":"u","content":%1%2})")
                .arg(QString::fromUtf8(content), QString::fromUtf8(extra))
                .toUtf8()));
    };
    const char *file =
        R"({"type":"file","data":{"attachmentId":"a","fileName":"отчёт.pdf","mimeType":"application/pdf","byteSize":1,"url":"/u"},"fallback":"fb"})";
    const char *unnamed =
        R"({"type":"image","data":{"attachmentId":"a","fileName":"","mimeType":"image/png","byteSize":1,"url":"/u"},"fallback":"Photo"})";

    EXPECT_EQ(DraggedMessage::of(message(file)),
              (DraggedMessage{"m", "c", QString::fromUtf8("отчёт.pdf")}));
    // An empty file name makes the label fall back to the content's fallback text.
    EXPECT_EQ(DraggedMessage::of(message(unnamed))->label, "Photo");
    EXPECT_FALSE(DraggedMessage::of(message(file, R"(,"deletedAt":"2026-01-01T00:00:00Z")")));
    // The same message is draggable above, so the pending delivery state alone rules it out here.
    EXPECT_FALSE(DraggedMessage::of(message(file).copyWith(MessageDelivery::Pending)));
    EXPECT_FALSE(DraggedMessage::of(message(R"({"type":"text","data":{"text":"x"}})")));
    // The type is right, but mimeType, byteSize and url are absent, so no usable attachment can be
    // read.
    EXPECT_FALSE(DraggedMessage::of(
        message(R"({"type":"file","data":{"attachmentId":"a","fileName":"f"},"fallback":"f"})")));

    const auto dragged = *DraggedMessage::of(message(file));
    // A message can't be dropped on the chat that it comes from.
    EXPECT_FALSE(dragged.canDropOn("c"));
    EXPECT_TRUE(dragged.canDropOn("c2"));
}
