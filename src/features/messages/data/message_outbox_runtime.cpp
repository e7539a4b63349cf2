#include "features/messages/data/message_outbox_runtime.h"

#include "core/async/spawn.h"
#include "core/util/sha256_hex.h"
#include "features/messages/data/message_outbox_transport.h"
#include "features/outbox/data/durable_outbox_store.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QScopeGuard>

#include <algorithm>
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
    m_unpublished = m_store.followChanges();
    m_commitForwarding += connect(&transport, &MessageOutboxTransport::commits, this,
                                  &MessageOutboxRuntime::commits, Qt::DirectConnection);
    // A burst goes out message after message without a pass between them; new work elsewhere
    // still reaches a free slot, because the drain listens for wakes while it waits.
    m_scheduler->handOnFreedSlots();
    // And the next message of a chat is ready to go out as soon as the server took the one
    // before it, instead of after that one's record too.
    m_scheduler->pipelineChats();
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
    // The write gave the operation as stored: when every other change since the last
    // publication came with its row too, or finished its operation (the claims and sends of a
    // burst), and no publication is under way (whose outcome this one must not precede), they
    // go out as they are, without reading anything back. Otherwise the changes are read back
    // and published without the caller waiting for the read: the caller waits for its own row
    // only.
    if (self && !self->publishKnown())
        spawn(self->publishInBackground(), "publish the outbox after an enqueue");
    co_return operation;
}

QCoro::Task<> MessageOutboxRuntime::publishInBackground()
{
    // The operation is written: a failure to read the list back is no failure of the enqueue.
    try {
        co_await publish();
    } catch (const std::exception &error) {
        qCWarning(lcMessageOutbox, "publishing the outbox after an enqueue failed: %s",
                  error.what());
    }
}

void MessageOutboxRuntime::wake()
{
    if (m_disposed)
        return;
    if (m_draining) {
        m_wokenDuringDrain = true;
        if (m_drainResume)
            m_drainResume->complete();
        return;
    }
    m_draining = true;
    m_lastDrain = SharedTask<>(drain());
}

void MessageOutboxRuntime::wakeAfterEnqueue(const QString &chatId)
{
    if (m_draining && m_scheduler->handsOnFreedSlots() && m_scheduler->runsMessageOf(chatId))
        return;
    wake();
}

void MessageOutboxRuntime::sessionRenewed()
{
    m_scheduler->resumeAfterSessionRenewal();
    wake();
}

QCoro::Task<> MessageOutboxRuntime::drain()
{
    QPointer<MessageOutboxRuntime> self(this);
    // Gone, or let go by an owner that did not wait: what the drain refers to (the clock above
    // all) may be gone too, so it ends without another step.
    const auto stopped = [&self] { return !self || self->m_abandoned; };
    // On every way out, an early one included.
    const auto ended = qScopeGuard([&self] {
        if (self)
            self->m_draining = false;
    });
    OutboxScheduler &scheduler = *m_scheduler;
    // A pass sees every write that completed before it began, so only a wake after the start of
    // the latest pass asks for another round.
    const auto pass = [this, &scheduler] {
        m_wokenDuringDrain = false;
        return scheduler.tick();
    };
    try {
        do {
            // Claimed operations run in the background, so passes go on until nothing more can
            // be claimed; the list goes out once everything started here has ended. A pass that
            // finds every slot taken claims nothing although more is due: once the running
            // operations have ended, one more pass looks again, so a backlog goes out at the
            // speed of the server instead of four operations per timer wake.
            //
            // A pass that left slots free took everything that was due then: another pass
            // right away finds more only when something was written since (which wakes the
            // pump), so without a wake it waits for the running operations instead. A burst in
            // one chat, whose messages go one at a time, then costs one pass per message.
            for (;;) {
                const int freeSlots = OutboxScheduler::kMaxRunning - scheduler.running();
                const int claimed = co_await pass();
                if (stopped())
                    co_return;
                if (claimed == 0 || (claimed < freeSlots && !m_wokenDuringDrain)) {
                    if (scheduler.running() == 0)
                        break;
                    if (!m_wokenDuringDrain)
                        co_await runningEndsOrWake();
                    if (stopped())
                        co_return;
                    continue;
                }
                co_await EventLoopTurn();
                if (stopped())
                    co_return;
            }
            co_await scheduler.waitForIdle();
            if (stopped())
                co_return;
            co_await purgeIfDue();
            if (stopped())
                co_return;
            co_await publish();
            if (stopped())
                co_return;
        } while (m_wokenDuringDrain && !m_disposed);
    } catch (const std::exception &error) {
        qCWarning(lcMessageOutbox, "an outbox drain failed: %s", error.what());
        throw;
    }
}

QCoro::Task<> MessageOutboxRuntime::runningEndsOrWake()
{
    Completer<> resume;
    m_drainResume = resume;
    if (!m_watchingIdle) {
        m_watchingIdle = true;
        spawn(watchForIdle(), "outbox idle watch");
    }
    co_await resume.future();
}

