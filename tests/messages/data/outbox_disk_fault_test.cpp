// Unsent messages through a full disk and a damaged cache file: the real cache file opened as
// the application opens it, the durable outbox and its runtime against the fake server, on the
// fake clock, with a SQLite file system that fails writes as a full disk does. Each start is one
// open of the file; whatever happens to the disk or the file, once the disk has recovered every
// message enqueued before reaches the server exactly once.

#include "cache/cache_test_support.h"
#include "core/identity/uuid_v7_generator.h"
#include "features/cache/data/cache_schema.h"
#include "faulty_sqlite_vfs.h"
#include "features/messages/data/message_outbox_runtime.h"
#include "features/messages/data/message_outbox_transport.h"
#include "features/outbox/data/durable_outbox_store.h"
#include "features/outbox/data/outbox_transport_router.h"
#include "messages_fixture.h"

#include <QFile>

#include <sqlite3.h>

using namespace quillora;
using namespace quillora::test;

namespace {

const QString kChatPath = QStringLiteral("/v1/chats/c1/messages");

class OutboxDiskFaultTest : public MessagesFixture {
protected:
    void SetUp() override { state.addChat(QStringLiteral("c1"), {QStringLiteral("u1"), QStringLiteral("u2")}); }
    void TearDown() override
    {
        disk.heal();
        stop();
    }

    // One start of the client: the cache file opened, and with it the account's outbox running.
    const CacheOpening &start()
    {
        opening = test::waitFor(CacheDatabase::openReporting(folder.locator(), clock));
        if (!opening.database)
            return opening;
        store = std::make_unique<DurableOutboxStore>(*opening.database, clock);
        partition = test::waitFor(
            store->resume(QStringLiteral("s1"), QStringLiteral("u1"), QStringLiteral("w1")));
        runtime = std::make_unique<MessageOutboxRuntime>(
            [] {}, partition, router, *store, transport, QStringLiteral("app-outbox-worker-0"),
            clock, [] { return 0.5; });
        test::waitFor(runtime->waitForDrain());
        return opening;
    }
    void stop()
    {
        if (runtime)
            test::waitFor(runtime->dispose());
        runtime.reset();
        store.reset();
        if (opening.database)
            test::waitFor(opening.database->close());
        opening = {};
    }

    QString enqueue(const QString &text)
    {
        const QString id = newUuidV7();
        test::waitFor(runtime->enqueue(QStringLiteral("c1"), id, clock.now(),
                                 MessageOutboxPayload::ofText(text)));
        return id;
    }
    // Pumps until nothing of the chat waits in the outbox.
    bool sendAll()
    {
        return runUntil([&] {
            runtime->wake();
            test::waitFor(runtime->waitForDrain());
            settle();
            return test::waitFor(runtime->pendingForChat(QStringLiteral("c1"))).isEmpty();
        });
    }
    // How many messages the server holds under this client-chosen id.
    int received(const QString &id)
    {
        int count = 0;
        for (const FakeMessage &message : state.chats.first().messages)
            count += message.id == id || message.clientId == id ? 1 : 0;
        return count;
    }
    // Three messages left unsent: the session had lapsed, so they wait for the next start.
    QStringList enqueueUnsent()
    {
        heldToken.reset();
        QStringList ids;
        for (const char *text : {"первое", "второе", "третье"})
            ids << enqueue(QString::fromUtf8(text));
        test::waitFor(runtime->waitForDrain());
        settle();
        heldToken = token;
        return ids;
    }
    bool quarantined() const { return folder.files().join(u' ').contains(QStringLiteral(".broken-")); }

