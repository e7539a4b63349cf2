#pragma once
// The per-account pump of the durable message outbox. It owns the partition's scheduler, drains
// it on demand and once a second, tells listeners what is still under way, and is the timeline
// stores' entry for enqueuing sends.
//
// A drain runs scheduling passes until one claims nothing, waits until every operation it
// started has ended, and then publishes; one drain runs at a time. A wake during a drain starts
// no second one, but is not lost: when a pass began before it, the drain makes one more round
// before it ends, so a send enqueued while the last pass ran goes out at once instead of with
// the next timer wake. Publishing sends what changed since the last publication on `changes`: the
// unfinished operations (every state but sent, consumed and cancelled) that were added or
// changed, as stored now, and the ids of those that finished or left the partition. The store
// names the operations each write changed, so a publication reads just those rows, and not even
// those that the write read back itself (an enqueue, a claim) or finished (a send recorded): a
// burst of sends publishes without a read, and an idle wake reads nothing. The first
// publication, and one after a write that could not name its rows (a resume, a move), carries
// every unfinished operation. Finished operations that nobody
// depends on are purged seven days after their last change (in batches, at most hourly once
// nothing is left over).
//
// The composition root builds one runtime per attached account partition with the
// session-invalid callback, the router, the store, the message transport and the worker id
// "app-outbox-worker-<n>" (the lease owner), calls `sessionRenewed` after every renewal of the
// same session and awaits `dispose` before the partition goes.

#include "core/async/completer.h"
#include "core/async/shared_task.h"
#include "core/async/subscriptions.h"
#include "core/time/clock.h"
#include "features/messages/data/message_outbox_commit.h"
#include "features/messages/domain/message_outbox_payload.h"
#include "features/outbox/data/outbox_change_set.h"
#include "features/outbox/data/outbox_scheduler.h"
#include "features/outbox/domain/outbox_changes.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace quillora {

class DurableOutboxStore;
class MessageOutboxTransport;

class MessageOutboxRuntime : public QObject {
    Q_OBJECT
public:
    static constexpr Duration kWakePeriod = std::chrono::seconds(1);
    // Finished operations are kept this long after their last change.
    static constexpr Duration kFinishedRetention = std::chrono::hours(7 * 24);
    static constexpr Duration kPurgePeriod = std::chrono::hours(1);
    static constexpr int kPurgeBatch = 500;

    using MarkConsumed = std::function<QCoro::Task<>(QString operationId)>;

    // Creates the scheduler (lease owner `workerId`), starts the 1 s wake and wakes once. The
    // router, store, transport and clock outlive the runtime.
    MessageOutboxRuntime(std::function<void()> onSessionInvalid, OutboxPartition partition,
                         OutboxTransport &router, DurableOutboxStore &store,
                         MessageOutboxTransport &transport, QString workerId, Clock &clock,
                         OutboxJitter jitter, QObject *parent = nullptr);
    ~MessageOutboxRuntime() override;

