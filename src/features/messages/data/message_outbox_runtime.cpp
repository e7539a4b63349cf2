#include "features/messages/data/message_outbox_runtime.h"

#include "core/async/spawn.h"
#include "core/util/sha256_hex.h"
#include "features/messages/data/message_outbox_transport.h"
#include "features/outbox/data/durable_outbox_store.h"

#include <QLoggingCategory>
#include <QPointer>

#include <coroutine>

Q_LOGGING_CATEGORY(lcMessageOutbox, "quillora.outbox.runtime")

namespace quillora {

namespace {

// One turn of the event loop: what was queued meanwhile runs first.
struct EventLoopTurn {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle) const { detail::resumeLater(handle); }
    void await_resume() const noexcept { }
};

QCoro::Task<> consumeCarriedUpload(DurableOutboxStore &store, OutboxPartition partition,
                                   QString operationId,
                                   MessageOutboxRuntime::MarkConsumed markConsumed)
{
    try {
        const QStringList dependencies = co_await store.dependencies(partition, operationId);
        // A message carries at most one upload: its first dependency.
        if (!dependencies.isEmpty())
            co_await markConsumed(dependencies.first());
    } catch (...) {
    }
}

} // namespace

MessageOutboxRuntime::MessageOutboxRuntime(std::function<void()> onSessionInvalid,
                                           OutboxPartition partition, OutboxTransport &router,
                                           DurableOutboxStore &store,
                                           MessageOutboxTransport &transport, QString workerId,
                                           Clock &clock, OutboxJitter jitter, QObject *parent)
    : QObject(parent),
      m_partition(partition),
      m_store(store),
      m_transport(transport),
      m_clock(clock),
      m_scheduler(std::make_unique<OutboxScheduler>(std::move(onSessionInvalid), partition, store,
                                                    router, std::move(workerId), clock,
                                                    std::move(jitter)))
{
    m_commitForwarding += connect(&transport, &MessageOutboxTransport::commits, this,
                                  &MessageOutboxRuntime::commits, Qt::DirectConnection);
    m_wakeTimer = m_clock.periodic(kWakePeriod, this, [this] { wake(); });
    wake();
}

MessageOutboxRuntime::~MessageOutboxRuntime() = default;

QCoro::Task<DurableOutboxOperation> MessageOutboxRuntime::enqueue(QString chatId,
                                                                  QString resourceId, Instant now,
                                                                  MessageOutboxPayload payload,
                                                                  QStringList dependencies)
{
    const QString text = payload.encode();
    const QString fingerprint = sha256Hex(text);
    QPointer<MessageOutboxRuntime> self(this);
    const OutboxEnqueueOptions options{.chatId = chatId, .dependencies = dependencies, .now = now};
    const DurableOutboxOperation operation = co_await m_store.enqueue(
        fingerprint, OutboxKind::Message, m_partition, text, resourceId, options);
    if (self) {
        // The operation is written: a failure to read the list back must not make the caller
        // believe otherwise (a send reported as refused would be sent anyway).
        try {
            co_await self->publish();
        } catch (const std::exception &error) {
            qCWarning(lcMessageOutbox, "publishing the outbox after an enqueue failed: %s",
                      error.what());
        }
    }
    co_return operation;
}

void MessageOutboxRuntime::wake()
{
    if (m_draining || m_disposed)
        return;
    m_draining = true;
    m_lastDrain = SharedTask<>(drain());
}

void MessageOutboxRuntime::sessionRenewed()
{
    m_scheduler->resumeAfterSessionRenewal();
    wake();
}

