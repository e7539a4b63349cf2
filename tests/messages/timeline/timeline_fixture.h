/*
 * Builds the client side of one chat in steps and gives tests the means to script the server and
 * watch the result. A test adds server messages, then calls attachCache() if it needs a cache,
 * connectRealtime() and makeStore(), in that order, because the store takes the cache and the
 * connection when it is made. Server replies and socket events then flow into the store, from
 * there into the model, and the model's signals are tallied in modelSignals. Tests wait with
 * settle() or quiet() before they compare the store, the model and the fake server. TearDown takes
 * the parts down from the store outwards.
 */
#pragma once
// A chat's timeline against real parts: the messages client and the realtime connection over
// loopback to the fake workspace server (its chat events go live over the socket and page
// through its sync endpoint), an optional timeline cache in a real SQLite file, the fake clock,
// and a list model over the store watched by QAbstractItemModelTester.

#include "cache/cache_test_support.h"
#include "core/net/qt_http_client.h"
#include "fake_clock.h"
#include "event_loop.h"
#include "fake_server.h"
#include "fake_server_messages.h"
#include "fake_server_realtime.h"
#include "features/cache/data/timeline_cache.h"
#include "features/chats/domain/read_state.h"
#include "features/messages/data/message_sound_player.h"
#include "features/messages/data/messages_api.h"
#include "features/messages/data/timeline_chat_list_hooks.h"
#include "features/messages/data/timeline_store.h"
#include "features/messages/presentation/timeline_model.h"
#include "features/realtime/data/network_monitor.h"
#include "features/realtime/data/realtime_connection.h"
#include "features/realtime/data/socket_url.h"
#include "features/realtime/data/ws_ticket_api.h"
#include "pending.h"

#include <QAbstractItemModelTester>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

// GoogleTest finds this by argument-dependent lookup, so it must stay in the global namespace,
// where QString lives. Without it a failed comparison would print the string in a generic form
// that is hard to read.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace quillora {

// The store's private live position, and a way to hold an own unsent copy before the send path
// exists to make one.
class TimelineStoreProbe {
public:
    // The copy goes directly into the held messages, so no request is made and no outbox row is
    // written. notify() is needed for the model to learn of the new message.
    static void holdLocalCopy(TimelineStore &store, Message copy)
    {
        store.m_messages.put(std::move(copy));
        store.notify();
    }
    // Empty while the store knows no position, which is different from a position of 0.
    static std::optional<qint64> sequence(const TimelineStore &store) { return store.m_sequence; }
    static qsizetype buffered(const TimelineStore &store) { return store.m_buffer.size(); }
    static bool busy(const TimelineStore &store) { return store.busy(); }
};

} // namespace quillora

namespace quillora::test {

class FakeChatListHooks final : public TimelineChatListHooks {
public:
    void onReadState(const ReadState &state) override { readStates.append(state); }
    void onChatActivity() override { ++activity; }

    QList<ReadState> readStates;
    int activity = 0;
};

// Keeps the ids in call order, so a test can tell a message announced as live from one that was
// recovered silently.
class FakeSoundPlayer final : public MessageSoundPlayer {
public:
    void received(const QString &messageId) override { receivedIds.append(messageId); }
    void sent(const QString &messageId) override { sentIds.append(messageId); }

    QStringList receivedIds;
    QStringList sentIds;
};

// What the list model told its views.
struct ModelSignals {
    // These count signals, not rows: a first page of 50 messages that arrives as one insert gives
    // inserted == 1 and the pair {0, 49} in insertedRows, with both ends included.
    int inserted = 0;
    int removed = 0;
    int moved = 0;
    int changed = 0;
    int resets = 0;
    QList<std::pair<int, int>> insertedRows;
    QList<QList<int>> changedRoles;

    int total() const { return inserted + removed + moved + changed + resets; }
};

class TimelineFixture : public ::testing::Test {
protected:
    static inline const QString kChat = QStringLiteral("c1");
    static inline const QString kOwn = QStringLiteral("u1");
    static inline const QString kOther = QStringLiteral("u2");
    // The chat id is written out in both paths, so they must change together with kChat.
    static inline const QString kHistory = QStringLiteral("/v1/chats/c1/messages");
    static inline const QString kSync = QStringLiteral("/v1/chats/c1/sync");

    void SetUp() override
    {
        messages.addChat(kChat, {kOwn, kOther});
        messages.displayNames.insert(kOther, QStringLiteral("Борис"));
    }

    // Each part is destroyed before the one it refers to: the tester watches the model, the model
    // reads the store, and the store uses the connection and the cache. settle() comes between so
    // that open requests finish before the connection and the database close. The null checks are
    // there because a test may build only some of the parts.
    void TearDown() override
    {
        if (store)
            store->dispose();
        tester.reset();
        model.reset();
        store.reset();
        settle();
        if (realtime)
            realtime->dispose();
        if (cacheDatabase)
            test::waitFor(cacheDatabase->close());
    }