QCoro::Task<> MessageOutboxRuntime::watchForIdle()
{
    QPointer<MessageOutboxRuntime> self(this);
    // The scheduler completes its idle waiters when it is destroyed, too.
    co_await m_scheduler->waitForIdle();
    if (!self)
        co_return;
    m_watchingIdle = false;
    if (m_drainResume)
        m_drainResume->complete();
}

namespace {

// In the order the store lists operations: by creation, then by id.
void sortAsListed(QList<DurableOutboxOperation> &operations)
{
    std::sort(operations.begin(), operations.end(),
              [](const DurableOutboxOperation &a, const DurableOutboxOperation &b) {
                  return a.createdAt != b.createdAt ? a.createdAt < b.createdAt
                                                    : a.operationId < b.operationId;
              });
}

// The changed operations of `taken` whose rows their writes gave; `toRead` gets those that
// must be read back.
QList<DurableOutboxOperation> knownRows(const OutboxChangeSet &taken, QStringList *toRead)
{
    QList<DurableOutboxOperation> rows;
    for (const QString &id : taken.ids) {
        if (const auto row = taken.known.constFind(id); row != taken.known.cend())
            rows.append(row.value());
        else if (toRead && taken.needsRead(id))
            toRead->append(id);
    }
    return rows;
}

} // namespace

bool MessageOutboxRuntime::publishKnown()
{
    if (m_changesClosed || m_publishing > 0 || m_unpublished->everything)
        return false;
    for (const QString &id : std::as_const(m_unpublished->ids)) {
        if (m_unpublished->needsRead(id))
            return false;
    }
    const OutboxChangeSet taken = std::exchange(*m_unpublished, OutboxChangeSet{{}, false});
    QList<DurableOutboxOperation> rows = knownRows(taken, nullptr);
    sortAsListed(rows);
    announce(taken, rows);
    return true;
}

QCoro::Task<> MessageOutboxRuntime::publish()
{
    if (m_changesClosed || m_unpublished->isEmpty())
        co_return;
    ++m_publishing;
    const auto done = qScopeGuard([guard = QPointer(this)] {
        if (guard)
            --guard->m_publishing;
    });
    // Taken before the read: a write that lands in between is published again next time. The
    // database worker runs reads in the order they were asked for and their results come back
    // in that order, so publications never overtake one another.
    const OutboxChangeSet taken = std::exchange(*m_unpublished, OutboxChangeSet{{}, false});
    QPointer<MessageOutboxRuntime> self(this);
    QList<DurableOutboxOperation> read;
    try {
        if (taken.everything) {
            read = co_await m_store.listUnfinished(m_partition);
        } else {
            // Rows the writes gave, and finished operations, need no reading back.
            QStringList toRead;
            read = knownRows(taken, &toRead);
            if (!toRead.isEmpty())
                read += co_await m_store.getMany(m_partition, toRead);
            sortAsListed(read);
        }
    } catch (...) {
        if (self)
            self->m_unpublished->merge(taken); // nothing went out: the next publication has it
        throw;
    }
    if (!self || m_changesClosed)
        co_return;
    announce(taken, read);
}

void MessageOutboxRuntime::announce(const OutboxChangeSet &taken,
                                    const QList<DurableOutboxOperation> &read)
{
    OutboxChanges delta;
    QSet<QString> unfinished;
    for (const DurableOutboxOperation &operation : read) {
        if (OutboxStateRules::isFinal(operation.state))
            continue;
        unfinished.insert(operation.operationId);
        delta.changed.append(operation);
    }
    // Published as unfinished before, and now finished or gone.
    const auto leftBehind = [&](const QString &id) {
        return m_published.contains(id) && !unfinished.contains(id);
    };
    if (taken.everything) {
        for (const QString &id : std::as_const(m_published)) {
            if (leftBehind(id))
                delta.finished << id;
        }
        m_published = unfinished;
    } else {
        for (const QString &id : taken.ids) {
            if (leftBehind(id)) {
                delta.finished << id;
                m_published.remove(id);
            }
        }
        m_published.unite(unfinished);
    }
    if (delta.isEmpty())
        return;
    delta.finished.sort();
    emit changes(delta);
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
    co_return co_await m_store.listUnfinishedForChat(m_partition, std::move(chatId));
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

void MessageOutboxRuntime::abandon()
{
    if (m_abandoned)
        return;
    m_abandoned = true;
    m_disposed = true;
    m_changesClosed = true;
    m_wakeTimer.cancel();
    m_scheduler->abandon();
    m_consumption.clear();
    m_commitForwarding.clear();
    // A drain waiting for the running operations ends now instead of when they answer.
    if (m_drainResume)
        m_drainResume->complete();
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

#include "moc_message_outbox_runtime.cpp"
