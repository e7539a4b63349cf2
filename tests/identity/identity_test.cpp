/*
 * Checks the two sources of identifiers: time-ordered UUIDv7 texts and random version 4 client
 * ids. Most UUIDv7 tests drive a generator through a scripted clock and entropy queue, then
 * compare the exact text or decode it back into a timestamp and a 74-bit number. Together they pin
 * the ordering rule: within a millisecond, or after the clock steps back, the entropy counts up by
 * one, and when it is full the timestamp moves on instead. The last tests use the real shared
 * sources.
 */
#include "core/identity/random_client_id.h"
#include "core/identity/uuid_v7_generator.h"
#include "core/util/errors.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <deque>

using namespace quillora;

namespace {

// 74 bits do not fit a 64-bit integer. The __extension__ mark keeps pedantic builds from warning
// about the non-standard type.
__extension__ using Uint128 = unsigned __int128;

struct Decoded {
    qint64 timestamp = 0;
    Uint128 entropy = 0;
};

// Reads the timestamp and the 74-bit entropy back out of an identifier's text.
Decoded decode(const QString &text)
{
    const QByteArray bytes = QByteArray::fromHex(text.toLatin1().replace('-', ""));
    Decoded d;
    // The first six bytes are the 48-bit millisecond count, highest byte first.
    for (int i = 0; i < 6; ++i)
        d.timestamp = (d.timestamp << 8) | quint8(bytes[i]);
    // Skips the version (high half of byte 6) and the variant (top two bits of byte 8). What
    // remains is 4 + 8 + 6 bits here and 7 × 8 below, 74 in all.
    d.entropy = Uint128(quint8(bytes[6]) & 0x0f) << 70 | Uint128(quint8(bytes[7])) << 62
        | Uint128(quint8(bytes[8]) & 0x3f) << 56;
    // Byte 9 is shifted by 48 and byte 15 by 0, filling the low 56 bits.
    for (int i = 9; i < 16; ++i)
        d.entropy |= Uint128(quint8(bytes[i])) << (8 * (15 - i));
    return d;
}

const Uint128 kEntropyMask = (Uint128(1) << 74) - 1;

// A generator on a hand-set clock whose entropy source hands out queued answers (and a
// fixed pattern once they run out).
struct Scripted {
    qint64 now = 0x0123456789ab;
    std::deque<std::vector<int>> answers;
    int draws = 0;
    // Both lambdas hold `this`, so a Scripted must stay where it was built: a copy's generator
    // would still read the first object's clock and queue. Answers are ints, not bytes, so that a
    // test can queue values such as 256 or -1.
    UuidV7Generator generator{[this] { return now; }, [this](int count) {
        ++draws;
        if (answers.empty())
            return std::vector<int>(std::size_t(count), 0x11);
        auto answer = answers.front();
        answers.pop_front();
        return answer;
    }};
};

// Accepts a StateError with exactly this text. An exception of another type is not caught here and
// fails the test by itself.
void expectStateError(const std::function<void()> &action, const char *text)
{
    try {
        action();
        ADD_FAILURE() << "no StateError";
    } catch (const StateError &e) {
        EXPECT_EQ(e.message(), text);
    }
}

} // namespace

TEST(UuidV7, LayoutOfTimestampAndEntropy)
{
    Scripted s;
    // The top six bits of the first byte fall outside the 74-bit entropy.
    s.answers = {{0xff, 0xee, 0xdd, 0xcc, 0xbb, 0xaa, 0x99, 0x88, 0x77, 0x66}};
    EXPECT_EQ(s.generator.generate(), "01234567-89ab-7fbb-9dcc-bbaa99887766");
    EXPECT_EQ(s.generator.generate(), "01234567-89ab-7fbb-9dcc-bbaa99887767");
    UuidV7Generator zero([] { return qint64(0); }, [](int) { return std::vector<int>(10, 0); });
    EXPECT_EQ(zero.generate(), "00000000-0000-7000-8000-000000000000");
}

TEST(UuidV7, SameMillisecondCountsUpAcrossBothRandomFields)
{
    Scripted s;
    // rand_b all ones: the next identifier carries into rand_a.
    s.answers = {{0, 0, 0x3f, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff}};
    const QString first = s.generator.generate();
    const QString second = s.generator.generate();
    EXPECT_EQ(first.left(13), second.left(13)); // 12 hex digits of time (and a hyphen)
    EXPECT_EQ(decode(second).entropy, decode(first).entropy + 1);
    EXPECT_LT(first, second);
    EXPECT_EQ(second, "01234567-89ab-7001-8000-000000000000");
    // The second identifier came from counting, without asking for entropy again.
    EXPECT_EQ(s.draws, 1);
}

