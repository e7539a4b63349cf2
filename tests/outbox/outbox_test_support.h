#pragma once
// Shared set-up of the outbox tests: a cache file in a temporary folder, the store over it with
// a fake clock, and helpers that enqueue, claim and read rows.

#include "cache/cache_test_support.h"
#include "core/identity/uuid_v7_generator.h"
#include "features/outbox/data/durable_outbox_store.h"

#include <gtest/gtest.h>

#include <vector>

namespace quillora::test {

inline const QString kOwner = QStringLiteral("app-outbox-worker-0");

class OutboxTest : public ::testing::Test {
protected:
    void SetUp() override { open(); }
    void TearDown() override { close(); }

    // The worker dies and the next run opens the same file.
    void restartWorker()
    {
        close();
        open();
    }
    // The partition fenced and deleted and a fresh one resumed in its place: each case of a table
    // starts from an empty outbox in the same file.
    void startOverInAFreshPartition()
    {
        test::waitFor(store->fence(partition));
        test::waitFor(store->deletePartition(partition));
        partition = test::waitFor(
            store->resume(QStringLiteral("s1"), QStringLiteral("u1"), QStringLiteral("w1")));
    }
    void open()
    {
        cache = test::waitFor(CacheDatabase::open(folder.locator(), clock));
        ASSERT_TRUE(cache);
        store = std::make_unique<DurableOutboxStore>(*cache, clock);
        partition = test::waitFor(
            store->resume(QStringLiteral("s1"), QStringLiteral("u1"), QStringLiteral("w1")));
    }
    void close()
    {
        store.reset();
        test::waitFor(cache->close());
    }

    SqliteDatabase &db() { return *cache->database(); }
    qint64 count(const QString &sql) { return countRows(db(), sql); }
    // Runs statements directly on the file, as another build or a crash would have left it.
    void exec(const QString &sql)
    {
        test::waitFor(db().run([sql](SqliteConnection &c) { c.exec(sql); }));
    }

    DurableOutboxOperation message(const QString &chatId, QStringList dependencies = {},
                                   std::optional<OutboxPartition> in = {})
    {
        return test::waitFor(store->enqueue(QStringLiteral("fp"), OutboxKind::Message,
                                            in.value_or(partition),
                                            QStringLiteral("{\"text\":\"hi\"}"), newUuidV7(),
                                            {.chatId = chatId, .dependencies = dependencies}));
    }
    DurableOutboxOperation attachment(std::optional<OutboxPartition> in = {})
    {
        return test::waitFor(
            store->enqueue(QStringLiteral("fa"), OutboxKind::Attachment, in.value_or(partition),
                           QStringLiteral("{\"fileName\":\"a.png\"}"), newUuidV7()));
    }
    QList<DurableOutboxOperation> claim(int attachmentSlots, int freeSlots,
                                        std::optional<OutboxPartition> in = {})
    {
        return test::waitFor(
            store->claim(attachmentSlots, freeSlots, clock.now(), kOwner, in.value_or(partition)));
    }
    DurableOutboxOperation get(const QString &operationId, std::optional<OutboxPartition> in = {})
    {
        auto operation = test::waitFor(store->get(in.value_or(partition), operationId));
        if (!operation)
            throw std::runtime_error("no such operation");
        return *operation;
    }
    // Sets columns of a row directly ("state = 'sent', attempt = 1").
    void setRow(const QString &operationId, const QString &assignments)
    {
        test::waitFor(db().run([operationId, assignments](SqliteConnection &c) {
            c.execute(QStringLiteral("UPDATE durable_outbox_operations SET ") + assignments
                          + QStringLiteral(" WHERE operation_id = ?"),
                      {operationId});
        }));
    }

    CacheFolder folder;
    FakeClock clock{Instant::fromMillis(1'767'225'600'000)};
    std::shared_ptr<CacheDatabase> cache;
    std::unique_ptr<DurableOutboxStore> store;
    OutboxPartition partition;
};

// The identifiers of `operations`, in order.
inline QStringList idsOf(const QList<DurableOutboxOperation> &operations)
{
    QStringList ids;
    for (const auto &operation : operations)
        ids << operation.operationId;
    return ids;
}

// The failure of a task as text: "<type>: <what>" for the families the outbox raises.
template<typename T>
QString failureOf(QCoro::Task<T> task)
{
    try {
        test::waitFor(std::move(task));
    } catch (const OutboxFencedException &) {
        return QStringLiteral("fenced");
    } catch (const OutboxLeaseLostException &) {
        return QStringLiteral("lease lost");
    } catch (const std::exception &error) {
        return QString::fromUtf8(error.what());
    }
    return QString();
}

} // namespace quillora::test
