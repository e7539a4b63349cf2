// Checks that the compiler keeps every object of a co_await statement alive exactly once.
//
// Each case awaits a coroutine that suspends until the next turn of the event loop, with a
// counted object standing in the awaiting statement in one of the forms the code base uses:
// captured by a lambda of every kind, inside an aggregate built with braces or parentheses, in
// an array, behind nested parentheses, or passed as a temporary. Constructions (copies and
// moves included) and destructions must balance. GCC 12 destroys several of these twice, which
// shows here as more destructions than constructions; Clang 16 balances them all.
//
// The last tests show the hazard that stays with every compiler: QCoro 0.8 moves out of an
// lvalue named in `co_return`, so a coroutine returns a member through an explicit copy.

#include "event_loop.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <array>
#include <coroutine>
#include <functional>
#include <utility>

#include <gtest/gtest.h>

namespace {

struct Tally {
    int constructed = 0;
    int destroyed = 0;
    int live() const { return constructed - destroyed; }
};
Tally tally;

class Counted {
public:
    explicit Counted(int value) : m_value(value) { ++tally.constructed; }
    Counted(const Counted &other) : m_value(other.m_value) { ++tally.constructed; }
    Counted(Counted &&other) noexcept : m_value(other.m_value) { ++tally.constructed; }
    Counted &operator=(const Counted &) = default;
    Counted &operator=(Counted &&) noexcept = default;
    ~Counted() { ++tally.destroyed; }

    int number() const { return m_value; }

private:
    int m_value;
};

// An aggregate request, as the REST clients take them.
struct Request {
    Counted counted;
    int extra;
};

// Suspends the awaiting coroutine until the event loop's next turn, so every temporary of the
// awaiting statement must live across a real suspension.
struct NextTurn {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle) const
    {
        QMetaObject::invokeMethod(QCoreApplication::instance(), [handle] { handle.resume(); },
                                  Qt::QueuedConnection);
    }
    void await_resume() const noexcept {}
};

template<typename Work>
QCoro::Task<int> runLater(Work work)
{
    co_await NextTurn{};
    co_return work(1);
}

QCoro::Task<int> take(Request request)
{
    co_await NextTurn{};
    co_return request.counted.number() + request.extra;
}

QCoro::Task<int> takeCounted(Counted counted)
{
    co_await NextTurn{};
    co_return counted.number();
}

QCoro::Task<int> takeArray(std::array<Counted, 1> items)
{
    co_await NextTurn{};
    co_return items[0].number();
}

template<typename T>
T passThrough(T value)
{
    return value;
}

// The patterns. Each gets a counted object worth 41 and must come back with 42.
using Pattern = QCoro::Task<int> (*)(const Counted &);

QCoro::Task<int> byValueCapture(const Counted &c)
{
    co_return co_await runLater([c](int extra) { return c.number() + extra; });
}
QCoro::Task<int> initCapture(const Counted &c)
{
    co_return co_await runLater([d = c](int extra) { return d.number() + extra; });
}
QCoro::Task<int> noexceptCapture(const Counted &c)
{
    co_return co_await runLater([c](int extra) noexcept { return c.number() + extra; });
}
QCoro::Task<int> mutableCapture(const Counted &c)
{
    co_return co_await runLater([c, calls = 0](int extra) mutable {
        ++calls;
        return c.number() + extra * calls;
    });
}
QCoro::Task<int> genericCapture(const Counted &c)
{
    co_return co_await runLater([c](auto extra) { return c.number() + extra; });
}
QCoro::Task<int> templateCapture(const Counted &c)
{
    co_return co_await runLater([c]<typename T>(T extra) { return c.number() + extra; });
}
QCoro::Task<int> trailingReturnCapture(const Counted &c)
{
    co_return co_await runLater([c](int extra) noexcept -> int { return c.number() + extra; });
}
QCoro::Task<int> capturedInStdFunction(const Counted &c)
{
    co_return co_await runLater(
        std::function<int(int)>([c](int extra) { return c.number() + extra; }));
}
QCoro::Task<int> bracedAggregate(const Counted &c)
{
    co_return co_await take(Request{c, 1});
}
QCoro::Task<int> parenthesisedAggregate(const Counted &c)
{
    co_return co_await take(Request(c, 1));
}
QCoro::Task<int> nestedParentheses(const Counted &c)
{
    co_return co_await take(((Request{c, 1})));
}
QCoro::Task<int> throughACall(const Counted &c)
{
    co_return co_await take(passThrough(Request{c, 1}));
}
QCoro::Task<int> bracedArray(const Counted &c)
{
    co_return co_await takeArray(std::array<Counted, 1>{c}) + 1;
}
QCoro::Task<int> temporaryArgument(const Counted &c)
{
    co_return co_await takeCounted(Counted(c.number() + 1));
}
QCoro::Task<int> temporaryBesideTheAwait(const Counted &c)
{
    co_return Counted(c).number() + (co_await takeCounted(Counted(1)));
}
QCoro::Task<int> namedFirst(const Counted &c)
{
    auto work = [c](int extra) { return c.number() + extra; };
    co_return co_await runLater(std::move(work));
}

