// The user directory's realtime side: presence and profile events, their order, their memory,
// changes of persons not known yet, and stale marks across a dropped connection.

#include "directory_fixture.h"

using namespace quillora;
using namespace quillora::test;
using namespace std::chrono_literals;

TEST(UserDirectoryEvents, PresenceChangesTheKnownPerson)
{
    DirectoryFixture f;
    f.loadWith(pageOf({"a", "b"}));
    const int before = f.changes;
    f.presence("a", "online", "2026-01-01T10:00:00Z");
    EXPECT_EQ(f.presenceOf("a"), PresenceStatus::online);
    EXPECT_EQ(f.changes, before + 1);

    // The same status without a time: nothing to tell.
    f.presence("a", "online", "2026-01-01T10:00:01Z");
    EXPECT_EQ(f.changes, before + 1);

    // A last-seen time is news even with the same status.
    f.event("presence.changed",
            Json{{"userId", "a"}, {"status", "online"}, {"lastSeenAt", "2026-01-01T09:59:00+03:00"}},
            Json{{"occurredAt", "2026-01-01T10:00:02Z"}});
    EXPECT_EQ(f.store->user("a")->lastSeenAt, parseIso8601("2026-01-01T06:59:00Z"));
    EXPECT_EQ(f.changes, before + 2);

    // Statuses map like a person's presence; anything else is unknown.
    f.presence("b", "Online", "2026-01-01T10:00:00Z");
    EXPECT_EQ(f.presenceOf("b"), PresenceStatus::unknown);
    f.presence("b", "away", "2026-01-01T10:00:01Z");
    EXPECT_EQ(f.presenceOf("b"), PresenceStatus::away);
}

TEST(UserDirectoryEvents, VersionAndUserRules)
{
    DirectoryFixture f;
    f.loadWith(pageOf({"a"}));
    const struct {
        const char *name;
        Json data;
        Json envelope;
        PresenceStatus expected;
    } cases[] = {
        {"version 2", Json{{"userId", "a"}, {"status", "busy"}}, Json{{"version", 2}}, PresenceStatus::unknown},
        {"version as text 2", Json{{"userId", "a"}, {"status", "busy"}}, Json{{"version", "2"}}, PresenceStatus::unknown},
        {"user id empty", Json{{"userId", ""}, {"status", "busy"}}, Json::object(), PresenceStatus::unknown},
        {"user id a number", Json{{"userId", 7}, {"status", "busy"}}, Json::object(), PresenceStatus::unknown},
        {"version 1", Json{{"userId", "a"}, {"status", "busy"}}, Json{{"version", 1}}, PresenceStatus::busy},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        f.event("presence.changed", c.data, c.envelope);
        EXPECT_EQ(f.presenceOf("a"), c.expected);
    }
    // Without a version the event counts.
    f.event("presence.changed", Json{{"userId", "a"}, {"status", "offline"}});
    EXPECT_EQ(f.presenceOf("a"), PresenceStatus::offline);
}

TEST(UserDirectoryEvents, OlderChangesAreIgnoredAndEqualTimesApply)
{
    DirectoryFixture f;
    f.loadWith(pageOf({"a"}));
    f.presence("a", "online", "2026-01-01T10:00:05Z");
    f.presence("a", "offline", "2026-01-01T10:00:04Z");
    EXPECT_EQ(f.presenceOf("a"), PresenceStatus::online);
    f.presence("a", "away", "2026-01-01T10:00:05Z");
    EXPECT_EQ(f.presenceOf("a"), PresenceStatus::away);

    // Without occurredAt the change happened now (the fake clock's now).
    f.h.clock.setNow(*parseIso8601("2026-01-01T11:00:00Z"));
    f.presence("a", "busy");
    EXPECT_EQ(f.presenceOf("a"), PresenceStatus::busy);
    f.presence("a", "online", "2026-01-01T10:30:00Z");
    EXPECT_EQ(f.presenceOf("a"), PresenceStatus::busy);

    // A record read from the server is fresher than any event applied before it.
    f.loadWith(pageOf({"a"}));
    f.presence("a", "online", "2026-01-01T09:00:00Z");
    EXPECT_EQ(f.presenceOf("a"), PresenceStatus::online);
}