    // Writes a queued message operation (payload text, its SHA-256 fingerprint, the chat, the
    // client-chosen message id as resource id, the dependencies) and publishes (the new
    // operation, and whatever else changed meanwhile): at once when the new operation is all
    // there is to publish, else without the caller waiting for the read. Does not wake the
    // pump: the caller wakes it once its pending copy shows. The store's failures (a fenced
    // partition, a database error, a resource id that is no version-7 UUID) reach the caller.
    QCoro::Task<DurableOutboxOperation> enqueue(QString chatId, QString resourceId, Instant now,
                                                MessageOutboxPayload payload,
                                                QStringList dependencies = {});
    // Starts a drain unless one runs (or the runtime is disposed).
    void wake();
    // Wakes for a message just enqueued in `chatId`, unless an earlier message of that chat
    // runs here: a pass could not take the new one before that one is recorded, and the write
    // that records it hands its slot to what is due then. A burst in one chat then costs no
    // pass per message.
    void wakeAfterEnqueue(const QString &chatId);
    // Ends the scheduler's pause for a session renewal and wakes.
    void sessionRenewed();
    // The chat's message operations that are neither sent nor cancelled, oldest first.
    QCoro::Task<QList<DurableOutboxOperation>> pendingForChat(QString chatId);
    // Marks the upload a committed message carried (its first dependency) consumed through
    // `markConsumed`. Once: a second call does nothing. Failures are swallowed.
    void enableAttachmentConsumption(MarkConsumed markConsumed);
    // Stops the wake and the scheduler, awaits the last drain and every running operation, then
    // closes `changes` and the transport's commits. Every step runs; a failure of the last drain
    // reaches the caller at the end.
    QCoro::Task<> dispose();
    // Stops at once, for an owner that goes without awaiting `dispose` (the composition root
    // torn down, whose clock and database may go right after it): no wake, pass, purge or
    // publication any more, the running drain ends at its next step, and the outcomes of the
    // running operations are dropped (each stays held until its lease lapses and then goes out
    // again; the server answers a repeated send with the message it already has). Nothing of
    // the runtime reads the clock after this returns. Counts as disposed.
    void abandon();

    bool isDisposed() const { return m_disposed; }
    bool isAbandoned() const { return m_abandoned; }
    bool isDraining() const { return m_draining; }
    // Awaits the drain that runs or ran last (its failure included); at once when none ran.
    QCoro::Task<> waitForDrain();

    const OutboxPartition &partition() const { return m_partition; }
    DurableOutboxStore &store() const { return m_store; }
    OutboxScheduler &scheduler() const { return *m_scheduler; }

signals:
    // What changed in the partition, after an enqueue and at the end of a drain that found the
    // outbox changed; never empty. Synchronous; nothing after `dispose`.
    void changes(const quillora::OutboxChanges &changes);
    // The transport's commits, synchronous, before the scheduler records the send.
    void commits(const quillora::MessageOutboxCommit &commit);

private:
    QCoro::Task<> drain();
    QCoro::Task<> publish();
    // Publishes what waits without reading anything back, when every change waiting came with
    // its row or finished its operation and no publication runs; whether it did.
    bool publishKnown();
    // Sends what changed among the operations of `taken`, given the rows of those that are
    // still there (`read`), and notes what is published as unfinished.
    void announce(const OutboxChangeSet &taken, const QList<DurableOutboxOperation> &read);
    // Publishes what waits, for an enqueue that does not wait for it; a failure is logged.
    QCoro::Task<> publishInBackground();
    QCoro::Task<> purgeIfDue();
    // Until no operation runs or a wake comes, whichever is first.
    QCoro::Task<> runningEndsOrWake();
    QCoro::Task<> watchForIdle();

    OutboxPartition m_partition;
    DurableOutboxStore &m_store;
    MessageOutboxTransport &m_transport;
    Clock &m_clock;
    std::unique_ptr<OutboxScheduler> m_scheduler;
    Timer m_wakeTimer;
    bool m_draining = false;
    // A wake came after the running drain's latest pass had begun.
    bool m_wokenDuringDrain = false;
    // The drain waiting for the running operations (or a wake), and whether an idle watch runs.
    std::optional<Completer<>> m_drainResume;
    bool m_watchingIdle = false;
    bool m_disposed = false;
    bool m_abandoned = false;
    bool m_changesClosed = false;
    SharedTask<> m_lastDrain;
    // The operations written since the last publication, and those published as unfinished.
    std::shared_ptr<OutboxChangeSet> m_unpublished;
    QSet<QString> m_published;
    int m_publishing = 0; // publications reading the store
    std::optional<Instant> m_nextPurgeAt;
    bool m_consumptionEnabled = false;
    Subscriptions m_commitForwarding;
    Subscriptions m_consumption;
};

} // namespace quillora
