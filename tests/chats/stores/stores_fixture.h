/*
 * Builds the surroundings a store test needs and records what the stores' models emit.
 * `StoresTest` owns the clock, the fake API and a connection made by `idleConnection` from fake
 * parts, and hands out callbacks that read or count its own fields. Tests make rows, pages and
 * failures with the small builders, then push events through `deliver`, which emits them straight
 * from the connection. `ModelWatch` attaches to a model before the changes under test and tallies
 * its signals.
 */
#pragma once
// The pane stores against the scriptable chats client, on the fake clock, with a realtime
// connection that never opens: tests hand its subscribers events directly. List models are
// watched by QAbstractItemModelTester, and their signals counted.

#include "auth/qt_printers.h"
#include "fake_clock.h"
#include "event_loop.h"
#include "fake_chats_api.h"
#include "core/util/load_phase.h"
#include "fake_network_monitor.h"
#include "fake_socket_transport.h"
#include "fake_ws_ticket_source.h"
#include "features/realtime/data/realtime_connection.h"
#include "pending.h"

#include <QAbstractItemModelTester>

#include <gtest/gtest.h>

#include <memory>

namespace quillora {
// GoogleTest finds this through the namespace of the argument's type, which is why it sits in
// `quillora` and not in `quillora::test`.
inline void PrintTo(LoadPhase phase, std::ostream *out)
{
    *out << toName(phase).toStdString();
}
} // namespace quillora

namespace quillora::test {

inline std::unique_ptr<RealtimeConnection> idleConnection(FakeClock &clock)
{
    RealtimeEnvironment environment;
    environment.transport = std::make_unique<FakeSocketTransport>();
    environment.network = std::make_unique<FakeNetworkMonitor>();
    // Returns the upper bound instead of a random number, so whatever is drawn from it is
    // repeatable: a bound of 500 gives 500.
    environment.random = [](qint64 maxInclusive) { return maxInclusive; };
    return std::make_unique<RealtimeConnection>(
        [] { return std::optional<QString>(QStringLiteral("s1")); }, [] {}, [] {},
        QUrl(QStringLiteral("wss://chat.example.com/ws")), false,
        std::make_unique<FakeWsTicketSource>(clock), clock, std::move(environment));
}

// Hands `envelope` to every subscriber of the connection's events.
inline void deliver(RealtimeConnection &realtime, const Json &envelope)
{
    const auto event = SocketEvent::tryFrom(envelope);
    // A fatal assertion only leaves this function, so the calling test runs on, already marked as
    // failed. It also needs the function to return void.
    ASSERT_TRUE(event) << writeCompact(envelope);
    emit realtime.events(*event);
}

// An event of one chat's scope.
inline Json chatEvent(const char *type, const char *chatId, Json data = Json::object())
{
    // `chatEvent("x", "c1")` gives type "x", scope {"type": "chat", "id": "c1"} and, by default,
    // an empty object as data rather than null.
    return Json{{"type", type}, {"scope", {{"type", "chat"}, {"id", chatId}}}, {"data", std::move(data)}};
}

inline ChatsApiException chatsFailure(const char *message, const char *code = nullptr)
{
    // A null `code` becomes an empty optional, which keeps "no code" distinct from an empty one.
    return ChatsApiException(QString::fromUtf8(message), std::nullopt,
                             code ? std::optional<QString>(QString::fromUtf8(code)) : std::nullopt);
}

inline ChatListItem chatRow(const QString &id, const QString &title = {})
{
    // An empty title falls back to the id, so rows built from ids alone still have a title to
    // compare.
    return ChatListItem::fromJson(Json{{"id", toStd(id)}, {"type", "group"}, {"title", toStd(title.isEmpty() ? id : title)}});
}

inline ChatListPage chatPage(const QStringList &ids, std::optional<QString> next = std::nullopt)
{
    ChatListPage page;
    for (const QString &id : ids)
        page.items.push_back(chatRow(id));
    page.nextCursor = std::move(next);
    return page;
}

inline ThreadPage threadPage(const QStringList &ids, std::optional<QString> next = std::nullopt)
{
    ThreadPage page;
    for (const QString &id : ids)
        page.items.push_back(ChatListItem::fromJson(
            Json{{"id", toStd(id)}, {"type", "thread"}, {"title", toStd(id)}}));
    page.nextCursor = std::move(next);
    return page;
}

inline QStringList idsOf(const std::vector<ChatListItem> &items)
{
    QStringList ids;
    for (const ChatListItem &item : items)
        ids << item.id;
    return ids;
}

// What a list model told its views.
struct ModelWatch {
    // The tester runs in fatal mode, so a broken model contract aborts the test process instead of
    // failing one check. The lambdas below hold this watch's address while their connections last
    // as long as the model, so the watch has to stay alive while the model still emits.
    explicit ModelWatch(QAbstractItemModel *model)
        : tester(model, QAbstractItemModelTester::FailureReportingMode::Fatal)
    {
        QObject::connect(model, &QAbstractItemModel::rowsInserted, model,
                         [this](const QModelIndex &, int first, int last) {
                             // `last` is inclusive: rows 2 to 4 add 3.
                             inserted += last - first + 1;
                         });
        QObject::connect(model, &QAbstractItemModel::rowsRemoved, model,
                         [this](const QModelIndex &, int first, int last) {
                             removed += last - first + 1;
                         });
        // Counts signals, not rows: a block moved in one step adds 1.
        QObject::connect(model, &QAbstractItemModel::rowsMoved, model, [this] { ++moved; });
        QObject::connect(model, &QAbstractItemModel::dataChanged, model,
                         [this](const QModelIndex &, const QModelIndex &, const QList<int> &roles) {
                             // One signal may span several rows and still adds 1. Its role list is
                             // stored in step with the count, so `changedRoles.at(0)` belongs to
                             // the first change since `clear`.
                             ++changed;
                             changedRoles.append(roles);
                         });
        QObject::connect(model, &QAbstractItemModel::modelReset, model, [this] { ++resets; });
        // Layout changes count as resets too, so expecting zero resets rules out both.
        QObject::connect(model, &QAbstractItemModel::layoutChanged, model, [this] { ++resets; });
    }
    void clear()
    {
        inserted = removed = moved = changed = resets = 0;
        changedRoles.clear();
    }

