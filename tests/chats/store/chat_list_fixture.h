/*
 * Sets up the chat-list store with scripted surroundings and gives tests short builders for the
 * rows, pages and events it reads. A test queues answers on `api`, starts a store call, and pumps
 * the event loop with settle() until the answers have been handled. Live events go in as socket
 * text through deliver(), while pages come back from the scripted client, so both inputs of the
 * store can be interleaved at will. What comes out is read from the store itself, from the
 * recorded signals and from `api.log`. SetUp() must bring the connection up before the store is
 * built, and TearDown() takes them down in the opposite order.
 */
#pragma once
// The chat-list store against a scripted chats client (FakeChatsApi), a realtime connection on
// the fake clock whose socket the test plays (RealtimeHarness), and a session token the test
// holds. Announcements on the five streams are recorded in the order they reached listeners.

#include "core/json/json.h"
#include "event_loop.h"
#include "fake_chats_api.h"
#include "features/chats/data/chat_list_store.h"
#include "pending.h"
#include "realtime/realtime_harness.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <ostream>

namespace quillora {
inline void PrintTo(ChatListPhase phase, std::ostream *os)
{
    *os << toName(phase).toStdString();
}

// The live position and held-back events of a store.
class ChatListStoreProbe {
public:
    // Empty means the store has no position in the feed yet, which is a different state from
    // position 0.
    static std::optional<qint64> baseline(const ChatListStore &store)
    {
        return store.m_accountSequence;
    }
    static std::optional<QString> accountCursor(const ChatListStore &store)
    {
        return store.m_accountCursor;
    }
    static qsizetype buffered(const ChatListStore &store) { return store.m_buffer.size(); }
    // A chat without an entry gives -1, so a test can tell "nothing recorded" from a recorded
    // revision 0.
    static qint64 spentRevision(const ChatListStore &store, const QString &chatId)
    {
        return store.m_spentDrafts.value(chatId, -1);
    }
};
} // namespace quillora

