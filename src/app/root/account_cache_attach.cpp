// Attaching the signed-in account's cache: the stores read and write their rows under the
// account key, the account's durable outbox runs, and screens get the per-account cache
// objects. An attach can be overtaken by a sign-out (the generation moves on) or by a
// workspace switch (the epoch moves on); it checks after each await and undoes what it built.

#include "app/root/quillora_app.h"
#include "app/root/root_services.h"
#include "core/async/spawn.h"
#include "core/util/trim_unicode.h"
#include "features/cache/data/chat_list_cache.h"
#include "features/cache/data/invite_link_cache.h"
#include "features/cache/data/outbox_cache.h"
#include "features/cache/data/recent_gifs_cache.h"
#include "features/cache/data/timeline_cache.h"
#include "features/gazebos/data/gazebo_cache.h"
#include "features/attachments/data/qt_upload_transport.h"
#include "features/outbox/data/outbox_identity_migration.h"

#include <QDebug>

namespace quillora {

namespace {

const QString kWorkerPrefix = QStringLiteral("app-outbox-worker-");

struct AccountIds {
    std::optional<QString> workspaceId;
    std::optional<QString> userId;
};

AccountIds accountIdsOf(const AuthState &state, const std::optional<StoredAccount> &stored)
{
    AccountIds ids;
    if (const SessionContext *context = contextOf(state);
        context && std::holds_alternative<Authenticated>(state)) {
        if (!context->workspace.id.isEmpty())
            ids.workspaceId = context->workspace.id;
        if (!context->user.id.isEmpty())
            ids.userId = context->user.id;
    }
    if (!ids.workspaceId && stored)
        ids.workspaceId = stored->workspaceId;
    if (!ids.userId && stored)
        ids.userId = stored->userId;
    return ids;
}

} // namespace

void QuilloraApp::scheduleCacheAttach()
{
    if (m_cacheAttach && !m_cacheAttach->isCompleted()) {
        m_cacheAttachAgain = true;
        return;
    }
    const quint64 id = ++m_cacheAttachId;
    m_cacheAttach = SharedTask<>(runAttachLoop(m_cacheGeneration));
    // When the loop ends (also with a failure), let go of it and run once more if asked.
    spawnCall(
        [self = QPointer(this), loop = *m_cacheAttach, id]() -> QCoro::Task<> {
            try {
                co_await loop;
            } catch (const std::exception &error) {
                qWarning().noquote() << "[cache] attach failed:" << error.what();
            }
            if (!self || self->m_cacheAttachId != id)
                co_return;
            self->m_cacheAttach.reset();
            if (self->m_cacheAttachAgain && self->m_mounted)
                self->scheduleCacheAttach();
        },
        "follow the cache attach");
}

QCoro::Task<> QuilloraApp::runAttachLoop(quint64 generation)
{
    QPointer self(this);
    do {
        m_cacheAttachAgain = false;
        co_await attachCache(generation);
        if (!self)
            co_return;
    } while (m_cacheAttachAgain && m_mounted && m_cacheGeneration == generation);
}

QCoro::Task<> QuilloraApp::attachCache(quint64 generation)
{
    QPointer self(this);
    const AccountIds ids = accountIdsOf(auth().state(), auth().storedAccount());
    if (!ids.workspaceId || !ids.userId)
        co_return;
    std::optional<QString> subject;
    if (const SessionContext *context = contextOf(auth().state());
        context && context->identitySubject)
        subject = trimUnicode(*context->identitySubject);
    const QString key = CacheDatabase::accountKey(*ids.workspaceId, *ids.userId);
    if (m_attachedAccountKey == key && (m_outbox || !subject || subject->isEmpty()))
        co_return;
    auto database = co_await cache();
    if (!self || !database || !m_mounted || m_cacheGeneration != generation)
        co_return;
    const QString workspaceId = *ids.workspaceId;
    const QString userId = *ids.userId;
    co_await database->guard([this, self, database, generation, workspaceId, userId, key,
                              subject](GuardScope scope) -> QCoro::Task<> {
        if (!self)
            co_return;
        co_await attachCacheTo(database, generation, workspaceId, userId, key, subject, scope);
    });
}

bool QuilloraApp::attachStillWanted(quint64 generation, const QString &workspaceId,
                                    const QString &userId) const
{
    if (!m_mounted || m_cacheGeneration != generation)
        return false;
    const AuthState &state = m_services->auth.peek()->state();
    if (!std::holds_alternative<Authenticated>(state))
        return false;
    const AccountIds ids = accountIdsOf(state, m_services->auth.peek()->storedAccount());
    return ids.workspaceId == workspaceId && ids.userId == userId;
}

QCoro::Task<> QuilloraApp::attachCacheTo(std::shared_ptr<CacheDatabase> database,
                                         quint64 generation, QString workspaceId, QString userId,
                                         QString accountKey,
                                         std::optional<QString> identitySubject, GuardScope scope)
{
    QPointer self(this);
    if (!attachStillWanted(generation, workspaceId, userId))
        co_return;
    // A workspace switch that starts after this point makes the attach stale for publishing.
    const quint64 epoch = m_workspaceEpoch;
    const auto current = [&] {
        return self && m_workspaceEpoch == epoch && attachStillWanted(generation, workspaceId, userId);
    };

    co_await database->registerAccount(workspaceId, userId);
    if (!current())
        co_return;
    std::shared_ptr<ChatListCache> list = takeReadAheadList(accountKey);
    if (!list)
        list = std::make_shared<ChatListCache>(database->database(), accountKey);
    chats().useCache(std::move(list));
    co_await chats().hydrate();
    if (!current())
        co_return;

    std::shared_ptr<AccountOutbox> outbox;
    if (identitySubject && !identitySubject->isEmpty()) {
        auto store = std::make_unique<DurableOutboxStore>(*database, m_env.clock);
        co_await OutboxIdentityMigration(*database).run(*identitySubject, userId, workspaceId,
                                                        scope);
        const OutboxPartition partition =
            co_await store->resume(*identitySubject, userId, workspaceId, scope);
        if (!self)
            co_return;
        if (!current()) {
            // A sign-out (generation moved on) removes the resumed partition and the files staged
            // for it; a switch or an unmount only fences it, and the account resumes it next time.
            co_await closeUnusedPartition(*store, partition, stagingFolder(),
                                          m_cacheGeneration != generation, scope);
            co_return;
        }
        outbox = buildAccountOutbox(database, std::move(store), partition, generation);
    }
    if (!current()) {
        if (outbox)
            co_await undoOutbox(outbox, self && m_cacheGeneration != generation);
        co_return;
    }
    publishAccount(accountKey, database, outbox,
                   std::make_shared<InviteLinkCache>(database->database(), m_env.secureStore,
                                                     accountKey, m_env.clock));
    if (outbox)
        spawn(sweepStagingOnce(outbox), "sweep the upload folder");
    gazebos().useCache(std::make_shared<GazeboCache>(database->database(), accountKey, m_env.clock));
    co_await gazebos().hydrate();
}

void QuilloraApp::publishAccount(QString accountKey, std::shared_ptr<CacheDatabase> database,
                                 std::shared_ptr<AccountOutbox> outbox,
                                 std::shared_ptr<InviteLinkCache> inviteLinks)
{
    // What the new objects replace is stopped, never left running beside them.
    std::shared_ptr<AccountOutbox> replaced;
    if (outbox || m_attachedAccountKey != accountKey)
        replaced = std::exchange(m_outbox, nullptr);
    m_attachedAccountKey = accountKey;
    m_timelineCache = std::make_shared<TimelineCache>(database->database(), accountKey, m_env.clock,
                                                      100, std::chrono::seconds(2'592'000));
    m_outboxCache = std::make_shared<OutboxCache>(database->database(), accountKey);
    if (outbox)
        m_outbox = outbox;
    m_inviteLinkCache = inviteLinks;
    emit cacheScopeChanged();
    if (replaced)
        spawn(undoOutbox(std::move(replaced), false), "close the replaced outbox");
    spawn(workspaceInvites().useCache(inviteLinks), "invite links use the cache");
    spawn(gifs().useCache(std::make_shared<RecentGifsCache>(database->database(), accountKey,
                                                            m_env.clock)),
          "recent gifs use the cache");
    spawn(m_timelineCache->expireStale(), "expire stale timelines");
    // A delivery of an account this one replaces stops before the new one starts.
    if (m_backgroundDelivery)
        spawn(stopBackgroundDelivery(), "stop the replaced background delivery");
    m_backgroundDelivery = std::make_unique<BackgroundDelivery>(
        chats(), messages(), m_timelineCache, [this] { return sessionToken(); },
        [this] { return ownUserId(); }, m_env.clock);
    m_backgroundDelivery->start();
}

std::shared_ptr<AccountOutbox>
QuilloraApp::buildAccountOutbox(std::shared_ptr<CacheDatabase> database,
                                std::unique_ptr<DurableOutboxStore> store,
                                OutboxPartition partition, quint64 generation)
{
    QPointer self(this);
    const QString worker = kWorkerPrefix + QString::number(generation);
    auto outbox = std::make_shared<AccountOutbox>();
    outbox->partition = partition;
    outbox->database = database;
    outbox->store = std::move(store);
    outbox->staging = stagingFolder();
    outbox->transport = std::make_unique<MessageOutboxTransport>(
        messages(), [this] { return sessionToken(); });
    outbox->attachmentExecutor = std::make_unique<DurableAttachmentExecutor>(
        uploads(), *outbox->store, partition, worker, [this] { return sessionToken(); },
        QtUploadTransport::factory(m_env.clock), m_env.clock, outbox->staging);
    // Cancelling or shutting down an attachment stops its upload where it runs.
    DurableAttachmentExecutor *executor = outbox->attachmentExecutor.get();
    outbox->attachmentQueue = std::make_unique<DurableAttachmentQueue>(
        *outbox->store, partition, outbox->staging,
        [executor](const QString &operationId) { executor->abort(operationId); });
    outbox->router = std::make_unique<OutboxTransportRouter>(*outbox->transport);
    outbox->router->setAttachmentExecutor(executor);
    // The refused-session callback needs the runtime it belongs to.
    auto runtimeRef = std::make_shared<QPointer<MessageOutboxRuntime>>();
    outbox->runtime = std::make_unique<MessageOutboxRuntime>(
        [this, self, runtimeRef, generation] {
            if (self)
                spawn(revalidateDurableOutbox(*runtimeRef, generation),
                      "revalidate for the outbox");
        },
        partition, *outbox->router, *outbox->store, *outbox->transport, worker, m_env.clock,
        secureOutboxJitter());
    *runtimeRef = outbox->runtime.get();
    // A message that committed with its attachment lets the attachment's operation go.
    DurableAttachmentQueue *queue = outbox->attachmentQueue.get();
    outbox->runtime->enableAttachmentConsumption(
        [queue](QString operationId) { return queue->markConsumed(operationId); });
    return outbox;
}

QCoro::Task<> QuilloraApp::sweepStagingOnce(std::shared_ptr<AccountOutbox> outbox)
{
    // `outbox` keeps the store and the queue alive while the sweep runs.
    if (m_stagingSwept || !outbox->attachmentQueue || !outbox->staging)
        co_return;
    m_stagingSwept = true;
    // A quarantined cache copy whose outbox could not be carried yet may name files here.
    if (outbox->database && outbox->database->hasStrandedOutbox())
        co_return;
    // Stale files no upload of this account needs any more; a failure only leaves them.
    try {
        const int swept = co_await outbox->attachmentQueue->sweepStaging();
        if (swept > 0)
            qInfo().noquote() << "[outbox] removed" << swept << "stale upload files";
    } catch (const std::exception &error) {
        qWarning().noquote() << "[outbox] sweeping the upload folder failed:" << error.what();
    }
}

namespace {

// Owns the delivery until its running drain has ended.
QCoro::Task<> stopOwnedDelivery(std::unique_ptr<BackgroundDelivery> delivery)
{
    if (delivery)
        co_await delivery->stop();
}

} // namespace

QCoro::Task<> QuilloraApp::stopBackgroundDelivery()
{
    // The field is cleared at once, before anything is awaited.
    return stopOwnedDelivery(std::move(m_backgroundDelivery));
}

QCoro::Task<> QuilloraApp::undoOutbox(std::shared_ptr<AccountOutbox> outbox, bool deletePartition)
{
    co_await outbox->close(deletePartition);
}

QCoro::Task<> QuilloraApp::revalidateDurableOutbox(QPointer<MessageOutboxRuntime> runtime,
                                                   quint64 generation)
{
    QPointer self(this);
    co_await auth().revalidate();
    if (!self || !m_mounted || m_cacheGeneration != generation || !runtime)
        co_return;
    if (std::holds_alternative<Authenticated>(auth().state()))
        runtime->sessionRenewed();
}

} // namespace quillora