TEST(UserDirectoryEvents, RepeatedEventIdsApplyOnceWithinTheLastFiveHundred)
{
    DirectoryFixture f;
    f.loadWith(pageOf({"a"}));
    f.presence("a", "online", nullptr, Json{{"id", "e1"}});
    f.presence("a", "offline", nullptr, Json{{"id", "e2"}});
    f.presence("a", "online", nullptr, Json{{"id", "e1"}}); // a repeat
    EXPECT_EQ(f.presenceOf("a"), PresenceStatus::offline);

    // With "e2", 499 further ids keep "e1" in memory; the 500th pushes it out.
    for (int i = 0; i < 498; ++i)
        f.presence("nobody", "online", nullptr, Json{{"id", "n" + std::to_string(i)}});
    f.presence("a", "online", nullptr, Json{{"id", "e1"}});
    EXPECT_EQ(f.presenceOf("a"), PresenceStatus::offline);
    f.presence("nobody", "online", nullptr, Json{{"id", "n498"}});
    f.presence("a", "online", nullptr, Json{{"id", "e1"}});
    EXPECT_EQ(f.presenceOf("a"), PresenceStatus::online);
}

TEST(UserDirectoryEvents, ChangesOfUnknownPersonsWaitForThem)
{
    DirectoryFixture f;
    f.loadWith(pageOf({"a"}));
    const int before = f.changes;
    f.presence("p1", "online", "2026-01-01T10:00:00Z");
    f.presence("p2", "busy", "2026-01-01T10:00:00Z");
    f.presence("p3", "away", "2026-01-01T10:00:00Z");
    f.presence("p3", "offline", "2026-01-01T09:00:00Z"); // older than the waiting one
    EXPECT_EQ(f.changes, before);

    // A roster page, a search page and a single fetch each take over what waited.
    f.api.onList.succeed(pageOf({"p1"}));
    f.store->setQuery(QStringLiteral("p"));
    f.h.clock.advance(300ms);
    ASSERT_TRUE(runUntil([&] { return !f.store->searching(); }));
    EXPECT_EQ(f.presenceOf("p1"), PresenceStatus::online);

    f.api.onById.succeed(person("p2"));
    EXPECT_EQ(test::waitFor(f.store->resolve("p2"))->id, "p2");
    EXPECT_EQ(f.presenceOf("p2"), PresenceStatus::busy);

    f.store->setQuery(QString());
    f.loadWith(pageOf({"a", "p3"}));
    EXPECT_EQ(f.presenceOf("p3"), PresenceStatus::away);
    // The waiting change counts as applied at its own time.
    f.presence("p3", "online", "2026-01-01T09:30:00Z");
    EXPECT_EQ(f.presenceOf("p3"), PresenceStatus::away);
}

TEST(UserDirectoryEvents, AtMostFiveHundredChangesWait)
{
    DirectoryFixture f;
    f.loadWith(pageOf({"a"}));
    for (int i = 0; i <= 500; ++i)
        f.presence(QStringLiteral("p%1").arg(i), "online", "2026-01-01T10:00:00Z");
    f.loadWith(pageOf({"p0", "p1", "p500"}));
    EXPECT_EQ(f.presenceOf("p0"), PresenceStatus::unknown); // pushed out by the 501st
    EXPECT_EQ(f.presenceOf("p1"), PresenceStatus::online);
    EXPECT_EQ(f.presenceOf("p500"), PresenceStatus::online);
}

TEST(UserDirectoryEvents, FetchedPersonsDoNotTakeListedPresence)
{
    DirectoryFixture f;
    f.loadWith(pageOf({"a"}));
    f.api.onById.succeed(person("z"));
    test::waitFor(f.store->resolve("z"));
    f.presence("z", "online", "2026-01-01T10:00:00Z");
    EXPECT_EQ(f.presenceOf("z"), PresenceStatus::unknown);
    // It waits instead, and the next read of the person takes it.
    f.api.onById.succeed(person("z"));
    test::waitFor(f.store->reread("z"));
    EXPECT_EQ(f.presenceOf("z"), PresenceStatus::online);
}

