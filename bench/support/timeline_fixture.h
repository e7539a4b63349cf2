#pragma once
// The benchmark chat's timeline: the account's cache in a temporary folder with the chat in its
// cached chat list, the chat's messages as the server sends them, socket events of its scope,
// and the chat's store open on a connection the benchmark feeds itself (no session, nothing
// reaches a server). Benchmarks add what they measure over the store (a list model, the
// conversation).

#include "core/net/qt_http_client.h"
#include "core/storage/sqlite_database.h"
#include "fake_clock.h"
#include "features/cache/data/cache_database.h"
#include "features/cache/data/timeline_cache.h"
#include "features/messages/data/messages_api.h"
#include "features/messages/data/timeline_store.h"
#include "features/realtime/domain/socket_event.h"
#include "../messages/bench_cache_file.h"
#include "../messages/message_fixtures.h"
#include "offline_realtime.h"

#include <QTemporaryDir>

#include <memory>

namespace quillora {

// Fills a timeline the way a long scroll back through history would have: every message held,
// the position at the newest one.
class TimelineStoreProbe {
public:
    static void fill(TimelineStore &store, const QList<Message> &messages, qint64 sequence)
    {
        store.adopt(messages);
        store.m_sequence = sequence;
        store.m_phase = TimelinePhase::Ready;
        store.notify();
    }
};

} // namespace quillora

namespace quillora::bench {

inline const QString kBenchChatId = QString::fromStdString(kBenchChat);

// The benchmark chat's first `count` messages.
inline QList<Message> serverMessages(int count)
{
    QList<Message> messages;
    messages.reserve(count);
    for (int i = 0; i < count; ++i)
        messages.append(Message::fromJson(messageJson(i)));
    return messages;
}

// A socket event of the benchmark chat's scope.
inline SocketEvent chatEvent(qint64 sequence, const char *type, Json data)
{
    Json envelope = Json::object();
    envelope["type"] = type;
    envelope["id"] = "ev-" + std::to_string(sequence);
    envelope["sequence"] = sequence;
    envelope["version"] = 1;
    envelope["scope"] = Json{{"type", "chat"}, {"id", kBenchChat}};
    envelope["data"] = std::move(data);
    return *SocketEvent::tryFrom(std::move(envelope));
}

// The account's cache with the chat in its cached chat list.
struct CacheFixture {
    QTemporaryDir dir;
    FakeClock clock;
    std::shared_ptr<CacheDatabase> database;

    CacheFixture()
    {
        database = bench_support::openCache(dir, clock);
        QCoro::waitFor(database->registerAccount("w1", "u1"));
        QCoro::waitFor(database->database()->run([](SqliteConnection &c) {
            c.exec("INSERT INTO chats (account_key, chat_id, payload) "
                   "VALUES ('w1:u1', 'chat-42', '{}')");
        }));
    }
    ~CacheFixture() { QCoro::waitFor(database->close()); }

    std::shared_ptr<TimelineCache> timelineCache(int window)
    {
        return std::make_shared<TimelineCache>(database->database(), "w1:u1", clock, window);
    }
};

// One cache for the whole program, made on first use; the program's `main` closes it with
// closeSharedCache() while its application object still exists.
inline std::unique_ptr<CacheFixture> &sharedCacheSlot()
{
    static std::unique_ptr<CacheFixture> slot;
    return slot;
}
inline CacheFixture &cacheFixture()
{
    if (!sharedCacheSlot())
        sharedCacheSlot() = std::make_unique<CacheFixture>();
    return *sharedCacheSlot();
}
inline void closeSharedCache()
{
    sharedCacheSlot().reset();
}

// The benchmark chat's store, open on a connection the benchmark feeds.
struct OpenTimeline {
    explicit OpenTimeline(std::shared_ptr<TimelineCache> cache = {})
    {
        realtime = offlineRealtime(clock);
        TimelineStoreInputs inputs;
        inputs.chatId = kBenchChatId;
        inputs.cache = std::move(cache);
        inputs.currentUserId = [] { return QStringLiteral("user-1"); };
        // No session: nothing goes to the server, only the store and what is over it is measured.
        inputs.sessionToken = [] { return std::optional<QString>(); };
        store = std::make_unique<TimelineStore>(api, *realtime, clock, std::move(inputs));
    }
    OpenTimeline(const OpenTimeline &) = delete;
    OpenTimeline &operator=(const OpenTimeline &) = delete;
    // What was made over the store goes first (the derived destructors), then the store.
    virtual ~OpenTimeline()
    {
        store->dispose();
        store.reset();
        realtime->dispose();
    }

    FakeClock clock;
    QtHttpClient http;
    MessagesApi api{QUrl("http://127.0.0.1:9"), http, clock};
    std::unique_ptr<RealtimeConnection> realtime;
    std::unique_ptr<TimelineStore> store;
};

} // namespace quillora::bench
