#pragma once
// The gazebo store against real parts: the REST client over the fake workspace server, a
// realtime connection over the scripted socket transport, a cache database in a temporary
// folder, the fake clock and a seeded jitter source. Realtime events are played by the test
// through the scripted socket; every timer moves only when the test advances the clock.

#include "cache/cache_test_support.h"
#include "core/net/qt_http_client.h"
#include "core/storage/sqlite_connection.h"
#include "fake_server.h"
#include "fake_server_gazebos.h"
#include "features/gazebos/data/gazebo_cache.h"
#include "features/gazebos/data/gazebo_store.h"
#include "features/gazebos/data/gazebos_api_exception.h"
#include "features/gazebos/data/http_gazebos_api.h"
#include "features/realtime/data/backoff.h"
#include "pending.h"
#include "realtime/realtime_harness.h"

#include <QSignalSpy>

namespace quillora::test {

class GazeboStoreFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        state.tokens << QStringLiteral("t1");
        h.connectReady();
        database = test::waitFor(CacheDatabase::open(folder.locator(), h.clock));
        ASSERT_TRUE(database);
        test::waitFor(database->registerAccount("w1", "u1"));
        cache = std::make_shared<GazeboCache>(database->database(), "w1:u1", h.clock);
        makeStore();
    }
    void TearDown() override
    {
        store.reset();
        settle();
        test::waitFor(database->close());
    }

    void makeStore()
    {
        store = std::make_unique<GazeboStore>(
            [this] { return accountId; }, [this] { return workspaceId; }, api,
            [this] { ++revalidations; }, h.rt(), [this] { return token; }, h.clock,
            [this](qint64 cap) {
                caps.push_back(cap);
                const qint64 drawn = jitter(cap);
                delays.push_back(drawn);
                return drawn;
            },
            &h.lifecycle, [this](const QString &line) { lines << line; });
        QObject::connect(store.get(), &GazeboStore::changed, store.get(), [this] { ++changes; });
        QObject::connect(store.get(), &GazeboStore::forcedExit, store.get(),
                         [this](const GazeboForcedExit &exit) {
                             exits << exit.gazeboId;
                             cachedAtExit << cachedIdsNow();
                         });
    }

    // --- server side
    QString seed(const QString &title, qint64 position,
                 const QString &kind = QStringLiteral("persistent"))
    {
        const QString id = state.newId();
        state.seed(FakeGazebosState::gazebo(id, title, position, kind));
        return id;
    }
    // A change in the feed; its event is returned, not delivered.
    Json upsert(const QString &title, qint64 position, std::optional<QString> id = std::nullopt)
    {
        return state.upsert(FakeGazebosState::gazebo(id.value_or(state.newId()), title, position));
    }
    void deliver(const Json &event) { h.serverSends(toQString(writeCompact(event))); }

    // --- client side
    // Lets every request, database job and queued step finish.
    void settle()
    {
        for (int round = 0; round < 6; ++round) {
            ASSERT_TRUE(runUntil([&] { return http.inFlightCount() == 0; }));
            if (database && !database->database()->isClosed())
                test::waitFor(database->database()->run([](SqliteConnection &) {}));
            drain();
        }
    }
    // A store that is live at `sequence`, holding the gazebos of that many feed events.
    void liveAt(int sequence)
    {
        for (int i = 1; i <= sequence; ++i)
            upsert(QStringLiteral("G%1").arg(i), i);
        store->useCache(cache);
        load();
        ASSERT_EQ(store->recoveryState(), GazeboRecoveryState::live);
        ASSERT_EQ(cached()->sequence, sequence);
    }
    void load()
    {
        test::waitFor(store->load());
        settle();
    }
    QStringList ids() const
    {
        QStringList out;
        for (const Gazebo &gazebo : store->gazebos())
            out << gazebo.id;
        return out;
    }
    QStringList titles() const
    {
        QStringList out;
        for (const Gazebo &gazebo : store->gazebos())
            out << gazebo.title;
        return out;
    }
    std::optional<CachedGazebos> cached() { return test::waitFor(cache->read()); }
    // The gazebo ids in the cache file right now, read on a connection of our own, so a signal
    // handler can see what the store has written before it emitted.
    QStringList cachedIdsNow() const
    {
        SqliteConnection c(folder.databasePath(), SqliteConnection::Mode::ReadOnly);
        QStringList out;
        for (const auto &row : c.query(QStringLiteral("SELECT gazebo_id FROM gazebos ORDER BY gazebo_id")))
            out << *row.text(QStringLiteral("gazebo_id"));
        return out;
    }
    GazeboRecoveryState recovery() const { return store->recoveryState(); }
    Duration untilNextTimer() const { return h.untilNextTimer(); }
    // Lines of the diagnostic sink, once queued reports have gone out.
    QStringList reported()
    {
        drain();
        return lines;
    }
    bool reportedLine(const QString &line) { return reported().contains(line); }
    int requests(const QString &pattern) const { return server.requestCount(pattern); }

    RealtimeHarness h;
    FakeWorkspaceServer server;
    FakeGazebosState &state = installGazeboRoutes(server, h.clock);
    QtHttpClient http;
    HttpGazebosApi api{server.baseUrl(), http, h.clock};
    CacheFolder folder;
    std::shared_ptr<CacheDatabase> database;
    std::shared_ptr<GazeboCache> cache;

    std::optional<QString> token = QStringLiteral("t1");
    std::optional<QString> accountId = QStringLiteral("u1");
    std::optional<QString> workspaceId = QStringLiteral("w1");
    Backoff::RandomSource jitter = Backoff::seededRandom(20260101);

    int revalidations = 0;
    int changes = 0;
    QStringList lines;
    QStringList exits;
    QList<QStringList> cachedAtExit;
    std::vector<qint64> caps;
    std::vector<qint64> delays;
    std::unique_ptr<GazeboStore> store;
};

} // namespace quillora::test