struct Case {
    const char *name;
    Pattern pattern;
};
const Case kCases[] = {
    {"by-value capture", byValueCapture},
    {"init capture", initCapture},
    {"noexcept lambda", noexceptCapture},
    {"mutable lambda", mutableCapture},
    {"generic lambda", genericCapture},
    {"template lambda", templateCapture},
    {"trailing return type", trailingReturnCapture},
    {"lambda in a std::function", capturedInStdFunction},
    {"braced aggregate", bracedAggregate},
    {"parenthesised aggregate", parenthesisedAggregate},
    {"nested parentheses", nestedParentheses},
    {"aggregate through a call", throughACall},
    {"std::array built with braces", bracedArray},
    {"temporary passed to a coroutine", temporaryArgument},
    {"temporary beside the co_await", temporaryBesideTheAwait},
    {"closure named first", namedFirst},
};

} // namespace

TEST(Toolchain, CoAwaitStatementsDestroyEachObjectOnce)
{
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.name);
        tally = {};
        int result = 0;
        {
            const Counted counted(41);
            result = quillora::test::waitFor(c.pattern(counted));
        }
        quillora::test::drain();
        EXPECT_EQ(result, 42);
        EXPECT_GT(tally.constructed, 1);
        EXPECT_EQ(tally.live(), 0) << tally.constructed << " constructed, " << tally.destroyed
                                   << " destroyed";
    }
}

namespace {

QCoro::Task<qsizetype> takeStrings(std::array<QString, 1> texts)
{
    co_await NextTurn{};
    co_return texts[0].size();
}

QCoro::Task<qsizetype> awaitStringArray(QString text)
{
    co_return co_await takeStrings(std::array<QString, 1>{text});
}

} // namespace

// A QString destroyed twice gives up a reference it does not hold: the text stays shared with
// another copy, but its count says it is not.
TEST(Toolchain, ArrayOfStringsKeepsItsReferenceCount)
{
    const QString text = QStringLiteral("shared text").repeated(4);
    QString other = text;
    EXPECT_EQ(quillora::test::waitFor(awaitStringArray(text)), text.size());
    EXPECT_FALSE(other.isDetached()) << "the shared text lost a reference";
    other.detach();
    EXPECT_TRUE(other.isDetached());
}

namespace {

class Holder {
public:
    QCoro::Task<QStringList> returnMember()
    {
        co_await NextTurn{};
        co_return m_items; // coroutine-safe: shows what the rule prevents
    }
    QCoro::Task<QStringList> returnCopy()
    {
        co_await NextTurn{};
        auto copy = m_items;
        co_return copy;
    }
    const QStringList &items() const { return m_items; }

private:
    QStringList m_items{QStringLiteral("a"), QStringLiteral("b")};
};

} // namespace

TEST(Toolchain, CoReturnOfAMemberMovesOutOfIt)
{
    Holder holder;
    EXPECT_EQ(quillora::test::waitFor(holder.returnMember()), QStringList({"a", "b"}));
    EXPECT_TRUE(holder.items().isEmpty()) << "QCoro no longer moves from co_return lvalues";
}

TEST(Toolchain, CoReturnOfACopyKeepsTheMember)
{
    Holder holder;
    EXPECT_EQ(quillora::test::waitFor(holder.returnCopy()), QStringList({"a", "b"}));
    EXPECT_EQ(holder.items(), QStringList({"a", "b"}));
}
