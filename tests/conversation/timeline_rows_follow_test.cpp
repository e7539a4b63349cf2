// The timeline's rows follow each change of the store by planning only the rows around it: after
// every step of long random runs of changes (live messages, edits, removals, pending copies
// sent, older pages above, days, runs of one sender, albums, rows marked as being deleted, the
// clock passing midnight and edit offers lapsing) the
// rows are exactly what planning every row from the store gives. And each row's family, which
// picks the pool of reused rows it is drawn from.

#include "conversation_messages.h"
#include "fake_clock.h"
#include "fake_socket_transport.h"
#include "fake_ws_ticket_source.h"

#include "core/net/qt_http_client.h"
#include "features/conversation/presentation/timeline_rows_model.h"
#include "features/messages/data/messages_api.h"
#include "features/messages/data/timeline_store.h"
#include "features/messages/domain/code_snippet.h"
#include "features/realtime/data/network_monitor.h"
#include "features/realtime/data/realtime_connection.h"

#include <QAbstractItemModelTester>
#include <QSet>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>
#include <random>

namespace quillora {

// Changes the store's messages as its own paths do, one journalled change at a time.
class TimelineStoreProbe {
public:
    static void put(TimelineStore &store, Message message) { store.m_messages.put(std::move(message)); }
    static void remove(TimelineStore &store, const QString &id) { store.m_messages.remove(id); }
    static void markDeleting(TimelineStore &store, const QString &id, bool deleting)
    {
        if (deleting)
            store.m_deleting.insert(id);
        else
            store.m_deleting.remove(id);
        store.m_messages.touch(id);
    }
    static void ready(TimelineStore &store) { store.m_phase = TimelinePhase::Ready; }
    static void notify(TimelineStore &store) { store.notify(); }
};

} // namespace quillora

namespace quillora::test {
namespace {

const QTimeZone kRowsZone("Europe/Moscow");

// Every test of this program that changes a timeline checks the followed rows too.
class CheckEveryFollow : public ::testing::Environment {
public:
    void SetUp() override { TimelineRowsModel::checkEveryFollow(true); }
};
[[maybe_unused]] const auto *const checkEveryFollow =
    ::testing::AddGlobalTestEnvironment(new CheckEveryFollow);

// A store with nothing behind it: no session, a socket that never connects.
struct OfflineTimeline {
    FakeClock clock;
    QtHttpClient http;
    MessagesApi api{QUrl("http://127.0.0.1:9"), http, clock};
    std::unique_ptr<RealtimeConnection> realtime;
    std::unique_ptr<TimelineStore> store;
    std::unique_ptr<TimelineRowsModel> rows;

    OfflineTimeline()
    {
        clock.setNow(moscow("2026-03-10 12:00"));
        RealtimeEnvironment environment;
        environment.transport = std::make_unique<FakeSocketTransport>();
        environment.network = std::make_unique<AlwaysOnlineNetworkMonitor>();
        realtime = std::make_unique<RealtimeConnection>(
            [] { return std::optional<QString>(); }, [] {}, [] {}, QUrl("wss://chat.example/ws"),
            false, std::make_unique<FakeWsTicketSource>(clock), clock, std::move(environment));
        TimelineStoreInputs inputs;
        inputs.chatId = QStringLiteral("c1");
        inputs.currentUserId = [] { return QStringLiteral("u1"); };
        inputs.sessionToken = [] { return std::optional<QString>(); };
        store = std::make_unique<TimelineStore>(api, *realtime, clock, std::move(inputs));
        TimelineStoreProbe::ready(*store);
        rows = std::make_unique<TimelineRowsModel>(clock);
        rows->setTimeZone(kRowsZone);
        TimelineRowsContext context;
        context.showsSenders = true;
        context.selfId = QStringLiteral("u1");
        rows->setContext(context);
        rows->rebind(store.get(), nullptr, nullptr, nullptr);
        QObject::connect(store.get(), &TimelineStore::messagesTouched, rows.get(),
                         &TimelineRowsModel::touch);
        QObject::connect(store.get(), &TimelineStore::changed, rows.get(),
                         &TimelineRowsModel::follow);
    }
    ~OfflineTimeline()
    {
        rows.reset();
        store->dispose();
        store.reset();
        realtime->dispose();
    }
};

// Random runs of changes, each step checked against a plan of every row.
struct ChangeRun {
    std::mt19937 random;
    OfflineTimeline &timeline;
    QStringList held; // oldest first, as far as the run knows
    QStringList pending;
    qint64 newestSequence = 1000;
    qint64 oldestSequence = 1000;
    Instant newestTime = moscow("2026-03-08 09:00");
    Instant oldestTime = moscow("2026-03-08 09:00");
    int made = 0;
    QString lastSender = QStringLiteral("u2");
    QString lastAlbum;