TEST(UuidV7, ClockSteppingBackKeepsTheLastMillisecond)
{
    Scripted s;
    const QString first = s.generator.generate();
    s.now -= 1000;
    const QString second = s.generator.generate();
    const QString third = s.generator.generate();
    EXPECT_EQ(decode(second).timestamp, 0x0123456789ab);
    EXPECT_EQ(decode(third).timestamp, 0x0123456789ab);
    EXPECT_EQ(decode(second).entropy, decode(first).entropy + 1);
    EXPECT_EQ(decode(third).entropy, decode(first).entropy + 2);
    EXPECT_LT(second, third);

    // 1000 back and 2000 forward leaves the clock 1000 past the first identifier.
    s.now += 2000; // a new millisecond: fresh entropy
    s.answers = {std::vector<int>(10, 0x22)};
    const Decoded later = decode(s.generator.generate());
    EXPECT_EQ(later.timestamp, 0x0123456789ab + 1000);
    EXPECT_EQ(later.entropy, (Uint128(0x888) << 62) | 0x2222222222222222u); // low 74 of 80 bits
}

TEST(UuidV7, ExhaustedEntropyMovesToTheNextMillisecond)
{
    Scripted s;
    s.answers = {std::vector<int>(10, 0xff), std::vector<int>(10, 0x00)};
    const Decoded full = decode(s.generator.generate());
    EXPECT_EQ(full.entropy, kEntropyMask);
    // With all 74 bits set there is no next number in this millisecond, so the generator runs
    // ahead of the clock by one and starts from zero.
    const QString next = s.generator.generate();
    EXPECT_EQ(decode(next).timestamp, s.now + 1);
    EXPECT_EQ(decode(next).entropy, 0u);
    // The clock has not moved on: the generator keeps counting in the millisecond it took.
    EXPECT_EQ(decode(s.generator.generate()).timestamp, s.now + 1);

    Scripted last;
    // The largest 48-bit timestamp with full entropy: one identifier still fits, and the next has
    // no millisecond left to move to.
    last.now = (qint64(1) << 48) - 1;
    last.answers = {std::vector<int>(10, 0xff)};
    EXPECT_TRUE(isCanonicalUuidV7(last.generator.generate()));
    expectStateError([&] { last.generator.generate(); },
                     "UUIDv7 timestamp and entropy are exhausted");
}

TEST(UuidV7, BrokenClockOrEntropyIsAStateError)
{
    // The nearest values outside the range at either end, 0 to 2^48 - 1.
    for (qint64 now : {qint64(-1), qint64(1) << 48}) {
        SCOPED_TRACE(now);
        Scripted s;
        s.now = now;
        expectStateError([&] { s.generator.generate(); },
                         "UUIDv7 timestamp is outside its 48-bit range");
    }
    // One byte short, one too many, then ten values with one above and one below a byte's range.
    // All four give the same error text.
    const std::vector<int> badAnswers[] = {
        std::vector<int>(9, 0), std::vector<int>(11, 0), {0, 0, 0, 0, 0, 0, 0, 0, 0, 256},
        {-1, 0, 0, 0, 0, 0, 0, 0, 0, 0}};
    for (const auto &answer : badAnswers) {
        SCOPED_TRACE(answer.size());
        Scripted s;
        s.answers = {answer};
        expectStateError([&] { s.generator.generate(); },
                         "UUIDv7 entropy source must return exactly 10 bytes");
    }
}

TEST(UuidV7, CanonicalTest)
{
    struct Case {
        const char *text;
        bool canonical;
    };
    const Case cases[] = {
        {"01234567-89ab-7fbb-9dcc-bbaa99887766", true},
        {"01234567-89ab-7fbb-bdcc-bbaa99887766", true},
        {"01234567-89AB-7FBB-9DCC-BBAA99887766", false}, // upper case
        {"01234567-89ab-4fbb-9dcc-bbaa99887766", false}, // version 4
        {"01234567-89ab-7fbb-cdcc-bbaa99887766", false}, // variant digit c
        {"0123456789ab7fbb9dccbbaa99887766", false},     // no hyphens
        {"01234567-89ab-7fbb-9dcc-bbaa99887766\n", false},
        {"{01234567-89ab-7fbb-9dcc-bbaa99887766}", false},
        {"01234567-89ab-7fbb-9dcc-bbaa9988776g", false},
        {"", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(isCanonicalUuidV7(QString::fromLatin1(c.text)), c.canonical);
    }
}

TEST(UuidV7, SharedGeneratorIsMonotonicAndCanonical)
{
    // A null string sorts before any identifier, so the first comparison holds. Later ones must
    // rise strictly even when many fall in one millisecond.
    QString previous;
    for (int i = 0; i < 2000; ++i) {
        const QString id = newUuidV7();
        ASSERT_TRUE(isCanonicalUuidV7(id)) << id.toStdString();
        ASSERT_LT(previous, id);
        previous = id;
    }
}

TEST(RandomClientId, LowerCaseVersion4)
{
    // \z, unlike $, does not match before a final newline, so the whole text must be the
    // identifier.
    static const QRegularExpression v4(QStringLiteral(
        "\\A[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}\\z"));
    QSet<QString> seen;
    for (int i = 0; i < 200; ++i) {
        const QString id = randomClientId();
        ASSERT_TRUE(v4.match(id).hasMatch()) << id.toStdString();
        seen.insert(id);
    }
    EXPECT_EQ(seen.size(), 200);
}