TEST(UserDirectoryEvents, ADroppedConnectionMarksPresenceStaleUntilConfirmed)
{
    DirectoryFixture f;
    f.loadWith(pageOf({"a", "b"}, QStringLiteral("c1")));
    f.api.onList.succeed(pageOf({"c"}));
    test::waitFor(f.store->loadMore());
    f.api.onById.succeed(person("z"));
    test::waitFor(f.store->resolve("z"));

    const int before = f.changes;
    f.connectionDrops();
    EXPECT_EQ(f.changes, before + 1);
    for (const char *id : {"a", "b", "c"})
        EXPECT_TRUE(f.store->presenceStaleFor(id)) << id;
    EXPECT_FALSE(f.store->presenceStaleFor("z")); // fetched persons are not marked

    // Ready again: the first roster page is read again.
    Completer<WorkspaceUserPage> refresh = f.api.onList.hold();
    f.connectionReturns();
    drain();
    EXPECT_EQ(f.api.log.argsOf("list").last(),
              (Json{{"token", "t1"}, {"query", nullptr}, {"cursor", nullptr}}));
    EXPECT_TRUE(f.store->presenceStaleFor("a"));

    // Meanwhile an event confirms one person even without a change.
    f.presence("b", "unknown", "2026-01-01T10:00:00Z");
    EXPECT_FALSE(f.store->presenceStaleFor("b"));
    EXPECT_EQ(f.changes, before + 2);

    // The refresh confirms the persons of the first page.
    WorkspaceUserPage refreshed = pageOf({"b", "x"});
    refreshed.items.insert(refreshed.items.begin(), person("a", Json{{"presence", {{"status", "online"}}}}));
    refresh.complete(refreshed);
    ASSERT_TRUE(runUntil([&] { return !f.store->presenceStaleFor("a"); }));
    EXPECT_EQ(f.presenceOf("a"), PresenceStatus::online);
    EXPECT_TRUE(f.store->presenceStaleFor("c")); // beyond the first page
    EXPECT_EQ(f.ids(), (QStringList{"a", "b", "c"})); // "x" is not added

    // A new roster keeps the marks of only the persons it holds.
    f.loadWith(pageOf({"a"}));
    EXPECT_FALSE(f.store->presenceStaleFor("c"));
}

TEST(UserDirectoryEvents, NoRefreshUnlessTheRosterIsReady)
{
    DirectoryFixture f;
    f.connectionDrops();
    f.connectionReturns();
    drain();
    EXPECT_EQ(f.api.log.count("list"), 0);
}

TEST(UserDirectoryEvents, ProfileChangesNeedAHigherVersion)
{
    DirectoryFixture f;
    WorkspaceUserPage page;
    page.items.push_back(person("a", Json{{"displayName", "Анна"}, {"avatarUrl", "/a.png"},
                                          {"profileVersion", 3}}));
    f.loadWith(page);
    const int before = f.changes;

    f.event("workspace.user.profile_changed", Json{{"userId", "a"}, {"version", 3}, {"displayName", "X"}});
    EXPECT_EQ(f.store->user("a")->displayName, QStringLiteral("Анна"));
    EXPECT_EQ(f.changes, before);

    f.event("workspace.user.profile_changed", Json{{"userId", "a"}, {"version", "4"}, {"displayName", "X"}});
    f.event("workspace.user.profile_changed", Json{{"userId", "a"}, {"version", 4}, {"displayName", 5}});
    f.event("workspace.user.profile_changed", Json{{"userId", "a"}, {"version", 4}, {"displayName", "X"}},
            Json{{"version", 2}});
    EXPECT_EQ(f.store->user("a")->profileVersion, 3);

    // A higher version without a display name clears it; the avatar is taken as given.
    f.event("workspace.user.profile_changed", Json{{"userId", "a"}, {"version", 4}, {"avatarUrl", "/b.png"}},
            Json{{"id", "p1"}});
    const auto a = f.store->user("a");
    EXPECT_EQ(a->profileVersion, 4);
    EXPECT_EQ(a->displayName, std::nullopt);
    EXPECT_EQ(a->avatarUrl, QStringLiteral("/b.png"));
    EXPECT_EQ(f.changes, before + 1);

    // The same event id again is ignored; unknown persons are not kept for later.
    f.event("workspace.user.profile_changed", Json{{"userId", "a"}, {"version", 9}}, Json{{"id", "p1"}});
    EXPECT_EQ(f.store->user("a")->profileVersion, 4);
    f.event("workspace.user.profile_changed", Json{{"userId", "q"}, {"version", 9}, {"displayName", "Q"}});
    f.loadWith(pageOf({"q"}));
    EXPECT_EQ(f.store->user("q")->displayName, std::nullopt);
}

TEST(UserDirectoryEvents, NothingAfterDispose)
{
    DirectoryFixture f;
    f.loadWith(pageOf({"a"}));
    f.store->dispose();
    const int before = f.changes;
    f.presence("a", "online");
    f.connectionDrops();
    EXPECT_EQ(f.presenceOf("a"), PresenceStatus::unknown);
    EXPECT_FALSE(f.store->presenceStaleFor("a"));
    EXPECT_EQ(f.changes, before);
}