    CacheFolder folder;
    FaultySqliteVfs &disk = FaultySqliteVfs::installed();
    MessageOutboxTransport transport{api, tokenProvider()};
    OutboxTransportRouter router{transport};
    CacheOpening opening;
    std::unique_ptr<DurableOutboxStore> store;
    OutboxPartition partition;
    std::unique_ptr<MessageOutboxRuntime> runtime;
};

// The file as the build before the newest schema step left it: that step's objects removed
// and the version set back, everything else (the outbox among it) kept.
void asLeftByTheBuildBefore(const QString &path)
{
    buildFile(path, [](SqliteConnection &c) {
        c.exec(QStringLiteral("DROP TRIGGER chats_threads_follow_parent;"
                              "DROP INDEX chats_by_parent;"
                              "ALTER TABLE chats DROP COLUMN parent_chat_id;"));
        c.setUserVersion(kCacheSchemaVersion - 1);
    });
}

// Where the timeline table's root page lies in the file: its offset and length.
std::pair<qint64, qint64> timelinePage(SqliteDatabase &database)
{
    return test::waitFor(database.run([](SqliteConnection &c) {
        const qint64 page = std::get<qint64>(c.scalar(
            QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = 'messages'")));
        const qint64 size = std::get<qint64>(c.scalar(QStringLiteral("PRAGMA page_size")));
        return std::pair<qint64, qint64>((page - 1) * size, size);
    }));
}

// Fills that page with noise: the outbox's tables stay readable.
void damage(const QString &path, std::pair<qint64, qint64> page)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.seek(page.first));
    file.write(QByteArray(int(page.second), char(0x5a)));
}

} // namespace

TEST_F(OutboxDiskFaultTest, EveryUnsentMessageIsSentOnceAfterTheDiskWasFullDuringAnUpdate)
{
    ASSERT_TRUE(start().database);
    const QStringList unsent = enqueueUnsent();
    stop();
    asLeftByTheBuildBefore(folder.databasePath());

    // The new build's first start meets a full disk while it migrates the file: the file is
    // kept as it is and this start runs without the cache.
    disk.failWrites(SQLITE_FULL);
    const CacheOpening &full = start();
    EXPECT_FALSE(full.database);
    ASSERT_TRUE(full.unavailable);
    EXPECT_TRUE(full.unavailable->diskFull());
    EXPECT_FALSE(quarantined());
    EXPECT_TRUE(folder.events().contains(QStringLiteral("cache.unavailable reason=disk_full sqlite=13")));
    stop();

    disk.heal();
    ASSERT_TRUE(start().database);
    ASSERT_TRUE(sendAll());
    for (const QString &id : unsent)
        EXPECT_EQ(received(id), 1) << id.toStdString();
    EXPECT_EQ(server.requestCount(kChatPath, "POST"), 3);
}

TEST_F(OutboxDiskFaultTest, EveryUnsentMessageIsSentOnceAfterTheFileWasDamagedOnAFullDisk)
{
    ASSERT_TRUE(start().database);
    const QString early = enqueue(QStringLiteral("до поломки"));
    ASSERT_TRUE(sendAll());
    const QStringList unsent = enqueueUnsent();
    const auto page = timelinePage(*opening.database->database());
    stop();
    damage(folder.databasePath(), page);

    // The damaged file is moved aside, but the disk is full: the fresh file cannot be built,
    // and the unsent messages wait in the moved copy.
    disk.failWrites(SQLITE_FULL);
    const CacheOpening &full = start();
    EXPECT_FALSE(full.database);
    ASSERT_TRUE(full.unavailable);
    EXPECT_TRUE(full.unavailable->diskFull());
    EXPECT_TRUE(quarantined());
    stop();

    // Space was freed: the next start carries the copy's outbox into the fresh file.
    disk.heal();
    ASSERT_TRUE(start().database);
    EXPECT_FALSE(opening.database->hasStrandedOutbox());
    ASSERT_TRUE(sendAll());
    for (const QString &id : unsent)
        EXPECT_EQ(received(id), 1) << id.toStdString();
    EXPECT_EQ(received(early), 1);
    EXPECT_EQ(server.requestCount(kChatPath, "POST"), 4);

    // A later start does not carry the copy again.
    stop();
    ASSERT_TRUE(start().database);
    EXPECT_TRUE(test::waitFor(runtime->pendingForChat(QStringLiteral("c1"))).isEmpty());
    EXPECT_EQ(server.requestCount(kChatPath, "POST"), 4);
}
