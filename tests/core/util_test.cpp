/*
 * Runs the small shared helpers (enum names, ordered containers, lazy creation, white space and
 * plurals) through short scripts and tables of cases. The container and lazy tests change one
 * object step by step, so an expectation depends on the calls above it and their order matters.
 * The trimming and plural tests walk tables whose rows do not affect one another. The tests share
 * no mutable state.
 */
#include "core/util/bounded_fifo_set.h"
#include "core/util/enum_names.h"
#include "core/util/lazy.h"
#include "core/util/ordered_map.h"
#include "core/util/ordered_set.h"
#include "core/util/ru_plural.h"
#include "core/util/trim_unicode.h"

#include <gtest/gtest.h>

#include <limits>

using namespace quillora;

namespace {

enum class Delivery { Stored, Sent, Failed };
QUILLORA_ENUM_NAMES(Delivery, {Delivery::Stored, "stored"}, {Delivery::Sent, "sent"},
                    {Delivery::Failed, "failed"})

struct PagedList {
    enum class Phase { Idle, LoadingMore };
    // The friend keyword makes the generated function a namespace-level one although it is written
    // inside the class. Calls find it because the enum's enclosing class takes part in
    // argument-dependent lookup.
    friend QUILLORA_ENUM_NAMES(Phase, {Phase::Idle, "idle"}, {Phase::LoadingMore, "loading_more"})
};

static_assert(enumName(Delivery::Sent) == "sent");
static_assert(fromName<Delivery>(std::string_view("failed")) == Delivery::Failed);

} // namespace

TEST(EnumNames, ExactNamesBothWays)
{
    EXPECT_EQ(toName(Delivery::Stored), "stored");
    EXPECT_EQ(toName(PagedList::Phase::LoadingMore), "loading_more");
    EXPECT_EQ(fromName<Delivery>(QStringLiteral("sent")), Delivery::Sent);
    EXPECT_EQ(fromName<PagedList::Phase>("loading_more"), PagedList::Phase::LoadingMore);
    EXPECT_EQ(fromName<Delivery>(std::string("stored")), Delivery::Stored);
    // Matching is exact: a capital letter, a trailing space, the empty string and an unlisted name
    // give no value, for narrow and QString input alike.
    for (const char *unknown : {"Sent", "sent ", "", "pending"}) {
        SCOPED_TRACE(unknown);
        EXPECT_FALSE(fromName<Delivery>(unknown));
        EXPECT_FALSE(fromName<Delivery>(QString::fromUtf8(unknown)));
    }
    // 42 is no enumerator, but the cast is valid because an enum class has int underneath; the
    // name comes out empty.
    EXPECT_EQ(toName(static_cast<Delivery>(42)), QString());
}

TEST(OrderedSet, KeepsInsertionOrderThroughReinsertAndRemove)
{
    OrderedSet<QString> set{"c", "a"};
    EXPECT_TRUE(set.insert("b"));
    EXPECT_FALSE(set.insert("c")); // present: keeps its place
    EXPECT_EQ(set.values(), (std::vector<QString>{"c", "a", "b"}));
    EXPECT_TRUE(set.remove("c"));
    EXPECT_FALSE(set.remove("c"));
    EXPECT_FALSE(set.contains("c"));
    set.insert("c"); // back, now last
    EXPECT_EQ(set.values(), (std::vector<QString>{"a", "b", "c"}));
    set.removeFirst();
    EXPECT_EQ(set.first(), "b");
    EXPECT_EQ(set.last(), "c");

    OrderedSet<QString> copy = set;
    copy.insert("z");
    EXPECT_EQ(set.size(), 2u);
    EXPECT_TRUE(copy.contains("z"));
    OrderedSet<QString> moved = std::move(copy);
    EXPECT_TRUE(moved.remove("b")); // the index still points into the moved list
    EXPECT_EQ(moved.values(), (std::vector<QString>{"c", "z"}));
}

TEST(OrderedMap, ReplaceKeepsPositionRemoveForgetsIt)
{
    OrderedMap<QString, int> map;
    EXPECT_TRUE(map.insert("👍", 1));
    EXPECT_TRUE(map.insert("❤", 2));
    map["🎉"] += 5;
    // False means the key was present, not that nothing happened: the value becomes 10 while the
    // key stays first.
    EXPECT_FALSE(map.insert("👍", 10));
    EXPECT_EQ(map.keys(), (std::vector<QString>{"👍", "❤", "🎉"}));
    EXPECT_EQ(map.values(), (std::vector<int>{10, 2, 5}));
    EXPECT_EQ(map.take("👍"), 10);
    EXPECT_FALSE(map.take("👍"));
    EXPECT_EQ(map.find("👍"), nullptr);
    map.insert("👍", 1);
    EXPECT_EQ(map.keys(), (std::vector<QString>{"❤", "🎉", "👍"}));
    EXPECT_EQ(map.value("🎉"), 5);

    const OrderedMap<QString, int> copy = map;
    map.clear();
    EXPECT_TRUE(map.isEmpty());
    EXPECT_EQ(copy.size(), 3u);
    EXPECT_EQ(copy, (OrderedMap<QString, int>{{"❤", 2}, {"🎉", 5}, {"👍", 1}}));
}