QCoro::Task<> MessageOutboxRuntime::drain()
{
    QPointer<MessageOutboxRuntime> self(this);
    OutboxScheduler &scheduler = *m_scheduler;
    try {
        // Claimed operations run in the background, so passes go on until nothing more can be
        // claimed; the list goes out once everything started here has ended. A pass that finds
        // every slot taken claims nothing although more is due: once the running operations
        // have ended, one more pass looks again, so a backlog goes out at the speed of the
        // server instead of four operations per timer wake.
        for (;;) {
            const int claimed = co_await scheduler.tick();
            if (!self)
                co_return;
            if (claimed == 0) {
                if (scheduler.running() == 0)
                    break;
                co_await scheduler.waitForIdle();
                if (!self)
                    co_return;
                if (co_await scheduler.tick() == 0)
                    break;
                if (!self)
                    co_return;
            }
            co_await EventLoopTurn();
            if (!self)
                co_return;
        }
        co_await scheduler.waitForIdle();
        if (!self)
            co_return;
        co_await purgeIfDue();
        if (!self)
            co_return;
        co_await publish();
    } catch (const std::exception &error) {
        qCWarning(lcMessageOutbox, "an outbox drain failed: %s", error.what());
        if (self)
            self->m_draining = false;
        throw;
    }
    if (self)
        m_draining = false;
}

QCoro::Task<> MessageOutboxRuntime::publish()
{
    if (m_changesClosed)
        co_return;
    // Read before the list: a write that lands in between is published again next time.
    const quint64 revision = m_store.revision();
    if (m_publishedRevision && *m_publishedRevision >= revision)
        co_return;
    QPointer<MessageOutboxRuntime> self(this);
    const auto operations = co_await m_store.listUnfinished(m_partition);
    if (!self || m_changesClosed)
        co_return;
    if (m_publishedRevision && *m_publishedRevision >= revision)
        co_return; // a newer list went out meanwhile
    m_publishedRevision = revision;
    emit changes(operations);
}

QCoro::Task<> MessageOutboxRuntime::purgeIfDue()
{
    const Instant now = m_clock.now();
    if (m_nextPurgeAt && now < *m_nextPurgeAt)
        co_return;
    m_nextPurgeAt = now + kPurgePeriod;
    QPointer<MessageOutboxRuntime> self(this);
    try {
        const int purged =
            co_await m_store.purgeFinished(m_partition, now - kFinishedRetention, kPurgeBatch);
        // A full batch leaves more behind: the next drain goes on with it.
        if (self && purged >= kPurgeBatch)
            m_nextPurgeAt = now;
    } catch (const std::exception &error) {
        // Housekeeping: a failure waits for the next period and fails no drain.
        qCWarning(lcMessageOutbox, "purging finished outbox operations failed: %s", error.what());
    }
}

QCoro::Task<QList<DurableOutboxOperation>> MessageOutboxRuntime::pendingForChat(QString chatId)
{
    const auto unfinished = co_await m_store.listUnfinished(m_partition);
    QList<DurableOutboxOperation> pending;
    for (const DurableOutboxOperation &operation : unfinished) {
        if (operation.kind == OutboxKind::Message && operation.chatId == chatId)
            pending.append(operation);
    }
    co_return pending;
}

void MessageOutboxRuntime::enableAttachmentConsumption(MarkConsumed markConsumed)
{
    if (m_consumptionEnabled || !markConsumed)
        return;
    m_consumptionEnabled = true;
    m_consumption += connect(
        this, &MessageOutboxRuntime::commits, this,
        [this, markConsumed](const MessageOutboxCommit &commit) {
            spawn(consumeCarriedUpload(m_store, m_partition, commit.operationId, markConsumed),
                  "outbox attachment consumption");
        },
        Qt::DirectConnection);
}

QCoro::Task<> MessageOutboxRuntime::waitForDrain()
{
    if (!m_lastDrain.isValid())
        co_return;
    const SharedTask<> last = m_lastDrain;
    co_await last;
}

QCoro::Task<> MessageOutboxRuntime::dispose()
{
    if (m_disposed)
        co_return;
    m_disposed = true;
    QPointer<MessageOutboxRuntime> self(this);
    m_wakeTimer.cancel();
    m_scheduler->stop();
    // Every step runs; the last drain's failure is passed on at the end.
    std::exception_ptr drainFailure;
    try {
        co_await waitForDrain();
    } catch (...) {
        drainFailure = std::current_exception();
    }
    if (self)
        co_await m_scheduler->waitForIdle();
    if (self) {
        m_consumption.clear();
        m_changesClosed = true;
        m_commitForwarding.clear();
        m_transport.close();
    }
    if (drainFailure)
        std::rethrow_exception(drainFailure);
}

} // namespace quillora
