// The rows of a timeline (day dividers, notices, albums), the day labels, the edge fade's stops,
// the selection's notifications and the arrival memory, without a screen.

#include "conversation_messages.h"
#include "fake_clock.h"

#include "features/conversation/presentation/arrival_memory.h"
#include "features/conversation/presentation/edge_fade.h"
#include "features/conversation/presentation/message_day.h"
#include "features/conversation/presentation/message_selection.h"
#include "features/conversation/presentation/messages_scope.h"
#include "features/conversation/presentation/reaction_catalogue_scope.h"
#include "features/messages/domain/reaction_catalogue.h"
#include "features/conversation/presentation/timeline_rows.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace quillora::test {
namespace {

// Hand-built messages, instants and list states go straight into the planning, labelling,
// selection and arrival code, and the results are compared with literal values. Row plans are
// first flattened to strings, so one expected list covers kind, label, grouping and order at once.
// The current time is an argument or a fake clock moved by hand, so no check depends on the real
// date or has to wait. The tests of objects that emit signals are sequences: their spies keep a
// running count, so each expected number depends on the steps before it.
const QTimeZone kMoscow("Europe/Moscow");
// Berlin is needed besides Moscow because its clocks change in spring, which gives the label test
// a day shorter than 24 hours. Both zones live at file scope, so the cases that hold a zone by
// reference stay valid.
const QTimeZone kBerlin("Europe/Berlin");

// "day:Сегодня", "notice:…", "message:m1", "album:m1+m2".
QStringList describe(const QList<Message> &messages, Instant now,
                     const QTimeZone &zone = kMoscow)
{
    // The labeler fixes both the current day and the zone for the whole plan, so every divider in
    // one list is worded against the same today.
    MessageDayLabeler days(now, zone);
    QStringList out;
    for (const TimelineRowPlan &row : planTimelineRows(messages, days)) {
        switch (row.kind) {
        case TimelineRowKind::day:
            out << QStringLiteral("day:") + row.label;
            break;
        case TimelineRowKind::notice:
            out << QStringLiteral("notice:") + row.label;
            break;
        case TimelineRowKind::message:
            // A planned row carries indexes into the list that was planned, not messages, so it
            // must be read against that same list.
            out << QStringLiteral("message:") + messages[row.first()].id;
            break;
        case TimelineRowKind::album: {
            QStringList ids;
            // Joining the ids in row order makes a wrong grouping and a wrong order inside an
            // album both show up in the string.
            for (int index : row.messages)
                ids << messages[index].id;
            out << QStringLiteral("album:") + ids.join(u'+');
            break;
        }
        // The top row adds no string, so the expected lists neither require nor forbid it.
        case TimelineRowKind::top:
            break;
        }
    }
    return out;
}

TEST(TimelineRows, FollowTheRowAlgorithm)
{
    const Instant now = moscow("2026-03-10 12:00");
    const Instant today = moscow("2026-03-10 09:00");
    // Minutes counted from 09:00 keep these messages inside one Moscow day; the cases that need
    // other days spell out their own instants.
    const auto at = [&](int minutes) { return today + std::chrono::minutes(minutes); };
    struct Case {
        const char *name;
        QList<Message> messages;
        QStringList rows;
    };
    // Rows depend on neighbours, not only on the album key. In the midnight case p1 at 23:59 gets
    // its own day and, being alone there, is a plain message row, while p2 and p3 follow the next
    // divider as one album. In the dated case b and c share one divider, and only the 2024 day
    // shows its year, since now is in 2026.
    const Case cases[] = {
        {"only chat_created gives no row at all",
         {message("s1", "", at(0), systemContent("chat_created"))},
         {}},
        {"a notice and an unknown event",
         {message("s1", "", at(0), systemContent("member_left")),
          message("s2", "", at(1), systemContent("nobody_knows"))},
         {"day:Сегодня", "notice:Борис вышел(ла) из группы"}},
        {"one album key across two senders",
         {message("p1", "u2", at(0), photoContent("A")),
          message("p2", "u3", at(1), photoContent("A"))},
         {"day:Сегодня", "message:p1", "message:p2"}},
        {"an album of two, then a notice breaks it",
         {message("p1", "u2", at(0), photoContent("A")),
          message("p2", "u2", at(1), photoContent("A")),
          message("s1", "", at(2), systemContent("message_pinned")),
          message("p3", "u2", at(3), photoContent("A"))},
         {"day:Сегодня", "album:p1+p2", "notice:Борис закрепил(а) сообщение", "message:p3"}},
        {"a plain message breaks an album",
         {message("p1", "u2", at(0), photoContent("A")), message("t1", "u2", at(1), textContent("x")),
          message("p2", "u2", at(2), photoContent("A"))},
         {"day:Сегодня", "message:p1", "message:t1", "message:p2"}},
        {"three photos across midnight",
         {message("p1", "u2", moscow("2026-03-09 23:59"), photoContent("A")),
          message("p2", "u2", moscow("2026-03-10 00:00"), photoContent("A")),
          message("p3", "u2", moscow("2026-03-10 00:01"), photoContent("A"))},
         {"day:Вчера", "message:p1", "day:Сегодня", "album:p2+p3"}},
        {"dated days, this year and the last",
         {message("a", "u2", moscow("2024-12-31 10:00"), textContent("a")),
          message("b", "u2", moscow("2026-03-05 10:00"), textContent("b")),
          message("c", "u2", moscow("2026-03-05 11:00"), textContent("c"))},
         {"day:31 декабря 2024", "message:a", "day:5 марта", "message:b", "message:c"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(describe(c.messages, now), c.rows);
    }
}

TEST(MessageDay, CountsCalendarDaysInTheLocalZone)
{
    struct Case {
        const char *name;
        Instant time;
        Instant now;
        const QTimeZone &zone;
        const char *label;
    };
    // Berlin springs forward on 29 March 2026: the 29th is 23 hours long.
    const auto berlin = [](const char *local) {
        // The parsed value belongs to the machine's own zone, so only its date and time are
        // carried over and read again as Berlin time.
        const QDateTime time =
            QDateTime::fromString(QString::fromLatin1(local), QStringLiteral("yyyy-MM-dd HH:mm"));
        return Instant::fromMillis(QDateTime(time.date(), time.time(), kBerlin).toMSecsSinceEpoch());
    };
    // Elapsed hours would give wrong answers here. From 00:30 on the 29th to 00:10 on the 30th
    // only 22 hours 40 minutes pass in Berlin, yet one calendar day lies between them, hence
    // yesterday. A day ahead of now has no word of its own and falls back to the date. The epoch
    // is 03:00 in Moscow, so it is still 1 January.
    const Case cases[] = {
        {"same day", moscow("2026-03-10 00:00"), moscow("2026-03-10 23:59"), kMoscow, "Сегодня"},
        {"23 hours ago, yesterday", moscow("2026-03-09 23:30"), moscow("2026-03-10 22:30"),
         kMoscow, "Вчера"},
        {"the day after spring-forward", berlin("2026-03-29 00:30"), berlin("2026-03-30 00:10"),
         kBerlin, "Вчера"},
        {"two days", moscow("2026-03-08 12:00"), moscow("2026-03-10 12:00"), kMoscow, "8 марта"},
        {"1 January of last year", moscow("2025-01-01 09:00"), moscow("2026-03-10 12:00"),
         kMoscow, "1 января 2025"},
        {"a later day from a skewed clock", moscow("2026-03-11 09:00"), moscow("2026-03-10 12:00"),
         kMoscow, "11 марта"},
        {"the epoch", Instant::fromMillis(0), moscow("2026-03-10 12:00"), kMoscow,
         "1 января 1970"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The labels are Cyrillic literals, so they must be decoded as UTF-8 to compare equal.
        EXPECT_EQ(formatMessageDay(c.time, c.now, c.zone), QString::fromUtf8(c.label));
    }
}

TEST(EdgeFade, StopsShrinkInProportionAndNeverCross)
{
    struct Case {
        double height, top, bottom;
        std::optional<EdgeFadeStops> stops;
    };
    // The stops are fractions of the height: for 600 they are 60/600 = 0.1 and 1 - 120/600 = 0.8.
    // At 90 the two fades need 180, so 180 becomes the divisor and both stops land on one third. A
    // height that is zero, negative, infinite or not a number gives no stops at all.
    const Case cases[] = {
        {600, 60, 120, EdgeFadeStops{0.1, 0.8}},
        {90, 60, 120, EdgeFadeStops{60.0 / 180, 60.0 / 180}}, // below top + bottom: they meet
        {0, 60, 120, std::nullopt},
        {-1, 60, 120, std::nullopt},
        {std::numeric_limits<double>::infinity(), 60, 120, std::nullopt},
        {std::numeric_limits<double>::quiet_NaN(), 60, 120, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.height);
        const auto stops = edgeFadeStops(c.height, c.top, c.bottom);
        // This has to stop the test on a mismatch, because the lines below read the expected stops
        // without checking that they exist.
        ASSERT_EQ(stops.has_value(), c.stops.has_value());
        if (stops) {
            EXPECT_NEAR(stops->a, c.stops->a, 1e-9);
            EXPECT_NEAR(stops->b, c.stops->b, 1e-9);
            // The order is checked without a tolerance: where the stops meet, even a rounding
            // error must not put the first past the second.
            EXPECT_LE(stops->a, stops->b);
        }
    }
}

TEST(MessageSelectionTest, NotifiesOnlyWhenSomethingChanged)
{
    const Instant t = moscow("2026-03-10 09:00");
    MessageSelection selection;
    QSignalSpy changed(&selection, &MessageSelection::changed);
    QList<Message> held;
    // Sequences run from 1 to 102, so every message here is numbered, and the list holds more
    // messages than the limit of 100.
    for (int i = 0; i < 102; ++i)
        held << message(qPrintable(QStringLiteral("m%1").arg(i)), "u2", t, textContent("x"), i + 1);
    Message pending = message("p", "u2", t, textContent("x"));
    // Without a sequence the message counts as not yet numbered by the server, which is what makes
    // it unselectable below.
    pending.sequence.reset();

    // True does not mean that something was selected: an inactive selection ignores the toggle,
    // and false is kept for a refusal at the limit.
    EXPECT_TRUE(selection.toggle(held[0])); // inactive: nothing
    selection.exit();                       // inactive and empty: nothing
    selection.reconcile(held);              // inactive: nothing
    selection.start(pending);               // not selectable: nothing
    EXPECT_EQ(changed.count(), 0);

    selection.start(held[0]);
    EXPECT_EQ(changed.count(), 1);
    for (int i = 1; i < 100; ++i)
        EXPECT_TRUE(selection.toggle(held[i]));
    EXPECT_EQ(selection.count(), 100);
    // Later counts are relative to this one, so they hold whatever number of signals filling the
    // selection took.
    const int before = changed.count();
    EXPECT_FALSE(selection.toggle(held[100])); // a refused 101st
    EXPECT_EQ(changed.count(), before);
    EXPECT_EQ(selection.count(), 100);
    EXPECT_TRUE(selection.toggle(held[5])); // a selected one still toggles off
    EXPECT_EQ(selection.count(), 99);

    selection.reconcile(held); // nothing changed
    EXPECT_EQ(changed.count(), before + 1);
    // The messages of the list that are picked, in its order.
    const QList<Message> ordered = selection.ordered(held);
    EXPECT_EQ(ordered.size(), 99);
    EXPECT_EQ(ordered.first().id, QStringLiteral("m0"));

    // Deleted by someone else and gone from the list: dropped; the last one ends the mode.
    QList<Message> remaining{held[0]};
    // The list holds its own copy, so the message in held stays undeleted.
    remaining[0].deletedAt = t;
    // One call drops m0 as deleted and the other 98 as absent, and also ends the mode, yet the
    // count below allows a single signal for all of it.
    selection.reconcile(remaining);
    EXPECT_FALSE(selection.active());
    EXPECT_EQ(selection.count(), 0);
    EXPECT_EQ(changed.count(), before + 2);

    selection.start(held[1]);
    EXPECT_TRUE(selection.toggle(held[1])); // the only one off: the mode ends
    EXPECT_FALSE(selection.active());
}

TEST(ArrivalMemoryTest, OnlyMessagesAfterTheNewestArrive)
{
    FakeClock clock;
    const Instant t = moscow("2026-03-10 09:00");
    const auto m = [&](const char *id) { return message(id, "u2", t, textContent("x")); };
    // The memory measures arrivals on the fake clock, which is declared first and so is destroyed
    // after it.
    ArrivalMemory memory(clock);
    QSignalSpy ended(&memory, &ArrivalMemory::ended);

    // Builds while loading leave it unprimed; the cached window primes it.
    EXPECT_TRUE(memory.remember({}, false).isEmpty());
    // An unprimed memory has no newest message to compare with. If this empty build primed it, the
    // cached window would count as arriving.
    EXPECT_FALSE(memory.primed());
    EXPECT_TRUE(memory.remember({m("b"), m("c")}, true).isEmpty());
    // The first server page brings newer messages: only those arrive.
    EXPECT_EQ(memory.remember({m("b"), m("c"), m("d"), m("e")}, true),
              (QSet<QString>{QStringLiteral("d"), QStringLiteral("e")}));
    // Older history paged in above never arrives.
    EXPECT_TRUE(memory.remember({m("a"), m("b"), m("c"), m("d"), m("e")}, true).isEmpty());
    EXPECT_TRUE(memory.isArriving(QStringLiteral("d")));
    // An arrival lasts 240 milliseconds: at 239 it still holds, and the next millisecond ends it.
    clock.advance(std::chrono::milliseconds(239));
    EXPECT_TRUE(memory.isArriving(QStringLiteral("d")));
    clock.advance(std::chrono::milliseconds(1));
    EXPECT_FALSE(memory.isArriving(QStringLiteral("d")));
    // One signal for each of d and e, although they arrived together.
    EXPECT_EQ(ended.count(), 2);

    // A local copy appended at the newest end arrives; disposal cancels its timer.
    EXPECT_EQ(memory.remember({m("a"), m("b"), m("c"), m("d"), m("e"), m("local")}, true).size(),
              1);
    memory.dispose();
    clock.advance(std::chrono::seconds(1));
    // The second that passed is well beyond 240 milliseconds, so a timer left running would have
    // made this 3.
    EXPECT_EQ(ended.count(), 2);
}

} // namespace
} // namespace quillora::test

namespace quillora::test {
namespace {

TEST(ConversationScopes, ReachTheClientAndFollowTheCatalogue)
{
    // The two lookups treat a missing scope differently: this one throws, while the catalogue's
    // returns null, so its callers must check.
    EXPECT_THROW(MessagesScope::of(nullptr), std::logic_error);
    EXPECT_EQ(ReactionCatalogueScope::maybeOf(nullptr), nullptr);

    ReactionCatalogue first(QStringList{QStringLiteral("👍")});
    ReactionCatalogue second(QStringList{QStringLiteral("🎉")});
    // The scope is declared after both catalogues it points to, so it is destroyed before them.
    ReactionCatalogueScope scope(&first);
    QSignalSpy changed(&scope, &ReactionCatalogueScope::changed);
    // The scope passes on a change inside the catalogue it follows, so a listener needs to connect
    // only to the scope.
    first.adopt(QStringList{QStringLiteral("👍"), QStringLiteral("🔥")});
    EXPECT_EQ(changed.count(), 1);
    scope.replace(&first); // the same catalogue: nothing
    EXPECT_EQ(changed.count(), 1);
    scope.replace(&second);
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(ReactionCatalogueScope::maybeOf(&scope), &second);
    // Replacing must also drop the link to the old catalogue, otherwise this change would raise
    // the count to 3.
    first.adopt(QStringList{QStringLiteral("😂")}); // no longer followed
    EXPECT_EQ(changed.count(), 2);
}

} // namespace
} // namespace quillora::test