    int pick(int below) { return std::uniform_int_distribution<int>(0, below - 1)(random); }
    bool chance(int percent) { return pick(100) < percent; }

    QString sender()
    {
        static const char *const people[] = {"u1", "u2", "u3"};
        if (chance(60))
            return lastSender; // runs of one sender
        lastSender = QString::fromLatin1(people[pick(3)]);
        return lastSender;
    }

    Json content()
    {
        const int kind = pick(100);
        if (kind < 15) {
            // Albums: mostly the one before, so that adjacent items group.
            if (lastAlbum.isEmpty() || chance(30))
                lastAlbum = QStringLiteral("album-%1").arg(made);
            return photoContent(qPrintable(lastAlbum));
        }
        if (kind < 20)
            return photoContent(nullptr);
        if (kind < 24)
            return systemContent("member_joined");
        if (kind < 27)
            return systemContent("chat_created"); // no row and no divider
        return textContent("текст");
    }

    Message make(qint64 sequence, Instant at)
    {
        const QString id = QStringLiteral("m%1").arg(++made);
        const Json body = content();
        Message message = test::message(qPrintable(id), "", at, body, sequence);
        message.senderId = body["type"] == "system" ? QString() : sender();
        return message;
    }

    Duration gap()
    {
        // Mostly minutes; now and then across a midnight or several days.
        if (chance(8))
            return std::chrono::hours(10 + pick(40));
        return std::chrono::minutes(1 + pick(30));
    }

    void append()
    {
        newestTime = newestTime + gap();
        const Message message = make(++newestSequence, newestTime);
        held.append(message.id);
        TimelineStoreProbe::put(*timeline.store, message);
    }

    void olderPage()
    {
        const int size = 1 + pick(20);
        QStringList page;
        for (int i = 0; i < size; ++i) {
            oldestTime = oldestTime - gap();
            const Message message = make(--oldestSequence, oldestTime);
            page.prepend(message.id);
            TimelineStoreProbe::put(*timeline.store, message);
        }
        held = page + held;
    }

    QString anyHeld() { return held.isEmpty() ? QString() : held[pick(int(held.size()))]; }

    void edit()
    {
        const QString id = anyHeld();
        const Message *message = id.isEmpty() ? nullptr : timeline.store->messageById(id);
        if (!message)
            return;
        Message edited = *message;
        edited.revision += 1;
        edited.editedAt = newestTime;
        if (chance(30) && !edited.isSystem())
            edited.senderId = sender(); // breaks or joins a run (and an album)
        TimelineStoreProbe::put(*timeline.store, std::move(edited));
    }

    void removeOne()
    {
        const QString id = anyHeld();
        if (id.isEmpty())
            return;
        held.removeOne(id);
        TimelineStoreProbe::remove(*timeline.store, id);
    }

    void sendOwn()
    {
        // A pending copy stands after every sequenced message until the server numbers it.
        newestTime = newestTime + std::chrono::minutes(1);
        Message copy = make(0, newestTime);
        copy.sequence.reset();
        copy.senderId = QStringLiteral("u1");
        copy.delivery = MessageDelivery::Pending;
        pending.append(copy.id);
        TimelineStoreProbe::put(*timeline.store, std::move(copy));
    }

    void confirmOwn()
    {
        if (pending.isEmpty())
            return;
        const QString id = pending.takeFirst();
        const Message *copy = timeline.store->messageById(id);
        if (!copy)
            return;
        Message sent = *copy;
        sent.sequence = ++newestSequence;
        sent.delivery = MessageDelivery::Stored;
        held.append(id);
        TimelineStoreProbe::put(*timeline.store, std::move(sent));
    }

