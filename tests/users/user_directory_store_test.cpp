// The user directory's roster, paging, search and single lookups.

#include "directory_fixture.h"

using namespace quillora;
using namespace quillora::test;
using namespace std::chrono_literals;

// The answer is scripted before load() starts, and the task is held in a Pending instead of
// awaited at once. That leaves a moment between start and end in which the loading phase can be
// checked.
TEST(UserDirectoryStore, LoadsTheRosterInServerOrder)
{
    DirectoryFixture f;
    EXPECT_EQ(f.store->phase(), UserDirectoryPhase::idle);
    f.api.onList.succeed(pageOf({"u2", "u1"}, QStringLiteral("c1")));
    Pending<> loading(f.store->load());
    EXPECT_EQ(f.store->phase(), UserDirectoryPhase::loading);
    ASSERT_TRUE(loading.waitDone());

    EXPECT_EQ(f.store->phase(), UserDirectoryPhase::ready);
    EXPECT_EQ(f.ids(), (QStringList{"u2", "u1"}));
    // The revision counts replaced lists: 1 after this load and 2 after the empty page below, so
    // an empty answer counts as a replacement too.
    EXPECT_EQ(f.store->revision(), 1);
    EXPECT_TRUE(f.store->hasMore());
    EXPECT_EQ(f.store->nextCursor(), QStringLiteral("c1"));
    EXPECT_FALSE(f.store->isEmpty());
    // A first roster page is asked for with null for both query and cursor, not with empty
    // strings.
    EXPECT_EQ(f.api.log.argsOf("list").at(0),
              (Json{{"token", "t1"}, {"query", nullptr}, {"cursor", nullptr}}));

    f.loadWith(pageOf({}));
    // An empty roster is a successful answer without persons. The page brings no cursor either, so
    // the "c1" of the first load must not survive it.
    EXPECT_TRUE(f.store->isEmpty());
    EXPECT_FALSE(f.store->hasMore());
    EXPECT_EQ(f.store->revision(), 2);
}

