// The held messages' ordered list, once built, follows each change in place: after any mix of
// new, replaced, re-sequenced and removed messages (and after a batch large enough that the list
// stops following and is mended on the next read) it reads exactly as a list built from scratch
// would.

#include "features/messages/data/timeline_messages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <vector>

using namespace quillora;

namespace {

Message message(const QString &id, std::optional<qint64> sequence, qint64 revision = 0,
                qint64 createdMs = 1000)
{
    Message m;
    m.id = id;
    m.chatId = QStringLiteral("c1");
    m.sequence = sequence;
    m.revision = revision;
    m.createdAt = Instant::fromMillis(createdMs);
    return m;
}

// "id@revision" of each message in order.
QStringList read(const QList<Message> &messages)
{
    QStringList ids;
    for (const Message &m : messages)
        ids << m.id + QLatin1Char('@') + QString::number(m.revision);
    return ids;
}

// The same messages held by a timeline that never built its list before.
QStringList fresh(const TimelineMessages &held)
{
    TimelineMessages again;
    held.forEach([&again](const Message &m) { again.put(m); });
    return read(again.ordered());
}

struct ChangeCase {
    const char *name;
    std::function<void(TimelineMessages &)> change;
    QStringList expected;
};

} // namespace

TEST(TimelineMessagesOrder, TheBuiltListFollowsEachChange)
{
    const ChangeCase cases[] = {
        {"a live message after the sequenced ones",
         [](TimelineMessages &t) { t.put(message("m9", 9)); },
         {"m1@0", "m3@0", "m5@0", "m9@0", "local@0"}},
        {"an older message between two", [](TimelineMessages &t) { t.put(message("m2", 2)); },
         {"m1@0", "m2@0", "m3@0", "m5@0", "local@0"}},
        {"an edit in place", [](TimelineMessages &t) { t.put(message("m3", 3, 1)); },
         {"m1@0", "m3@1", "m5@0", "local@0"}},
        {"a local copy that the server sequenced",
         [](TimelineMessages &t) { t.put(message("local", 4, 1)); },
         {"m1@0", "m3@0", "local@1", "m5@0"}},
        {"the oldest of several unsent copies taking the newest sequence",
         [](TimelineMessages &t) {
             t.put(message("local2", std::nullopt, 0, 2000));
             t.put(message("local3", std::nullopt, 0, 3000));
             (void)t.ordered();
             t.put(message("local", 6, 1));
             t.put(message("local2", 7, 1));
         },
         {"m1@0", "m3@0", "m5@0", "local@1", "local2@1", "local3@0"}},
        {"a removal", [](TimelineMessages &t) { t.remove(QStringLiteral("m3")); },
         {"m1@0", "m5@0", "local@0"}},
        {"a pending copy replaced by the server's copy under its own id",
         [](TimelineMessages &t) {
             t.remove(QStringLiteral("local"));
             t.put(message("srv", 6));
         },
         {"m1@0", "m3@0", "m5@0", "srv@0"}},
        {"older messages, the newest page again, then a live message",
         [](TimelineMessages &t) {
             t.put(message("o0", 0));
             (void)t.ordered();
             for (const char *id : {"m1", "m3", "m5"})
                 t.put(message(id, QString(id).mid(1).toLongLong(), 1));
             t.put(message("m7", 7));
             (void)t.ordered();
             t.put(message("m8", 8));
         },
         {"o0@0", "m1@1", "m3@1", "m5@1", "m7@0", "m8@0", "local@0"}},
        {"a page of older messages that the list is mended after",
         [](TimelineMessages &t) {
             for (int i = -40; i < 0; ++i)
                 t.put(message(QStringLiteral("o%1").arg(i + 40, 2, 10, QLatin1Char('0')), i));
             t.remove(QStringLiteral("o05"));
         },
         {}},
        {"a long chat, then a page of older messages and a removal near the top",
         [](TimelineMessages &t) {
             for (int i = 10; i < 400; ++i)
                 t.put(message(QStringLiteral("n%1").arg(i), i));
             (void)t.ordered();
             for (int i = -50; i < 0; ++i)
                 t.put(message(QStringLiteral("p%1").arg(i + 50, 2, 10, QLatin1Char('0')), i));
             t.remove(QStringLiteral("p07"));
             t.put(message("p20", -30, 1));
             t.put(message("p30", 2));
         },
         {}},
    };
    for (const ChangeCase &c : cases) {
        SCOPED_TRACE(c.name);
        TimelineMessages held;
        for (const Message &m : {message("m5", 5), message("m1", 1), message("local", std::nullopt),
                                 message("m3", 3)})
            held.put(m);
        ASSERT_EQ(read(held.ordered()), (QStringList{"m1@0", "m3@0", "m5@0", "local@0"}));
        c.change(held);
        if (!c.expected.isEmpty())
            EXPECT_EQ(read(held.ordered()), c.expected);
        EXPECT_EQ(read(held.ordered()), fresh(held));
    }
}

// Any mix of puts (new, replaced, moved, with equal keys) and removals, read now and then: the
// kept list always holds each message once, where the order has it, in its latest version.
TEST(TimelineMessagesOrder, TheBuiltListMatchesTheOrderAfterAnyMixOfChanges)
{
    for (unsigned seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937 random(seed);
        const auto below = [&random](unsigned n) { return static_cast<qint64>(random() % n); };
        TimelineMessages held;
        QHash<QString, qint64> latest;
        // The order as a removal and an insertion after every entry with a key not greater
        // make it for each new key, whether or not the new key moves the message (a message
        // put again under its key stays where it is).
        std::vector<TimelineOrder::Entry> reference;
        const auto drop = [&reference](const QString &id) {
            std::erase_if(reference, [&id](const TimelineOrder::Entry &e) { return e.id == id; });
        };
        for (int step = 0; step < 300; ++step) {
            const QString id = QStringLiteral("m%1").arg(below(40));
            const qint64 kind = below(10);
            if (kind < 6) {
                // Few distinct keys, so that equal keys are common; a quarter unsequenced.
                Message m = message(id, below(4) == 0 ? std::nullopt : std::optional(below(25)),
                                    step, below(4));
                held.put(m);
                latest.insert(id, step);
                const TimelineOrderKey key = TimelineOrderKey::of(m);
                const auto kept = std::find_if(
                    reference.begin(), reference.end(),
                    [&id](const TimelineOrder::Entry &e) { return e.id == id; });
                if (kept != reference.end() && kept->key == key)
                    continue;
                drop(id);
                reference.insert(std::upper_bound(reference.begin(), reference.end(), key,
                                                  [](const TimelineOrderKey &k,
                                                     const TimelineOrder::Entry &e) {
                                                      return k < e.key;
                                                  }),
                                 TimelineOrder::Entry{key, id});
            } else if (kind < 8) {
                held.remove(id);
                latest.remove(id);
                drop(id);
            } else {
                const QList<Message> &list = held.ordered();
                ASSERT_EQ(list.size(), latest.size());
                ASSERT_EQ(static_cast<std::size_t>(list.size()), held.order().size());
                for (qsizetype i = 0; i < list.size(); ++i) {
                    ASSERT_EQ(list[i].id, held.order().at(static_cast<std::size_t>(i)).id);
                    ASSERT_EQ(list[i].revision, latest.value(list[i].id));
                    ASSERT_EQ(list[i].id, reference[static_cast<std::size_t>(i)].id);
                }
            }
        }
    }
}
