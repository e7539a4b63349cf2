/*
 * Drives the mention candidate store through both of its factories, with lambdas standing in for
 * the network. A roster source is asked page by page, each reply giving the cursor for the next
 * call, while a direct source gives one optional colleague. The tests count source calls and
 * change signals to show when the store asks again and when it stays still.
 */
#include "features/messages/data/mention_candidates_store.h"

#include "event_loop.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace quillora;

TEST(MentionCandidates, RosterPagesAndMatches)
{
    QList<std::optional<QString>> cursors;
    // Only calls with a cursor reach this counter: the first sees 1 and throws, the next sees 0
    // and gets its page.
    int failuresLeft = 1;
    auto store = MentionCandidatesStore::roster(
        [&](std::optional<QString> cursor) -> QCoro::Task<MentionRosterPage> {
            cursors.append(cursor);
            if (!cursor)
                co_return MentionRosterPage{{{"u1", "Anna", std::nullopt}, {"u2", "", std::nullopt},
                                             {"u3", "Joanne", QString("/a.png")}},
                                            QString("p2")};
            if (failuresLeft-- > 0)
                throw std::runtime_error("offline");
            co_return MentionRosterPage{{{"u1", "Anna again", std::nullopt}, {"u4", "Bob", std::nullopt}},
                                        std::nullopt};
        });
    int notifications = 0;
    QObject::connect(store.get(), &MentionCandidatesStore::changed, [&] { ++notifications; });

    test::waitFor(store->ensureLoaded());
    // Three entries came in, but u2 has an empty title and is left out.
    EXPECT_EQ(store->candidates().size(), 2);
    EXPECT_EQ(notifications, 2); // loading, loaded
    EXPECT_FALSE(store->isLoading());
    test::waitFor(store->ensureLoaded()); // candidates exist: nothing
    EXPECT_EQ(cursors.size(), 1);

    test::waitFor(store->loadMore()); // fails, swallowed
    EXPECT_EQ(store->candidates().size(), 2);
    EXPECT_FALSE(store->isExhausted());
    test::waitFor(store->loadMore());
    // "p2" appears twice because the failed call kept its cursor for the retry.
    EXPECT_EQ(cursors, (QList<std::optional<QString>>{std::nullopt, QString("p2"), QString("p2")}));
    // The second page repeats u1, so only u4 is added: 2 + 1 = 3. The title list below shows that
    // u1 keeps its first title.
    ASSERT_EQ(store->candidates().size(), 3);
    EXPECT_EQ(store->candidates().last().id, "u4");
    EXPECT_TRUE(store->isExhausted());
    test::waitFor(store->loadMore());
    EXPECT_EQ(cursors.size(), 3);

    const auto titles = [](const QList<MentionCandidate> &list) {
        QStringList result;
        for (const auto &c : list)
            result.append(c.title);
        return result;
    };
    // A blank query matches everyone. " An" is trimmed and compared without regard to case
    // anywhere in the title, so it also finds "Joanne".
    EXPECT_EQ(titles(store->matches("  ")), (QStringList{"Anna", "Joanne", "Bob"}));
    EXPECT_EQ(titles(store->matches(" An")), (QStringList{"Anna", "Joanne"}));
    EXPECT_TRUE(store->matches("zz").isEmpty());

    store->dispose();
    const int before = notifications;
    test::waitFor(store->loadMore());
    EXPECT_EQ(notifications, before);
}

TEST(MentionCandidates, DirectColleague)
{
    int calls = 0;
    std::optional<MentionCandidate> answer;
    bool fail = false;
    auto store = MentionCandidatesStore::direct([&]() -> QCoro::Task<std::optional<MentionCandidate>> {
        ++calls;
        if (fail)
            throw std::runtime_error("directory down");
        const std::optional<MentionCandidate> found = answer; // a copy: the test reuses `answer`
        co_return found;
    });
    test::waitFor(store->ensureLoaded()); // not found: stays empty, tries again later
    EXPECT_TRUE(store->candidates().isEmpty());
    EXPECT_FALSE(store->isExhausted());

    fail = true;
    // Unlike a failed roster page, a failed lookup reaches the caller, yet the loading flag must
    // still be cleared.
    EXPECT_THROW(test::waitFor(store->ensureLoaded()), std::runtime_error);
    EXPECT_FALSE(store->isLoading());

    fail = false;
    answer = MentionCandidate{"u9", "Ольга", std::nullopt};
    test::waitFor(store->ensureLoaded());
    EXPECT_EQ(store->candidates(), (QList<MentionCandidate>{*answer}));
    EXPECT_TRUE(store->isExhausted());
    test::waitFor(store->ensureLoaded());
    test::waitFor(store->loadMore()); // roster only
    // The calls are the empty answer, the exception and the find; the last two requests add none.
    EXPECT_EQ(calls, 3);
}