// load() does not throw when the client fails. It ends normally and leaves the outcome in phase()
// and error(), which is why waitFor needs no guard here, unlike in ResolveFailures.
TEST(UserDirectoryStore, AFailedLoadEmptiesTheRosterWithTheClientsText)
{
    // Each script makes the next list call fail in its own way. The expected text is the first
    // argument of UsersApiException, never the technical second one, and only the session failure
    // asks for a revalidation.
    const struct {
        const char *name;
        std::function<void(ScriptedCall<WorkspaceUserPage> &)> script;
        const char *error;
        int revalidations;
    } cases[] = {
        {"session", [](auto &call) { call.fail(UsersSessionInvalidException()); }, "Сессия истекла", 1},
        {"offline",
         [](auto &call) { call.fail(UsersApiException("Нет соединения", "network request failed")); },
         "Нет соединения", 0},
        {"malformed",
         [](auto &call) { call.fail(UsersApiException("Сервер вернул неполный ответ", "malformed")); },
         "Сервер вернул неполный ответ", 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        DirectoryFixture f;
        // A person and a cursor are loaded first; on a fresh store the checks for an empty list
        // and no further page would hold without the failure doing anything.
        f.loadWith(pageOf({"u1"}, QStringLiteral("c1")));
        c.script(f.api.onList);
        test::waitFor(f.store->load());
        EXPECT_EQ(f.store->phase(), UserDirectoryPhase::failed);
        EXPECT_EQ(f.store->error(), QString::fromUtf8(c.error));
        EXPECT_TRUE(f.ids().isEmpty());
        EXPECT_FALSE(f.store->hasMore());
        EXPECT_FALSE(f.store->isEmpty()); // failed, not empty
        EXPECT_EQ(f.revalidations, c.revalidations);
    }
}

// A missing token leaves the directory idle instead of failed, and a query typed meanwhile sends
// nothing either.
TEST(UserDirectoryStore, WithoutATokenOrAfterDisposeNothingIsRead)
{
    DirectoryFixture f;
    f.token.reset();
    test::waitFor(f.store->load());
    f.store->setQuery("анна");
    // One second is well past the 300 ms search delay, so a scheduled search would have shown up
    // in the log by now.
    f.h.clock.advance(1s);
    drain();
    EXPECT_EQ(f.store->phase(), UserDirectoryPhase::idle);
    EXPECT_EQ(f.api.log.count("list"), 0);

    // The token is put back so that dispose() alone can be what stops this load.
    f.token = QStringLiteral("t1");
    f.store->dispose();
    test::waitFor(f.store->load());
    EXPECT_EQ(f.api.log.count("list"), 0);
}

// Traces three list calls: the roster with "a" and "b", a page that overlaps it, and a page whose
// cursor was already used.
TEST(UserDirectoryStore, NextPagesMergeInPlaceAndStopAtARepeatedCursor)
{
    DirectoryFixture f;
    f.loadWith(pageOf({"a", "b"}, QStringLiteral("c1")));
    WorkspaceUserPage second = pageOf({"c"}, QStringLiteral("c2"));
    // "b" comes a second time, now with a name. Merging goes by id, so {a, b} and {b, c} give a,
    // b, c, and "b" keeps its place but takes the new data.
    second.items.insert(second.items.begin(), person("b", Json{{"displayName", "Борис"}}));
    f.api.onList.succeed(second);
    Pending<> more(f.store->loadMore());
    EXPECT_TRUE(f.store->loadingMore());
    ASSERT_TRUE(more.waitDone());
    EXPECT_FALSE(f.store->loadingMore());
    EXPECT_EQ(f.ids(), (QStringList{"a", "b", "c"}));
    EXPECT_EQ(f.store->user("b")->displayName, QStringLiteral("Борис"));
    EXPECT_EQ(f.store->revision(), 1); // merged, not replaced
    EXPECT_EQ(f.api.log.argsOf("list").at(1)["cursor"], "c1");

    // The server hands out "c1" again: paging ends instead of circling.
    f.api.onList.succeed(pageOf({"d"}, QStringLiteral("c1")));
    // "c1" already fetched the second page. The person "d" of this answer is still added; just the
    // cursor is given up.
    test::waitFor(f.store->loadMore());
    EXPECT_EQ(f.ids(), (QStringList{"a", "b", "c", "d"}));
    EXPECT_FALSE(f.store->hasMore());
    // Without a cursor loadMore() returns without a request, so the count stays at three: one load
    // and two further pages.
    test::waitFor(f.store->loadMore());
    EXPECT_EQ(f.api.log.count("list"), 3);
}

// A failed next page costs nothing that was loaded: rows, cursor and the ready phase stay, so the
// same page can be asked for again. A failed load(), in contrast, empties the roster.
TEST(UserDirectoryStore, NextPageFailures)
{
    DirectoryFixture f;
    f.loadWith(pageOf({"a"}, QStringLiteral("c1")));
    f.api.onList.fail(UsersApiException("Нет соединения", "offline"));
    test::waitFor(f.store->loadMore());
    EXPECT_EQ(f.store->moreError(), QStringLiteral("Нет соединения"));
    EXPECT_EQ(f.ids(), QStringList{"a"});
    EXPECT_TRUE(f.store->hasMore());

    f.api.onList.fail(UsersSessionInvalidException());
    test::waitFor(f.store->loadMore());
    // The text of the offline failure before it is gone as well, so a new attempt does not leave
    // an old error standing.
    EXPECT_EQ(f.store->moreError(), std::nullopt); // a session failure only revalidates
    EXPECT_EQ(f.revalidations, 1);
    EXPECT_EQ(f.store->phase(), UserDirectoryPhase::ready);
}

// Two next pages overlap across a clear(). Both answers are held, so the test decides when each
// arrives and can let the outdated one finish while the newer one is still open.
TEST(UserDirectoryStore, ANextPageStartedBeforeClearNeitherLandsNorEndsALaterOne)
{
    DirectoryFixture f;
    f.loadWith(pageOf({"a"}, QStringLiteral("c1")));
    Completer<WorkspaceUserPage> early = f.api.onList.hold();
    Pending<> earlyMore(f.store->loadMore());
    drain();
    f.store->clear();
    // clear() ends the loading state at once, without waiting for the answer that is still out.
    EXPECT_FALSE(f.store->loadingMore());

    f.loadWith(pageOf({"x"}, QStringLiteral("k1")));
    Completer<WorkspaceUserPage> late = f.api.onList.hold();
    Pending<> lateMore(f.store->loadMore());
    drain();
    early.complete(pageOf({"old"}));
    ASSERT_TRUE(earlyMore.waitDone());
    // The early task has finished, but the flag now belongs to the later call. Resetting it here
    // would let the list look idle while "y" is still on its way.
    EXPECT_TRUE(f.store->loadingMore());
    EXPECT_EQ(f.ids(), QStringList{"x"});

    late.complete(pageOf({"y"}));
    ASSERT_TRUE(lateMore.waitDone());
    EXPECT_FALSE(f.store->loadingMore());
    EXPECT_EQ(f.ids(), (QStringList{"x", "y"}));
}

// Follows the revision through a search: 1 for the roster, one more for each of the three changed
// texts, which makes 4, and 5 when the results arrive.
TEST(UserDirectoryStore, SearchWaitsThreeHundredMillisecondsAfterTheLastChange)
{
    DirectoryFixture f;
    f.loadWith(pageOf({"a", "b"}));
    f.api.onList.succeed(pageOf({"anna"}, QStringLiteral("s1")));
    f.store->setQuery(QStringLiteral(" а"));
    f.h.clock.advance(100ms);
    f.store->setQuery(QStringLiteral("ан"));
    f.h.clock.advance(100ms);
    f.store->setQuery(QStringLiteral("анн "));
    // The query is trimmed, so the trailing space reaches neither query() nor the request.
    EXPECT_EQ(f.store->query(), QStringLiteral("анн"));
    EXPECT_TRUE(f.store->searching());
    EXPECT_TRUE(f.store->isSearchActive());
    EXPECT_TRUE(f.ids().isEmpty()); // the results of the new query, none yet
    EXPECT_EQ(f.store->revision(), 4);

    // The texts changed at 0, 100 and 200 ms. Counted from the first change, the search would run
    // at 300 ms, within this step; counted from the last it is due at 500 ms, and this step stops
    // at 499.
    f.h.clock.advance(299ms);
    drain();
    // "-" stands for a list call without a query, here the roster load.
    EXPECT_EQ(f.queries(), QStringList{"-"});
    f.h.clock.advance(1ms);
    ASSERT_TRUE(runUntil([&] { return !f.store->searching(); }));
    EXPECT_EQ(f.queries(), (QStringList{"-", "анн"}));
    EXPECT_EQ(f.ids(), QStringList{"anna"});
    EXPECT_EQ(f.store->nextCursor(), QStringLiteral("s1"));
    EXPECT_EQ(f.store->revision(), 5);

    // The same text again changes nothing; clearing it shows the roster without a request.
    f.store->setQuery(QStringLiteral("анн"));
    EXPECT_EQ(f.store->revision(), 5);
    f.store->setQuery(QString());
    f.h.clock.advance(1s);
    drain();
    EXPECT_FALSE(f.store->searching());
    EXPECT_FALSE(f.store->isSearchActive());
    // The roster was kept behind the search, so it is back at once, and the log still holds two
    // calls: roster and search.
    EXPECT_EQ(f.ids(), (QStringList{"a", "b"}));
    EXPECT_EQ(f.api.log.count("list"), 2);
}

// The scripted answers are used in call order: the held one goes to "ан", the immediate one to
// "анна". The newer search therefore ends first.
TEST(UserDirectoryStore, ALateAnswerOfAnOlderQueryIsDropped)
{
    DirectoryFixture f;
    f.loadWith(pageOf({"a"}));
    Completer<WorkspaceUserPage> older = f.api.onList.hold();
    f.api.onList.succeed(pageOf({"anna"}));
    f.store->setQuery(QStringLiteral("ан"));
    // The delay has to pass before the text changes again. Otherwise the first search would be
    // replaced while still waiting, and there would be no older answer to drop.
    f.h.clock.advance(300ms);
    drain();
    f.store->setQuery(QStringLiteral("анна"));
    f.h.clock.advance(300ms);
    ASSERT_TRUE(runUntil([&] { return !f.store->searching(); }));
    const qint64 revision = f.store->revision();

    older.complete(pageOf({"andrey", "anton"}));
    drain();
    drain();
    EXPECT_EQ(f.ids(), QStringList{"anna"});
    // An unchanged revision shows that the late answer did not touch the list at all, not even to
    // replace it with the same persons.
    EXPECT_EQ(f.store->revision(), revision);
    EXPECT_EQ(f.queries(), (QStringList{"-", "ан", "анна"}));
}

// A retry skips the typing delay: the clock is not moved again after the first search, yet each
// retry reaches the client.
TEST(UserDirectoryStore, SearchFailuresKeepTheResultsAndRetryRunsAtOnce)
{
    DirectoryFixture f;
    f.loadWith(pageOf({"a"}));
    f.api.onList.succeed(pageOf({"anna"}));
    f.store->setQuery(QStringLiteral("ан"));
    f.h.clock.advance(300ms);
    ASSERT_TRUE(runUntil([&] { return !f.store->searching(); }));

    f.api.onList.fail(UsersApiException("Не удалось загрузить коллег", "HTTP 500"));
    Pending<> retry(f.store->retrySearch());
    EXPECT_TRUE(f.store->searching());
    ASSERT_TRUE(retry.waitDone());
    EXPECT_FALSE(f.store->searching());
    EXPECT_EQ(f.store->searchError(), QStringLiteral("Не удалось загрузить коллег"));
    EXPECT_EQ(f.ids(), QStringList{"anna"});

    f.api.onList.fail(UsersSessionInvalidException());
    test::waitFor(f.store->retrySearch());
    // A session failure in a search shows its text and also revalidates, whereas for a next page
    // it leaves no text.
    EXPECT_EQ(f.store->searchError(), QStringLiteral("Сессия истекла"));
    EXPECT_EQ(f.revalidations, 1);

    f.api.onList.succeed(pageOf({"anna", "anton"}));
    test::waitFor(f.store->retrySearch());
    EXPECT_EQ(f.store->searchError(), std::nullopt);
    EXPECT_EQ(f.ids(), (QStringList{"anna", "anton"}));
    // One roster call, then "ан" four times: the typed search, two failed retries and the one that
    // worked.
    EXPECT_EQ(f.queries(), (QStringList{"-", "ан", "ан", "ан", "ан"}));

    // Without a query a retry reads the roster.
    f.store->setQuery(QString());
    f.api.onList.succeed(pageOf({"a", "b"}));
    test::waitFor(f.store->retrySearch());
    EXPECT_EQ(f.ids(), (QStringList{"a", "b"}));
}

// Roster and search each keep their own cursor. "s1" continues the results, while "r1" waits
// untouched until the query is cleared.
TEST(UserDirectoryStore, NextResultsPageAsksWithTheQueryAndTheSearchCursor)
{
    DirectoryFixture f;
    f.loadWith(pageOf({"a"}, QStringLiteral("r1")));
    f.api.onList.succeed(pageOf({"anna"}, QStringLiteral("s1")));
    f.store->setQuery(QStringLiteral("ан"));
    f.h.clock.advance(300ms);
    ASSERT_TRUE(runUntil([&] { return !f.store->searching(); }));
    f.api.onList.succeed(pageOf({"anton"}));
    test::waitFor(f.store->loadMore());
    EXPECT_EQ(f.api.log.argsOf("list").last(),
              (Json{{"token", "t1"}, {"query", "ан"}, {"cursor", "s1"}}));
    EXPECT_EQ(f.ids(), (QStringList{"anna", "anton"}));
    // The last results page had no cursor. hasMore() answers for the list on show, even though the
    // roster behind it still has "r1".
    EXPECT_FALSE(f.store->hasMore());
    f.store->setQuery(QString());
    EXPECT_EQ(f.store->nextCursor(), QStringLiteral("r1"));
}

TEST(UserDirectoryStore, ResolveSharesOneFetchAndKeepsThePerson)
{
    DirectoryFixture f;
    f.loadWith(pageOf({"a"}));
    // A listed person is answered from memory, without a fetch by id.
    EXPECT_EQ(test::waitFor(f.store->resolve("a"))->id, "a");
    EXPECT_EQ(f.api.log.count("byId"), 0);

    f.api.onById.succeed(person("z", Json{{"directChatId", "d9"}}));
    Pending<std::optional<WorkspaceUser>> first(f.store->resolve("z"));
    // The second call starts before the first is awaited, so it finds the fetch in flight and
    // joins it. Both get the person from the one scripted answer.
    Pending<std::optional<WorkspaceUser>> second(f.store->resolve("z"));
    ASSERT_TRUE(first.waitDone());
    ASSERT_TRUE(second.waitDone());
    EXPECT_EQ(f.api.log.count("byId"), 1);
    EXPECT_EQ((*first.value())->id, "z");
    EXPECT_EQ((*second.value())->id, "z");
    EXPECT_EQ(f.store->user("z")->id, "z");
    EXPECT_EQ(f.store->colleagueForDirectChat("d9")->id, "z");
    EXPECT_EQ(f.ids(), QStringList{"a"}); // not listed

    // reread asks again even for a known person; then nothing is in flight any more.
    f.api.onById.succeed(person("z", Json{{"displayName", "Зоя"}}));
    EXPECT_EQ(test::waitFor(f.store->reread("z"))->displayName, QStringLiteral("Зоя"));
    EXPECT_EQ(f.store->user("z")->displayName, QStringLiteral("Зоя"));
    EXPECT_EQ(f.api.log.count("byId"), 2);
}

// Three outcomes must stay apart: a person the server does not know gives none, a session failure
// gives none and revalidates, and other client failures are thrown to the caller.
TEST(UserDirectoryStore, ResolveFailures)
{
    DirectoryFixture f;
    f.api.onById.succeed(std::nullopt); // the server does not know the person
    EXPECT_EQ(test::waitFor(f.store->resolve("gone")), std::nullopt);

    f.api.onById.fail(UsersSessionInvalidException());
    EXPECT_EQ(test::waitFor(f.store->resolve("x")), std::nullopt);
    EXPECT_EQ(f.revalidations, 1);

    f.api.onById.fail(UsersApiException("Не удалось открыть профиль", "HTTP 500"));
    EXPECT_THROW(test::waitFor(f.store->resolve("x")), UsersApiException);
    // The failed fetch is not kept in flight: the next call asks again.
    f.api.onById.succeed(person("x"));
    EXPECT_EQ(test::waitFor(f.store->resolve("x"))->id, "x");
    // One call for "gone" and three for "x". The lookup of "y" without a token below adds none.
    EXPECT_EQ(f.api.log.count("byId"), 4);

    f.token.reset();
    EXPECT_EQ(test::waitFor(f.store->resolve("y")), std::nullopt);
    EXPECT_EQ(f.api.log.count("byId"), 4);
}

// The caller still gets its answer, but an answer from before clear() must not put a person back
// into the emptied store.
TEST(UserDirectoryStore, APersonFetchedAcrossClearIsReturnedButNotKept)
{
    DirectoryFixture f;
    Completer<std::optional<WorkspaceUser>> held = f.api.onById.hold();
    Pending<std::optional<WorkspaceUser>> fetch(f.store->resolve("z"));
    drain();
    f.store->clear();
    held.complete(person("z"));
    ASSERT_TRUE(fetch.waitDone());
    EXPECT_EQ((*fetch.value())->id, "z");
    EXPECT_EQ(f.store->user("z"), std::nullopt);
}

// Walks the pages of a name search until a person carries the wanted direct chat id. The name
// narrows the request; the match itself is made by the chat id.
TEST(UserDirectoryStore, FindsTheColleagueOfADirectChatPageByPage)
{
    DirectoryFixture f;
    // A name of blanks counts as no name, so there is nothing to search for and no request goes
    // out.
    EXPECT_EQ(test::waitFor(f.store->findColleagueForDirectChat("d1", QStringLiteral("  "))),
              std::nullopt);
    EXPECT_EQ(f.api.log.count("list"), 0);

    WorkspaceUserPage second = pageOf({"b"});
    second.items.push_back(person("anna", Json{{"directChatId", "d1"}}));
    // "a" has no matching chat and the page names a cursor, so a second request with "p2" follows
    // and finds "anna".
    f.api.onList.succeed(pageOf({"a"}, QStringLiteral("p2"))).succeed(second);
    const int changesBefore = f.changes;
    const auto found = test::waitFor(f.store->findColleagueForDirectChat("d1", QStringLiteral(" Анна ")));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->id, "anna");
    EXPECT_EQ(f.queries(), (QStringList{"Анна", "Анна"}));
    EXPECT_EQ(f.api.log.argsOf("list").at(1)["cursor"], "p2");
    EXPECT_EQ(f.store->colleagueForDirectChat("d1")->id, "anna");
    EXPECT_EQ(f.changes, changesBefore); // kept without a notification

    // Known now: no request.
    EXPECT_EQ(test::waitFor(f.store->findColleagueForDirectChat("d1", QStringLiteral("x")))->id, "anna");
    EXPECT_EQ(f.api.log.count("list"), 2);

    // A repeated cursor ends the search; failures give none.
    f.api.onList.succeed(pageOf({"c"}, QStringLiteral("q1"))).succeed(pageOf({"d"}, QStringLiteral("q1")));
    // The second page hands back "q1", the cursor it was asked with. Two calls on top of the
    // earlier two make four, and the search gives up.
    EXPECT_EQ(test::waitFor(f.store->findColleagueForDirectChat("d2", QStringLiteral("Дима"))), std::nullopt);
    EXPECT_EQ(f.api.log.count("list"), 4);
    f.api.onList.fail(UsersSessionInvalidException());
    EXPECT_EQ(test::waitFor(f.store->findColleagueForDirectChat("d2", QStringLiteral("Дима"))), std::nullopt);
    EXPECT_EQ(f.revalidations, 1);
    f.api.onList.fail(UsersApiException("Нет соединения", "offline"));
    // Unlike resolve(), this lookup does not throw on a client failure; the caller cannot tell it
    // from a person who was not found.
    EXPECT_EQ(test::waitFor(f.store->findColleagueForDirectChat("d2", QStringLiteral("Дима"))), std::nullopt);
}