    // --- parts

    void connectRealtime()
    {
        RealtimeEnvironment environment;
        environment.network = std::make_unique<AlwaysOnlineNetworkMonitor>();
        // Returning the upper bound makes each random delay repeatable, so a test can advance the
        // fake clock by a known amount and expect a reconnect.
        environment.random = [](qint64 maxInclusive) { return maxInclusive; };
        realtime = std::make_unique<RealtimeConnection>(
            [this] { return heldToken; }, [] {}, [] {}, socketUrlFor(server.baseUrl()), false,
            std::make_unique<WsTicketApi>(server.baseUrl(), http, clock), clock,
            std::move(environment));
        // This counts chat events as they reach the client, even those the store only buffers.
        // Tests wait on it to know that an event has arrived when nothing visible has changed yet.
        QObject::connect(realtime.get(), &RealtimeConnection::events, realtime.get(),
                         [this](const SocketEvent &event) {
                             if (event.scopeType() == QLatin1String("chat"))
                                 ++chatEventsSeen;
                         });
        realtime->subscribeToChat(kChat);
        realtime->start();
        // Ready alone is not enough: a message added before the chat is subscribed might not come
        // over the socket, and a test that expects it live would hang or see a gap.
        ASSERT_TRUE(runUntil([&] {
            return realtime->status() == RealtimeStatus::Ready
                && realtime->subscribedChats().contains(kChat);
        }));
    }

    void attachCache()
    {
        cacheDatabase = test::waitFor(CacheDatabase::open(folder.locator(), clock));
        ASSERT_TRUE(cacheDatabase);
        test::waitFor(cacheDatabase->registerAccount(QStringLiteral("w1"), kOwn));
        // The key 'w1:u1' joins the two values registered above. It must be the same here and in
        // the TimelineCache below, or the cache would work under another account.
        test::waitFor(cacheDatabase->database()->run([](SqliteConnection &c) {
            c.exec("INSERT INTO chats (account_key, chat_id, payload) "
                   "VALUES ('w1:u1', 'c1', '{}')");
        }));
        cache = std::make_shared<TimelineCache>(cacheDatabase->database(), QStringLiteral("w1:u1"),
                                                clock);
    }

    // Needs connectRealtime() first, since it dereferences the connection. The cache is optional
    // but is copied into the inputs here, so calling attachCache() afterwards has no effect on
    // this store.
    TimelineStore &makeStore()
    {
        TimelineStoreInputs inputs;
        inputs.chatId = kChat;
        inputs.cache = cache;
        inputs.currentUserId = [] { return kOwn; };
        // The token is read through the lambda at each call, so a test can change or clear
        // heldToken after the store is made.
        inputs.sessionToken = [this] { return heldToken; };
        // No name is ever supplied from here, so a sender name the store reports has to come from
        // the messages themselves.
        inputs.nameOf = [](const QString &) { return std::optional<QString>(); };
        inputs.onSessionInvalid = [this] { ++sessionInvalidCalls; };
        inputs.chatList = chatListHooks ? chatListHooks : &chatList;
        inputs.sounds = &sounds;
        store = std::make_unique<TimelineStore>(api, *realtime, clock, std::move(inputs));
        model = std::make_unique<TimelineModel>(*store);
        // In Fatal mode a breach of the item model contract ends the test run at the signal that
        // caused it, even if the final rows would look right.
        tester = std::make_unique<QAbstractItemModelTester>(
            model.get(), QAbstractItemModelTester::FailureReportingMode::Fatal);
        countModelSignals();
        return *store;
    }

    // The model is the context of every connection, so they end with it. The tallies belong to the
    // fixture and keep adding up; a test that wants a difference takes the earlier value first.
    void countModelSignals()
    {
        TimelineModel *m = model.get();
        QObject::connect(m, &QAbstractItemModel::rowsInserted, m,
                         [this](const QModelIndex &, int first, int last) {
                             ++modelSignals.inserted;
                             modelSignals.insertedRows.append({first, last});
                         });
        QObject::connect(m, &QAbstractItemModel::rowsRemoved, m, [this] { ++modelSignals.removed; });
        QObject::connect(m, &QAbstractItemModel::rowsMoved, m, [this] { ++modelSignals.moved; });
        QObject::connect(m, &QAbstractItemModel::dataChanged, m,
                         [this](const QModelIndex &, const QModelIndex &, const QList<int> &roles) {
                             ++modelSignals.changed;
                             modelSignals.changedRoles.append(roles);
                         });
        QObject::connect(m, &QAbstractItemModel::modelReset, m, [this] { ++modelSignals.resets; });
        // A layout change counts as a reset, so resets == 0 means that every change reached the
        // views as inserts, removals, moves or data changes.
        QObject::connect(m, &QAbstractItemModel::layoutChanged, m,
                         [this] { ++modelSignals.resets; });
    }