TEST(BoundedFifoSet, ForgetsOldestFirstWithoutRefreshing)
{
    BoundedFifoSet<int> seen(3);
    for (int id : {1, 2, 3})
        EXPECT_TRUE(seen.insert(id));
    EXPECT_FALSE(seen.insert(1)); // seen again: still the oldest
    EXPECT_TRUE(seen.insert(4));
    EXPECT_FALSE(seen.contains(1));
    EXPECT_EQ(std::vector<int>(seen.begin(), seen.end()), (std::vector<int>{2, 3, 4}));
    EXPECT_TRUE(seen.insert(1)); // forgotten, so new again
    // With the limit at three, bringing 1 back pushed out 2 and left 3, 4, 1.
    EXPECT_EQ(seen.size(), 3u);
    EXPECT_FALSE(seen.contains(2));
}

TEST(Lazy, CreatesOnFirstGetOnlyAndRetriesAfterAFailedFactory)
{
    int made = 0;
    bool failNext = true;
    Lazy<QString> lazy([&] {
        // exchange returns the old true and stores false, so the first run throws and the second
        // creates the string; made counts successes only.
        if (std::exchange(failNext, false))
            throw std::runtime_error("not yet");
        ++made;
        return std::make_unique<QString>("service");
    });
    int disposed = 0;
    // Nothing exists yet, so the callback must not run; only the later call counts, hence 1 at the
    // end.
    lazy.ifCreated([&](QString &) { ++disposed; });
    EXPECT_FALSE(lazy.isCreated());
    EXPECT_EQ(lazy.peek(), nullptr);
    EXPECT_THROW(lazy.get(), std::runtime_error);
    EXPECT_FALSE(lazy.isCreated());
    EXPECT_EQ(lazy.get(), "service");
    EXPECT_EQ(&lazy.get(), lazy.peek());
    lazy.ifCreated([&](QString &) { ++disposed; });
    EXPECT_EQ(made, 1);
    EXPECT_EQ(disposed, 1);

    Lazy<int> *self = nullptr;
    Lazy<int> cyclic([&] { return std::make_unique<int>(self->get()); });
    // Set before the first get, because the factory reads self only when it runs. It then asks the
    // same object for the value still being made, which must raise StateError instead of recursing
    // without end.
    self = &cyclic;
    EXPECT_THROW(cyclic.get(), StateError);
}

TEST(TrimUnicode, TrimsEveryWhiteSpaceAndTheByteOrderMark)
{
    struct Case {
        QString input;
        QString trimmed;
    };
    const QString inner = QStringLiteral("a\u00a0b");
    const Case cases[] = {
        {"", ""},
        {" \t\r\n\v\f", ""},
        {QStringLiteral("\ufeff") + inner + QStringLiteral("\u3000"), inner},
        {QStringLiteral("\u0085\u1680\u2000\u200a\u2028\u2029\u202f\u205f") + inner, inner},
        {inner + QStringLiteral("\u00a0 "), inner},
        {QStringLiteral("\u200bx\u200b"), QStringLiteral("\u200bx\u200b")}, // zero width is text
        {QStringLiteral("\u180ex"), QStringLiteral("\u180ex")},
        {QStringLiteral(" 😀 "), QStringLiteral("😀")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.input.toStdString());
        EXPECT_EQ(trimUnicode(c.input), c.trimmed);
    }
    // Runs collapse to one space: CR, LF and tab after a, the line separator and space after b.
    // The trailing space stays, so folding does not trim.
    EXPECT_EQ(foldWhiteSpace(QStringLiteral("a\r\n\tb\u2028 c ")), "a b c ");
}

TEST(RuPlural, LastTwoDigitsChooseTheForm)
{
    const QString one = QStringLiteral("день"), few = QStringLiteral("дня"),
                  many = QStringLiteral("дней");
    // The sign is ignored and 11 to 14 override the last digit: 111 takes many, 1001 takes one, -3
    // takes few. The smallest qint64 is a case of its own because its absolute value does not fit
    // the type; it ends in 08, so many.
    const struct {
        qint64 n;
        const QString &expected;
    } cases[] = {
        {0, many},   {1, one},    {2, few},    {4, few},    {5, many},   {10, many},
        {11, many},  {12, many},  {14, many},  {15, many},  {21, one},   {22, few},
        {25, many},  {101, one},  {111, many}, {112, many}, {1001, one}, {-1, one},
        {-3, few},   {-11, many}, {std::numeric_limits<qint64>::min(), many},
        {std::numeric_limits<qint64>::max(), many}, // ...807: 7
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.n);
        EXPECT_EQ(ruPlural(c.n, one, few, many), c.expected);
    }
}