    void deleting()
    {
        const QString id = anyHeld();
        if (!id.isEmpty())
            TimelineStoreProbe::markDeleting(*timeline.store, id, chance(50));
    }

    void step()
    {
        // One to three changes per notification, as a burst of events brings them.
        for (int changes = 1 + pick(3); changes > 0; --changes) {
            const int what = pick(100);
            if (what < 45)
                append();
            else if (what < 55)
                edit();
            else if (what < 65)
                removeOne();
            else if (what < 75)
                sendOwn();
            else if (what < 85)
                confirmOwn();
            else if (what < 92)
                olderPage();
            else if (what < 98)
                deleting();
            else
                timeline.clock.advance(std::chrono::hours(1 + pick(30))); // days and edit offers lapse
        }
        TimelineStoreProbe::notify(*timeline.store);
    }
};

TEST(TimelineRowsFollow, EveryChangeLeavesTheRowsAPlanOfEveryRowWouldGive)
{
    struct Case {
        const char *name;
        unsigned seed;
        int steps;
        int startWith; // messages held before the run
    };
    const Case cases[] = {
        {"from an empty chat", 1, 150, 0},
        {"on a long chat", 2, 120, 300},
        {"another long chat", 3, 120, 300},
        {"a short chat", 4, 150, 10},
        {"many small steps", 5, 200, 40},
    };
    // Each step is checked here, with a message saying which.
    struct ChecksHere {
        ChecksHere() { TimelineRowsModel::checkEveryFollow(false); }
        ~ChecksHere() { TimelineRowsModel::checkEveryFollow(true); }
    } checksHere;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        OfflineTimeline timeline;
        QAbstractItemModelTester tester(timeline.rows.get(),
                                        QAbstractItemModelTester::FailureReportingMode::Warning);
        ChangeRun run{std::mt19937(c.seed), timeline};
        for (int i = 0; i < c.startWith; ++i)
            run.append();
        TimelineStoreProbe::notify(*timeline.store);
        ASSERT_TRUE(timeline.rows->matchesFullPlan());
        for (int step = 0; step < c.steps; ++step) {
            run.step();
            ASSERT_TRUE(timeline.rows->matchesFullPlan()) << "after step " << step;
            // Every held message is found in the row that shows it.
            const QString id = run.anyHeld();
            if (const Message *message = id.isEmpty() ? nullptr : timeline.store->messageById(id)) {
                const int row = timeline.rows->rowShowing(id);
                if (!message->isSystem()) {
                    ASSERT_GE(row, 0) << qPrintable(id);
                    const TimelineListRow *shown = timeline.rows->rowAt(row);
                    ASSERT_TRUE(shown->key == id || shown->albumIds.contains(id));
                }
            }
        }
    }
}

TEST(TimelineRowsFollow, ALiveMessageOnALongChatIsOneInsertAndTouchesOnlyItsNeighbours)
{
    OfflineTimeline timeline;
    ChangeRun run{std::mt19937(7), timeline};
    for (int i = 0; i < 2000; ++i)
        run.append();
    TimelineStoreProbe::notify(*timeline.store);
    QSignalSpy inserted(timeline.rows.get(), &QAbstractItemModel::rowsInserted);
    QSignalSpy changed(timeline.rows.get(), &QAbstractItemModel::dataChanged);
    QSignalSpy removed(timeline.rows.get(), &QAbstractItemModel::rowsRemoved);
    run.lastSender = QStringLiteral("u3");
    run.newestTime = run.newestTime + std::chrono::minutes(1);
    Message live = run.make(++run.newestSequence, run.newestTime);
    live.content = MessageContent::fromJson(textContent("новое"));
    TimelineStoreProbe::put(*timeline.store, live);
    TimelineStoreProbe::notify(*timeline.store);
    ASSERT_EQ(inserted.count(), 1);
    EXPECT_EQ(inserted[0][1].toInt(), 0);
    EXPECT_EQ(removed.count(), 0);
    // At most the row before it, whose run may now continue.
    EXPECT_LE(changed.count(), 1);
    EXPECT_TRUE(timeline.rows->matchesFullPlan());
}

// The list keeps one pool of reused rows per family: two message rows share a family exactly
// when their bubbles draw the same body, beside a group's avatar column or not (one's own
// message and someone else's alike), and a divider, a notice and the top of the history each
// have one of their own.
TEST(TimelineRowsFollow, RowsShareAFamilyExactlyWhenTheyDrawTheSameBody)
{
    OfflineTimeline timeline;
    const Instant at = moscow("2026-03-10 09:00");
    qint64 sequence = 0;
    const auto put = [&](const char *id, const char *sender, Json content) {
        ++sequence;
        Message m = message(id, sender, at + std::chrono::minutes(sequence), std::move(content),
                            sequence);
        TimelineStoreProbe::put(*timeline.store, m);
        return m;
    };
    const auto photo = [](const char *album) {
        Json content = photoContent(album);
        content["data"].update(Json{{"attachmentId", "a1"}, {"fileName", "photo.jpg"},
                                    {"mimeType", "image/jpeg"}, {"byteSize", 1000},
                                    {"url", "https://files.example/a1"}, {"width", 800},
                                    {"height", 600}});
        return content;
    };
    const QByteArray longText = QByteArray("Длинный текст о планах. ").repeated(12);
    put("own-text", "u1", textContent("привет"));
    put("text", "u2", textContent("как дела"));
    put("other-text", "u3", textContent("отлично"));
    put("long", "u2", textContent(longText.constData()));
    put("emoji", "u2", textContent("👍🎉"));
    put("own-emoji", "u1", textContent("🎉"));
    Message snippet = put("snippet", "u2", textContent(""));
    snippet.content = MessageContent::fromSnippet(
        CodeSnippet{QStringLiteral("main.cpp"), QStringLiteral("cpp"), QStringLiteral("int main();")});
    TimelineStoreProbe::put(*timeline.store, snippet);
    Message deleted = put("deleted", "u2", textContent("было"));
    deleted.deletedAt = deleted.createdAt;
    TimelineStoreProbe::put(*timeline.store, deleted);
    put("photo", "u2", photo(nullptr));
    put("own-photo", "u1", photo(nullptr));
    put("album-1", "u3", photo("A"));
    put("album-2", "u3", photo("A"));
    put("notice", "", systemContent("member_left"));
    TimelineStoreProbe::notify(*timeline.store);

    const TimelineRowsModel &rows = *timeline.rows;
    struct Seen {
        QString kind;
        QString body;
        int family;
    };
    std::vector<Seen> seen;
    for (int r = 0; r < rows.count(); ++r) {
        const QModelIndex index = rows.index(r);
        seen.push_back({index.data(TimelineRowsModel::KindRole).toString(),
                        index.data(TimelineRowsModel::BubbleRole).toMap().value("body").toString(),
                        index.data(TimelineRowsModel::FamilyRole).toInt()});
    }
    const QStringList kinds = [&] {
        QStringList out;
        for (const Seen &s : seen)
            out << s.kind;
        return out;
    }();
    ASSERT_TRUE(kinds.contains("day") && kinds.contains("notice") && kinds.contains("top")
                && kinds.contains("album"));
    // Bubbles on both sides: one's own beside no column, the others' beside the avatar column.
    QSet<bool> sides;
    for (int r = 0; r < rows.count(); ++r)
        if (rows.index(r).data(TimelineRowsModel::KindRole).toString() == QLatin1String("message"))
            sides.insert(rows.index(r).data(TimelineRowsModel::GroupRowRole).toBool());
    ASSERT_EQ(sides.size(), 2);
    for (const Seen &a : seen) {
        for (const Seen &b : seen) {
            const bool bubbles = a.body.size() > 0 && b.body.size() > 0;
            const bool alike = bubbles ? a.body == b.body : a.kind == b.kind;
            EXPECT_EQ(a.family == b.family, alike)
                << qPrintable(a.kind + "/" + a.body + " and " + b.kind + "/" + b.body);
        }
    }
}

} // namespace
} // namespace quillora::test