    QAbstractItemModelTester tester;
    int inserted = 0;
    int removed = 0;
    int moved = 0;
    int changed = 0;
    int resets = 0;
    QList<QList<int>> changedRoles;
};

// Lets every queued answer and resumption run, however many turns they chain over.
inline void settle()
{
    for (int i = 0; i < 8; ++i)
        drain();
}

// The values of one role down a model's rows.
inline QStringList column(const QAbstractItemModel &model, int role)
{
    QStringList values;
    // Reads only top-level rows in column 0. A value that has no string form yields an empty
    // string, so the positions still match the rows.
    for (int row = 0; row < model.rowCount(); ++row)
        values << model.data(model.index(row, 0), role).toString();
    return values;
}

class StoresTest : public ::testing::Test {
protected:
    FakeClock clock;
    FakeChatsApi api;
    // Built from `clock`, so it must be declared after it: members are initialised in declaration
    // order and destroyed in reverse. Its own token getter is fixed to "s1" and doesn't follow
    // `session`.
    std::unique_ptr<RealtimeConnection> realtime = idleConnection(clock);
    std::optional<QString> session = QStringLiteral("s1");
    int accessLost = 0;
    int revalidations = 0;

    std::function<std::optional<QString>()> tokenGetter()
    {
        // Reads `session` at each call, so a test can change or empty it after handing the getter
        // over. The getter must not outlive the fixture.
        return [this] { return session; };
    }
    std::function<QCoro::Task<>()> revalidator()
    {
        // Nothing is awaited in the body, so a call completes without suspending and the count has
        // already risen when it returns.
        return [this]() -> QCoro::Task<> {
            ++revalidations;
            co_return;
        };
    }
};

} // namespace quillora::test