namespace quillora::test {

inline const QString kToken = QStringLiteral("t1");

// `base` with the members of `extra` set over it.
inline Json with(Json base, const Json &extra)
{
    // The merge is shallow: a nested object in `extra`, such as "lastMessage", replaces the whole
    // member of `base`.
    for (auto it = extra.begin(); it != extra.end(); ++it)
        base[it.key()] = it.value();
    return base;
}

// A chat row's JSON: a group titled after its id, active `minute` minutes after 10:00.
inline Json chatJson(const QString &id, int minute = 0, Json extra = Json::object())
{
    Json row = Json::object();
    row["id"] = toStd(id);
    row["type"] = "group";
    row["title"] = toStd(QStringLiteral("Группа ") + id);
    // Counting from a fixed instant keeps the sort order independent of when the tests run: minute
    // 5 gives 10:05, which sorts above minute 2.
    row["lastActivityAt"] = toStd(formatIso8601(Instant::fromMillis(1'767'261'600'000)
                                                + std::chrono::minutes(minute)));
    // `extra` goes on last, so it can override the defaults too; a thread row is made this way by
    // replacing "type".
    return with(std::move(row), extra);
}

// Built through fromJson, so a row in a scripted page is parsed from the same JSON shape as a row
// in an event.
inline ChatListItem chat(const QString &id, int minute = 0, Json extra = Json::object())
{
    return ChatListItem::fromJson(chatJson(id, minute, std::move(extra)));
}

// By default this is the whole list (no next cursor) with a feed position of cursor "a0" and
// sequence 0, so a load goes on to a catch-up and event 1 is the next in line.
inline ChatListPage listPage(std::vector<ChatListItem> items,
                             std::optional<QString> nextCursor = std::nullopt,
                             std::optional<QString> accountCursor = QStringLiteral("a0"),
                             std::optional<qint64> accountSequence = 0)
{
    return ChatListPage{std::move(items), std::move(nextCursor), std::move(accountCursor),
                        accountSequence};
}

// The default page is empty and has no successor, which ends a catch-up at once.
inline ChatSyncPage syncPage(std::vector<Json> events = {},
                             std::optional<QString> nextCursor = std::nullopt,
                             bool hasMore = false, std::optional<qint64> sequence = std::nullopt)
{
    ChatSyncPage page;
    page.events = std::move(events);
    page.nextCursor = std::move(nextCursor);
    page.hasMore = hasMore;
    page.sequence = sequence;
    return page;
}

// An account-feed event envelope.
inline Json feedEvent(const QString &type, std::optional<qint64> sequence, Json data,
                      std::optional<QString> id = std::nullopt)
{
    Json event = Json::object();
    event["type"] = toStd(type);
    // An explicit id wins; otherwise sequence 5 gives "e5". With neither, the event carries no
    // "id" member at all.
    if (id)
        event["id"] = toStd(*id);
    else if (sequence)
        event["id"] = "e" + std::to_string(*sequence);
    // A missing sequence leaves the member out instead of writing null.
    if (sequence)
        event["sequence"] = *sequence;
    event["version"] = 1;
    event["scope"] = Json{{"type", "account"}, {"id", "u1"}};
    event["data"] = std::move(data);
    return event;
}

inline Json upserted(std::optional<qint64> sequence, Json row)
{
    return feedEvent(QStringLiteral("chat.list_item.upserted"), sequence, Json{{"item", row}});
}

inline Json removed(std::optional<qint64> sequence, const QString &chatId,
                    Json extra = Json::object())
{
    Json data = Json{{"chatId", toStd(chatId)}};
    for (auto it = extra.begin(); it != extra.end(); ++it)
        data[it.key()] = it.value();
    return feedEvent(QStringLiteral("chat.list_item.removed"), sequence, data);
}

// Unlike feedEvent(), this envelope has just a type and data: no id, sequence, version or scope,
// so it holds no place in the account feed.
inline Json revokedEvent(const QString &chatId, Json extra = Json::object())
{
    Json data = Json{{"chatId", toStd(chatId)}};
    for (auto it = extra.begin(); it != extra.end(); ++it)
        data[it.key()] = it.value();
    Json event = Json{{"type", "chat.access_revoked"}, {"data", data}};
    return event;
}

inline QString frame(const Json &envelope)
{
    return QString::fromStdString(writeCompact(envelope));
}

class ChatListFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The connection is ready before the store exists, so the store cannot take this first
        // connect for a connection coming back.
        rt.connectReady();
        makeStore();
    }

    void TearDown() override
    {
        // The store is disposed first and the loop pumped afterwards, so that coroutines still
        // under way can finish while the object is alive. The connection goes last because the
        // store was built on it.
        if (store)
            store->dispose();
        settle();
        store.reset();
        rt.connection->dispose();
    }

    void makeStore()
    {
        store = std::make_unique<ChatListStore>(
            api,
            [this]() -> QCoro::Task<> {
                // Counted before the wait, so a test can see that a revalidation has begun while
                // `revalidationHold` still keeps it from finishing.
                ++revalidations;
                if (revalidationHold)
                    co_await revalidationHold->future();
            },
            rt.rt(), [this] { return token; }, rt.clock);
        // The store is its own context object, so these connections end with it. The phase is
        // noted on every notification, hence two changes within one phase give two equal entries.
        QObject::connect(store.get(), &ChatListStore::changed, store.get(), [this] {
            ++notifications;
            phases.append(store->phase());
        });
        QObject::connect(store.get(), &ChatListStore::chatClosed, store.get(),
                         [this](const QString &id) { announced << QStringLiteral("closed:") + id; });
        QObject::connect(store.get(), &ChatListStore::accessRevoked, store.get(),
                         [this](const QString &id) { announced << QStringLiteral("revoked:") + id; });
        // A move of c1 to workspace w2 is recorded as "moved:c1>w2".
        QObject::connect(store.get(), &ChatListStore::chatMoved, store.get(),
                         [this](const ChatMove &move) {
                             announced << QStringLiteral("moved:%1>%2").arg(move.chatId,
                                                                            move.newWorkspaceId);
                         });
        QObject::connect(store.get(), &ChatListStore::archiveChanged, store.get(),
                         [this](const QString &id) { announced << QStringLiteral("archive:") + id; });
        // Kept twice: whole in `departures` for its fields, and as text in `announced` to show its
        // order among the other signals.
        QObject::connect(store.get(), &ChatListStore::departures, store.get(),
                         [this](const ChatDeparture &departure) {
                             departures << departure;
                             announced << QStringLiteral("departure:%1:%2")
                                              .arg(departure.chatId, toName(departure.reason));
                         });
    }

    // Every scripted answer delivered and handled.
    static void settle()
    {
        // Handling one answer can start the next request, whose answer needs another turn of the
        // loop, so a single drain would stop too early.
        for (int round = 0; round < 6; ++round)
            drain();
    }

    void deliver(const Json &envelope) { rt.serverSends(frame(envelope)); }

    // load() against a first page (one sync page answers the catch-up, no threads of one's own).
    void loadWith(ChatListPage page, ChatSyncPage sync = syncPage())
    {
        // The answers are queued before load() starts asking. A page without an account cursor
        // leads to no sync call, and the sync answer then stays unused.
        api.onList.succeed(std::move(page));
        api.onSync.succeed(std::move(sync));
        api.onMyThreads.answerAlways([] { return ThreadPage{}; });
        test::waitFor(store->load());
        settle();
    }
    // A failed ASSERT leaves just this helper; the calling test carries on.
    void goLive(std::vector<ChatListItem> rows, qint64 sequence = 0)
    {
        loadWith(listPage(std::move(rows), std::nullopt, QStringLiteral("a0"), sequence));
        ASSERT_EQ(store->phase(), ChatListPhase::live);
    }

    QStringList ids() const
    {
        QStringList list;
        for (const ChatListItemPtr &row : store->items())
            list << row->id;
        return list;
    }
    std::optional<qint64> baseline() const { return ChatListStoreProbe::baseline(*store); }
    qsizetype buffered() const { return ChatListStoreProbe::buffered(*store); }
    // `revalidations`, the queued answers and the store's own state are left as they are; a test
    // that compares revalidations in several rounds must zero that counter itself.
    void forgetHistory()
    {
        notifications = 0;
        phases.clear();
        announced.clear();
        departures.clear();
        api.log.clear();
    }

    RealtimeHarness rt;
    FakeChatsApi api;
    // Read through a lambda whenever the store asks, so resetting it in the middle of a load takes
    // effect at the next question.
    std::optional<QString> token = kToken;
    int revalidations = 0;
    // While this is empty a revalidation finishes at once; once emplaced, it waits until the test
    // completes it.
    std::optional<Completer<>> revalidationHold;
    std::unique_ptr<ChatListStore> store;
    int notifications = 0;
    QList<ChatListPhase> phases;
    QStringList announced;
    QList<ChatDeparture> departures;
};

} // namespace quillora::test