// Clears the directory while a search is shown and another one is waiting for its delay, so that
// both kinds of state have to go.
TEST(UserDirectoryStore, ClearForgetsTheSessionButNotTheRevision)
{
    DirectoryFixture f;
    f.loadWith(pageOf({"a"}, QStringLiteral("c1")));
    f.api.onList.succeed(pageOf({"anna"}));
    f.store->setQuery(QStringLiteral("ан"));
    f.h.clock.advance(300ms);
    ASSERT_TRUE(runUntil([&] { return !f.store->searching(); }));
    const qint64 revision = f.store->revision();

    f.store->setQuery(QStringLiteral("анна")); // its search is pending
    f.store->clear();
    f.h.clock.advance(1s);
    drain();
    EXPECT_EQ(f.store->phase(), UserDirectoryPhase::idle);
    EXPECT_EQ(f.store->query(), QString());
    EXPECT_FALSE(f.store->searching());
    EXPECT_TRUE(f.ids().isEmpty());
    EXPECT_EQ(f.store->user("anna"), std::nullopt);
    // The step of one comes from setQuery("анна"), as any changed text adds one. clear() neither
    // resets the number nor raises it.
    EXPECT_EQ(f.store->revision(), revision + 1);
    // Roster and first search. The pending search for "анна" was cancelled, or the second that
    // passed would have sent it as a third call.
    EXPECT_EQ(f.api.log.count("list"), 2);
}

// Parallel loads are not ranked by their start, unlike searches. "new" is applied first and then
// replaced by "old", and each answer raises the revision, which gives 2.
TEST(UserDirectoryStore, TwoLoadsApplyTheirAnswersInArrivalOrder)
{
    DirectoryFixture f;
    Completer<WorkspaceUserPage> first = f.api.onList.hold();
    Completer<WorkspaceUserPage> second = f.api.onList.hold();
    Pending<> one(f.store->load());
    Pending<> two(f.store->load());
    drain();
    second.complete(pageOf({"new"}));
    ASSERT_TRUE(two.waitDone());
    first.complete(pageOf({"old"}));
    ASSERT_TRUE(one.waitDone());
    EXPECT_EQ(f.ids(), QStringList{"old"});
    EXPECT_EQ(f.store->revision(), 2);
}