    // --- reading

    // The held messages' ids in message order.
    QStringList heldIds() const
    {
        QStringList ids;
        for (const Message &message : store->messages())
            ids << message.id;
        return ids;
    }
    // The ids of the chat's server messages with a sequence from `from` on, in order.
    QStringList serverIds(qint64 from = 0)
    {
        QStringList ids;
        for (const FakeMessage &message : messages.chat(kChat)->messages) {
            if (message.sequence >= from)
                ids << message.id;
        }
        return ids;
    }
    QString serverIdAt(qint64 sequence)
    {
        // Not every sequence belongs to a message, since an edit takes one as well. For such a
        // number the result is an empty string.
        for (const FakeMessage &message : messages.chat(kChat)->messages) {
            if (message.sequence == sequence)
                return message.id;
        }
        return {};
    }
    // The rows show the store's messages, newest first.
    void expectModelMirrorsStore()
    {
        const QList<Message> &held = store->messages();
        // This must be an ASSERT: with unequal sizes the index below could leave the list. With 3
        // messages held, row 0 is compared with held[2] and row 2 with held[0].
        ASSERT_EQ(model->rowCount(), held.size());
        for (int row = 0; row < model->rowCount(); ++row)
            EXPECT_EQ(model->idAt(row), held.at(held.size() - 1 - row).id) << "row " << row;
    }
    std::optional<qint64> position() const { return TimelineStoreProbe::sequence(*store); }
    // Stricter than settle(), which looks only at the HTTP client: here the store must also have
    // no work of its own under way.
    bool quiet() const { return !TimelineStoreProbe::busy(*store) && http.inFlightCount() == 0; }

    // Every request answered and handled.
    void settle()
    {
        runUntil([&] { return http.inFlightCount() == 0; });
        drain();
    }

    // A message object the server never stored, for events scripted by hand.
    Json messageObject(const QString &id, qint64 sequence, qint64 revision, const QString &text,
                       const QString &senderId = kOther)
    {
        // The message is not added to the chat, so serverIds() will not list it and a test has to
        // append its id to the expected list.
        FakeMessage message;
        message.id = id;
        message.chatId = kChat;
        message.senderId = senderId;
        message.createdAt = clock.now();
        message.content = Json{{"type", "text"},
                               {"version", 1},
                               {"data", Json{{"text", toStd(text)}}},
                               {"fallback", toStd(text)}};
        message.sequence = sequence;
        message.revision = revision;
        return messages.messageJson(message, std::nullopt);
    }
    // A chat-scoped event envelope sent over the socket only (the server's feed does not hold
    // it).
    void sendLiveOnly(const QString &id, qint64 sequence, const QString &type, const Json &data)
    {
        // The sequence is the caller's choice, which is how tests script gaps: with the store at
        // position 3, an event with sequence 6 says that 4 and 5 were missed.
        Json envelope = Json::object();
        envelope["id"] = toStd(id);
        envelope["type"] = toStd(type);
        envelope["version"] = 1;
        envelope["sequence"] = sequence;
        envelope["scope"] = Json{{"type", "chat"}, {"id", toStd(kChat)}};
        envelope["data"] = data;
        realtimeState.deliverToChat(kChat, envelope);
    }

    // The order of these members matters. They are initialized from top to bottom, and the routes,
    // the API and the token use the server and clock declared before them. They are destroyed in
    // reverse, so the folder outlives the database file's users and the store goes before the
    // connection it refers to.
    CacheFolder folder;
    FakeWorkspaceServer server;
    FakeClock clock;
    FakeMessagesState &messages = installMessagesRoutes(server, clock);
    FakeRealtimeState &realtimeState = installRealtimeRoutes(server, clock);
    QtHttpClient http;
    MessagesApi api{server.baseUrl(), http, clock};
    QString token = messages.issueSession(kOwn, QStringLiteral("Анна"));
    // A separate copy of the token, empty when signed out, so a test can change what the client
    // presents without touching the session the server issued.
    std::optional<QString> heldToken = token;
    FakeChatListHooks chatList;
    // The chat list the store reports to; none: `chatList` above.
    TimelineChatListHooks *chatListHooks = nullptr;
    FakeSoundPlayer sounds;
    int sessionInvalidCalls = 0;
    int chatEventsSeen = 0;
    std::shared_ptr<CacheDatabase> cacheDatabase;
    std::shared_ptr<TimelineCache> cache;
    std::unique_ptr<RealtimeConnection> realtime;
    std::unique_ptr<TimelineStore> store;
    std::unique_ptr<TimelineModel> model;
    std::unique_ptr<QAbstractItemModelTester> tester;
    ModelSignals modelSignals;
};

} // namespace quillora::test
