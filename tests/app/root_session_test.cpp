// The composition root end to end: sign-in, the account attach, live events, a send through the
// durable outbox, a workspace switch and the sign-out teardown, checked from the fake server's
// request log and the cache database file.

#include "root_harness.h"
#include "fake_overlays.h"
#include "faulty_sqlite_vfs.h"

#include "app/root/asset_licences.h"
#include "app/root/upload_tray_factory.h"
#include "routing/app_router.h"
#include "features/attachments/data/attachment_intake.h"
#include "features/attachments/data/attachment_upload_store.h"
#include "features/attachments/data/file_dialog_port.h"

#include "core/identity/uuid_v7_generator.h"
#include "features/attachments/data/attachment_staging_folder.h"
#include "features/attachments/data/durable_attachment_queue.h"
#include "features/attachments/data/gif_store.h"
#include "features/cache/data/recent_gifs_cache.h"
#include "features/messages/data/background_delivery.h"
#include "features/chats/data/chat_invite_inbox.h"
#include "features/chats/data/chat_list_store.h"
#include "features/gazebos/data/gazebo_store.h"
#include "features/messages/data/message_outbox_runtime.h"
#include "features/typing/data/typing_store.h"
#include "features/workspace/data/invite_links.h"
#include "features/workspace/data/invite_inbox.h"
#include "features/workspace/data/workspace_invites_store.h"
#include "features/workspace/domain/invite_link.h"
#include "core/platform/method_channel.h"
#include "loopback_messenger.h"

#include <QFile>

#include <sqlite3.h>

#include <gtest/gtest.h>

namespace quillora::test {
namespace {

// The trays of these tests take photographs, never a picked file.
class NoFileDialog final : public FileDialogPort {
public:
    // Completes at once with an empty list, so no native dialog can open and hold up a run without
    // a user.
    QCoro::Task<QList<QUrl>> chooseFiles(QString, QStringList) override { co_return QList<QUrl>(); }
};

// Each test gets its own harness, and with it a fresh server, profile and clock. The harness makes
// the root but does not start it, so a test calls signIn() or app->start() itself. The helpers
// work on chat g1, which the harness seeds with Ann and Boris in both the chats fake and the
// messages fake.
struct RootSession : ::testing::Test {
    RootHarness h;

    // Needs an attached account, since the outbox runtime is used without a check. The task ends
    // with the queued operation, not with a delivery; pumpUntil() drives the sending. Each call
    // passes a fresh id and the fake clock's time.
    QCoro::Task<DurableOutboxOperation> enqueueText(const QString &text)
    {
        return h.app->outboxRuntime()->enqueue(QStringLiteral("g1"), newUuidV7(), h.clock.now(),
                                               MessageOutboxPayload::ofText(text));
    }
    // Looks in the fake server's own record and not in the client's stores, so a match means that
    // the text really went over HTTP. The whole plain text has to be equal.
    bool serverHasText(const QString &text)
    {
        const FakeChat *chat = h.messagesState.chat(QStringLiteral("g1"));
        if (!chat)
            return false;
        for (const FakeMessage &message : chat->messages) {
            if (message.plainText() == text)
                return true;
        }
        return false;
    }

    // Waits for `done`, waking the outbox on every turn: a wake that comes while a drain runs is
    // dropped, and the pump's own timer only fires when the fake clock moves.
    template<typename F>
    bool pumpUntil(F done)
    {
        // The runtime is asked for again on every turn, because a workspace switch replaces it and
        // a sign-out removes it; with none attached the turn just tests the condition.
        return runUntil([&] {
            if (MessageOutboxRuntime *runtime = h.app->outboxRuntime())
                runtime->wake();
            return done();
        });
    }

    void waitLive()
    {
        // A failed ASSERT here leaves this helper and not the test that called it. After a
        // workspace switch the connection count may already hold from the first socket, so the
        // wait below has to ask for a ready socket and a live list at the same time.
        ASSERT_TRUE(h.server.waitForConnections(1));
        ASSERT_TRUE(runUntil([&] {
            return h.app->realtime().status() == RealtimeStatus::Ready
                   && h.app->chats().phase() == ChatListPhase::live;
        }));
    }
    // A message of Boris in g1, a chat Ann has not opened; the chat list learns its position
    // live and background delivery waits its debounce before looking. Gives the position.
    qint64 announceNewMessage(const QString &text)
    {
        h.messagesState.addText(QStringLiteral("g1"), QStringLiteral("u2"), text);
        // The messages fake gives the new position, but the chats fake keeps its own record. The
        // number is therefore copied into that record before its row is rendered and broadcast;
        // otherwise the event would not announce the new message.
        const qint64 sequence = h.messagesState.chat(QStringLiteral("g1"))->lastSequence;
        FakeChatRecord *chat = h.chatsState.chat(QStringLiteral("g1"));
        chat->extra["lastSequence"] = sequence;
        h.realtimeState.broadcast(QStringLiteral("chat.list_item.upserted"),
                                  Json{{"item", h.chatsState.rowJson(*chat, h.ann)}});
        // An EXPECT, since GoogleTest's fatal assertions can stand only in functions that return
        // void, and this one returns the position.
        EXPECT_TRUE(runUntil([&] {
            for (const auto &item : h.app->chats().items()) {
                if (item->id == QStringLiteral("g1"))
                    return item->lastSequence == sequence;
            }
            return false;
        }));
        return sequence;
    }
    int deliveredReports()
    {
        // Counts from the start of the harness, so a test that expects no further report compares
        // with a count it took earlier.
        return h.server.requestCount(QStringLiteral("/v1/chats/g1/delivered"), "POST");
    }
    // Moves the fake clock to twice the debounce, well past the deadline, without real waiting.
    // The report itself goes out in later turns of the event loop, so callers follow this with
    // runUntil() or drainEventLoop().
    void passDebounce() { h.clock.advance(BackgroundDelivery::kDebounce * 2); }

    // A picture the client made itself, in its own upload folder.
    PickedFile stagePicture()
    {
        // The folder comes from the root, and ensure() is waited for before anything is stashed in
        // it. The returned locator is the path of the stashed copy, which tests later use to see
        // whether the file was kept or removed.
        AttachmentStagingFolder *staging = h.app->stagingFolder();
        EXPECT_TRUE(staging);
        test::waitFor(staging->ensure());
        // The content is 2048 equal bytes and no real PNG; name and type are only declared. The
        // length matters, as the upload test compares it with what storage received.
        const QByteArray bytes(2048, 'p');
        const QString path = test::waitFor(staging->stash(bytes, QStringLiteral(".png")));
        return PickedFile{.name = QStringLiteral("cat.png"),
                          .byteSize = bytes.size(),
                          .mimeType = QStringLiteral("image/png"),
                          .locator = path};
    }
    DurableOutboxOperation enqueuePicture(const PickedFile &picture,
                                          std::optional<QString> *attachmentId = nullptr)
    {
        // The queue is part of the attached account's cache scope, so an account must be attached
        // first.
        DurableAttachmentQueue *queue = h.app->cacheScope().durableAttachments.get();
        EXPECT_TRUE(queue);
        // Preparing comes apart from queueing because it already fixes the attachment id. A caller
        // can take that id to build the message that carries the upload, and use the returned
        // operation's id to tie the two together.
        const PreparedDurableAttachment prepared = queue->prepare(picture);
        if (attachmentId)
            *attachmentId = prepared.attachmentId;
        return test::waitFor(queue->enqueuePrepared(prepared, QStringLiteral("g1")));
    }
    bool serverHasAttachment(const QString &attachmentId)
    {
        // The chat is used without a check: the harness seeds g1 in the messages fake, and the
        // tests that clear chats clear the chats fake instead.
        const FakeChat *chat = h.messagesState.chat(QStringLiteral("g1"));
        for (const FakeMessage &message : chat->messages) {
            // The defaults let messages without data or without an attachment id pass through as
            // an empty object and an empty string, which do not match a real id. The const
            // reference keeps the returned temporary alive for the rest of the loop turn.
            const Json &data = message.content.value("data", Json::object());
            if (data.value("attachmentId", std::string()) == attachmentId.toStdString())
                return true;
        }
        return false;
    }
};

TEST_F(RootSession, SigningInStartsTheServicesOnceAndAttachesTheAccount)
{
    h.signIn();
    ASSERT_TRUE(runUntil([&] { return h.app->chats().contains(QStringLiteral("g1")); }));
    ASSERT_TRUE(h.server.waitForConnections(1));
    EXPECT_TRUE(h.app->sessionStarted());
    // At least one, not exactly one: the test fixes that the service was started, not how often it
    // reads while it comes up.
    EXPECT_GE(h.server.requestCount(QStringLiteral("/v1/chats"), "GET"), 1);
    EXPECT_GE(h.server.requestCount(QStringLiteral("/v1/users"), "GET"), 1);
    EXPECT_GE(h.server.requestCount(QStringLiteral("/v1/config"), "GET"), 1);
    // Every request for the workspace carries its header.
    const auto list = h.server.lastRequest(QStringLiteral("/v1/chats"), "GET");
    ASSERT_TRUE(list);
    EXPECT_EQ(list->header("X-Workspace-Id"), QByteArray("w1"));
    EXPECT_EQ(h.accountRows(), 1);
    EXPECT_EQ(h.app->outboxRuntime()->partition().workspaceId, QStringLiteral("w1"));
    // The partition's subject is the user id behind a sign-in prefix, so it is not equal to
    // ownUserId(), which is the bare id.
    EXPECT_EQ(h.app->accountOutbox()->partition.accountSubject, QStringLiteral("email|") + h.ann);
    EXPECT_TRUE(h.app->cacheScope().timelineCache);
    EXPECT_EQ(h.app->ownUserId(), h.ann);
    EXPECT_EQ(h.app->activeWorkspaceId(), QStringLiteral("w1"));

    // A later notification of the same workspace starts nothing again.
    ASSERT_TRUE(runUntil([&] { return h.app->chats().phase() == ChatListPhase::live; }));
    // The baseline is taken only when the list is live and the loop is drained. A start-up request
    // still on its way would otherwise arrive after the count and look like a second start.
    drainEventLoop();
    const int users = h.server.requestCount(QStringLiteral("/v1/users"), "GET");
    test::waitFor(h.app->auth().revalidate());
    // Gives a wrongly repeated start the time to send its requests; without this the equal counts
    // could just mean that it was too early to look.
    drainEventLoop();
    EXPECT_EQ(h.server.requestCount(QStringLiteral("/v1/users"), "GET"), users);
    EXPECT_EQ(h.server.connections().size(), 1);
}

TEST_F(RootSession, ACacheTheDiskCannotTakeIsKeptAndThePersonIsToldSendsAreNotKept)
{
    FakeOverlays overlays;
    // The harness constructor has already made a root, and a root receives the overlays pointer
    // when it is made. Setting the pointer therefore has an effect only with a new root.
    h.dropApp();
    h.overlays = &overlays;
    h.makeApp();
    FaultySqliteVfs &disk = FaultySqliteVfs::installed();
    // The faulty file system is shared through installed(), so its state outlasts this test. The
    // destructor heals it even when an ASSERT returns early; otherwise later tests would meet a
    // full disk.
    struct Heal {
        FaultySqliteVfs &disk;
        ~Heal() { disk.heal(); }
    } heal{disk};
    disk.failWrites(SQLITE_FULL);

    // RootHarness::signIn() cannot be used here, because it asserts that an account with an outbox
    // becomes attached, and with failing writes none does.
    h.app->start();
    ASSERT_TRUE(runUntil([&] { return h.status() == AuthStatus::Unauthenticated; }));
    test::waitFor(h.app->auth().signInWithPassword(QString::fromLatin1(RootHarness::kEmail),
                                                   QString::fromUtf8(RootHarness::kPassword)));
    ASSERT_TRUE(runUntil([&] { return overlays.lastToast() != nullptr; }));
    EXPECT_EQ(overlays.lastToast()->message,
              "На диске нет места: неотправленные сообщения не сохранятся после закрытия. "
              "Освободите место и перезапустите приложение.");
    EXPECT_EQ(overlays.lastToast()->tone, AppToastTone::Caution);
    // Lets the work on the cache come to its end first. A missing outbox would otherwise prove
    // only that the attach was not finished yet.
    test::waitFor(h.app->settleCache());
    EXPECT_FALSE(h.app->outboxRuntime());
    EXPECT_FALSE(h.app->cacheScope().timelineCache);
    // The file is kept where it was, for the next start.
    const QString folder = *h.paths.applicationSupport();
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/quillora-cache.db")));
    // Together with the check above: the file stands under its own name, and no copy was set aside
    // under a broken name. A full disk is not treated as a damaged cache.
    EXPECT_TRUE(QDir(folder).entryList({QStringLiteral("*.broken-*")}).isEmpty());
    // The chat list still comes from the server.
    ASSERT_TRUE(runUntil([&] { return h.app->chats().contains(QStringLiteral("g1")); }));
    // The overlays are a local of this test and go before the fixture does, while the root still
    // points to them. The root is dropped here for that reason; the harness destructor then finds
    // no root and skips the shutdown.
    h.dropApp();
}

TEST_F(RootSession, BeforeSignInTheAccessorsGiveNoneAndNoWorkspaceHeaderIsSent)
{
    h.app->start();
    // Waiting for the signed-out state makes the empty answers below those of a started root
    // without a session, not of a root that has done nothing yet.
    ASSERT_TRUE(runUntil([&] { return h.status() == AuthStatus::Unauthenticated; }));
    EXPECT_FALSE(h.app->sessionToken());
    EXPECT_FALSE(h.app->ownUserId());
    EXPECT_FALSE(h.app->activeWorkspaceId());
    EXPECT_FALSE(h.app->requestWorkspaceId());
    EXPECT_FALSE(h.app->sessionStarted());
    // Equal addresses show that the accessor hands out one object; tests rely on that when they
    // keep a reference or connect to a service's signals.
    EXPECT_EQ(&h.app->chats(), &h.app->chats()) << "a service is made once";
}

TEST_F(RootSession, LiveEventsReachTheRootsStoresBeforeLaterSubscribers)
{
    h.signIn();
    ASSERT_TRUE(h.server.waitForConnections(1));
    ASSERT_TRUE(runUntil([&] {
        return h.app->realtime().status() == RealtimeStatus::Ready
               && h.app->chats().phase() == ChatListPhase::live;
    }));
    // A store a screen makes later subscribes after the root's own stores.
    bool chatListHadIt = false;
    int seen = 0;
    // Qt calls directly connected slots in the order they were connected, so this handler,
    // connected after the root's own, stands in for a store made late by a screen.
    QObject::connect(&h.app->realtime(), &RealtimeConnection::events, &h.app->realtime(),
                     [&](const SocketEvent &event) {
                         if (event.type() != QStringLiteral("chat.list_item.upserted"))
                             return;
                         ++seen;
                         // Read inside the handler on purpose. After the wait the chat is in the
                         // list whichever subscriber ran first, so a check out there would say
                         // nothing about the order.
                         chatListHadIt = h.app->chats().contains(QStringLiteral("g9"));
                     });
    // Added on the server only after the list went live, so g9 was not part of the first read; the
    // broadcast below announces it.
    h.chatsState.addChat(QStringLiteral("g9"), QStringLiteral("group"), QStringLiteral("Новости"),
                         {{h.ann, QStringLiteral("Анна")}});
    Json row = h.chatsState.rowJson(*h.chatsState.chat(QStringLiteral("g9")), h.ann);
    h.realtimeState.broadcast(QStringLiteral("chat.list_item.upserted"), Json{{"item", row}});
    ASSERT_TRUE(runUntil([&] { return seen == 1; }));
    EXPECT_TRUE(chatListHadIt);
    EXPECT_TRUE(h.app->chats().contains(QStringLiteral("g9")));
}

TEST_F(RootSession, AMessageSentThroughTheOutboxReachesTheServer)
{
    h.signIn();
    // The wait ends when the message is queued. Its way to the server is a separate step, driven
    // by the pumping on the next line.
    const DurableOutboxOperation operation = test::waitFor(enqueueText(QStringLiteral("Привет")));
    ASSERT_TRUE(pumpUntil([&] { return serverHasText(QStringLiteral("Привет")); }));
    const auto post = h.server.lastRequest(QStringLiteral("/v1/chats/g1/messages"), "POST");
    ASSERT_TRUE(post);
    EXPECT_EQ(post->header("X-Workspace-Id"), QByteArray("w1"));
    EXPECT_EQ(operation.partition().workspaceId, QStringLiteral("w1"));
}

TEST_F(RootSession, SwitchingWorkspacesKeepsTheOldPartitionAndAttachesTheNewAccount)
{
    h.signIn();
    ASSERT_TRUE(h.server.waitForConnections(1));
    // A copy, because the account's outbox is replaced in the switch and the old workspace id is
    // still needed for the query below.
    const OutboxPartition w1 = h.app->accountOutbox()->partition;
    // A QPointer turns null when the runtime is deleted, so the later check accepts both outcomes:
    // already gone, or still there but disposed.
    QPointer<MessageOutboxRuntime> oldRuntime = h.app->outboxRuntime();

    test::waitFor(h.app->adoptJoinedWorkspace(QStringLiteral("w2")));
    ASSERT_TRUE(h.waitAttached(QStringLiteral("w2")));
    EXPECT_EQ(h.app->activeWorkspaceId(), QStringLiteral("w2"));
    EXPECT_TRUE(h.app->sessionStarted());
    ASSERT_TRUE(runUntil([&] { return !oldRuntime || oldRuntime->isDisposed(); }));
    // The old partition is fenced, not deleted; its cached rows stay.
    EXPECT_EQ(h.rowsOf(QStringLiteral("SELECT 1 FROM outbox_partitions WHERE workspace_id = ? "
                                      "AND is_latest = 0"),
                       {w1.workspaceId}),
              1);
    // One row for each workspace: Ann's account in w1 stays beside the new one in w2, since a
    // switch, unlike a sign-out, removes nothing.
    EXPECT_EQ(h.accountRows(), 2);
    // Realtime reconnected for the new workspace and the list was read again there.
    ASSERT_TRUE(h.server.waitForConnections(2));
    const auto list = h.server.lastRequest(QStringLiteral("/v1/chats"), "GET");
    ASSERT_TRUE(list);
    EXPECT_EQ(list->header("X-Workspace-Id"), QByteArray("w2"));
}

TEST_F(RootSession, ASwitchDuringTheAttachLeavesNoRuntimeOfTheOldWorkspaceRunning)
{
    h.app->start();
    ASSERT_TRUE(runUntil([&] { return h.status() == AuthStatus::Unauthenticated; }));
    // Signs in by hand, because signIn() would wait until w1 is attached, and then there would be
    // no running attach for the switch to overtake.
    test::waitFor(h.app->auth().signInWithPassword(QString::fromLatin1(RootHarness::kEmail),
                                                   QString::fromUtf8(RootHarness::kPassword)));
    // The attach for w1 has started (the cache is still opening); the switch overtakes it.
    auto runtimes = std::make_shared<QList<QPointer<MessageOutboxRuntime>>>();
    // Records each runtime that the root announces, however briefly it is attached, so one from w1
    // cannot come and go unseen. The shared pointer keeps the list alive for as long as the
    // connection holds the lambda.
    QObject::connect(h.app.get(), &QuilloraApp::cacheScopeChanged, h.app.get(), [&, runtimes] {
        if (auto *runtime = h.app->outboxRuntime())
            runtimes->append(runtime);
    });
    test::waitFor(h.app->adoptJoinedWorkspace(QStringLiteral("w2")));
    ASSERT_TRUE(h.waitAttached(QStringLiteral("w2")));
    // Gives a late w1 attach its chance to finish and to publish a runtime before the records are
    // judged.
    drainEventLoop();
    for (const auto &runtime : *runtimes) {
        if (runtime && runtime != h.app->outboxRuntime())
            EXPECT_TRUE(runtime->isDisposed()) << "a runtime of w1 still runs";
    }
    // The switch may overtake w1 before it has a partition, so the number of old rows is not
    // fixed. What must hold either way is that exactly one partition is the latest.
    EXPECT_EQ(h.rowsOf(QStringLiteral("SELECT 1 FROM outbox_partitions WHERE is_latest = 1")), 1);
}

TEST_F(RootSession, SigningOutRemovesEveryCachedRowAndUnsentOperationOfThePerson)
{
    h.signIn();
    // Rows in a second workspace as well.
    test::waitFor(h.app->adoptJoinedWorkspace(QStringLiteral("w2")));
    ASSERT_TRUE(h.waitAttached(QStringLiteral("w2")));
    // This and the following ASSERTs prove that there is something to remove; without them the
    // zeros after the sign-out could come from tables that were empty all along.
    ASSERT_EQ(h.accountRows(), 2);
    // An unsent message (queued; the pump is not woken).
    test::waitFor(enqueueText(QStringLiteral("не дойдёт")));
    ASSERT_GE(h.operationRows(), 1);
    ASSERT_GE(h.partitionRows(), 2);
    // A link made on this device: its URL is kept in the key store, never in the cache file.
    const auto inviteSecrets = [this] {
        int found = 0;
        for (const auto &entry : h.secureStore.values())
            found += entry.first.startsWith(QStringLiteral("quillora.invite_link/"));
        return found;
    };
    test::waitFor(h.app->workspaceInvites().create(QStringLiteral("x@example.com"), std::nullopt));
    ASSERT_EQ(inviteSecrets(), 1);

    test::waitFor(h.app->auth().signOut());
    EXPECT_EQ(inviteSecrets(), 0);
    EXPECT_EQ(h.status(), AuthStatus::Unauthenticated);
    EXPECT_EQ(h.accountRows(), 0);
    EXPECT_EQ(h.cachedChatRows(), 0);
    // Covers both the fenced partition that the switch left for w1 and the current one of w2.
    EXPECT_EQ(h.partitionRows(), 0);
    EXPECT_EQ(h.operationRows(), 0);
    EXPECT_FALSE(h.app->attachedAccountKey());
    EXPECT_FALSE(h.app->outboxRuntime());
    EXPECT_FALSE(h.app->sessionStarted());
    EXPECT_TRUE(h.app->chats().items().isEmpty());
    EXPECT_EQ(h.app->realtime().status(), RealtimeStatus::Disconnected);
    // A send that slipped out during the teardown would still be on its way; draining lets it
    // arrive before the server is asked for the text.
    drainEventLoop();
    EXPECT_FALSE(serverHasText(QStringLiteral("не дойдёт")));
    // The sign-out request follows the teardown.
    EXPECT_EQ(h.server.requestCount(QStringLiteral("/v1/session/logout"), "POST")
                  + h.server.requestCount(QStringLiteral("/v1/session"), "DELETE"),
              1);
}

TEST_F(RootSession, AFailingTeardownStepStillFinishesTheSignOut)
{
    h.signIn();
    // A sealed cache refuses the outbox's guarded writes: that step fails, the rest runs.
    auto database = h.openedCache();
    // Sealed just before the sign-out, after the attach has done its own writes. The outbox counts
    // are not asserted below, because clearing them is the very step that is refused here.
    database->seal();
    test::waitFor(h.app->auth().signOut());
    database->unseal();
    EXPECT_EQ(h.status(), AuthStatus::Unauthenticated);
    EXPECT_FALSE(h.app->attachedAccountKey());
    EXPECT_EQ(h.accountRows(), 0) << "forgetting the account is not a guarded write";
    EXPECT_EQ(h.cachedChatRows(), 0);
    EXPECT_TRUE(h.app->chats().items().isEmpty());
    EXPECT_EQ(h.app->realtime().status(), RealtimeStatus::Disconnected);
}

TEST_F(RootSession, AnExpiredSessionAtStartRemovesThePersonsLocalData)
{
    h.signIn();
    // Left unsent on purpose, so that the operation count below has a row to lose.
    test::waitFor(enqueueText(QStringLiteral("старое")));
    // Only the root goes. The profile folder, the secure store and the server belong to the
    // harness, so the next root finds the cache and the stored session as after a restart of the
    // program.
    h.dropApp();

    h.clock.advance(std::chrono::hours(9)); // past the session's 8 h
    h.makeApp();
    h.app->start();
    ASSERT_TRUE(runUntil([&] { return h.status() == AuthStatus::Unauthenticated; }));
    // Waited for on its own, as the signed-out status may show before the rows are gone.
    ASSERT_TRUE(runUntil([&] { return h.accountRows() == 0; }));
    EXPECT_EQ(h.cachedChatRows(), 0);
    EXPECT_EQ(h.partitionRows(), 0);
    EXPECT_EQ(h.operationRows(), 0);
}

TEST_F(RootSession, AStartWithoutTheServerOpensTheCachedChatsUntilTheServerConfirms)
{
    h.signIn();
    // The chat must be on disk before the root goes, or the next start would have no cached list
    // to open.
    ASSERT_TRUE(runUntil([&] { return h.cachedChatRows() == 1; }));
    h.dropApp();

    // Out of reach: the stored account opens on its cached list, without an outbox (the
    // identity it is kept under comes with the server's confirmation).
    h.server.dropAll(QStringLiteral("/*"));
    h.makeApp();
    h.app->start();
    ASSERT_TRUE(runUntil([&] { return h.app->chats().contains(QStringLiteral("g1")); }));
    EXPECT_EQ(h.status(), AuthStatus::Authenticated);
    EXPECT_EQ(h.app->router().location(), QStringLiteral("/home"));
    // The account is attached while the active workspace is still none: the stored account is
    // enough for the cache key, but the workspace becomes active only with the server's
    // confirmation.
    EXPECT_EQ(h.app->attachedAccountKey(), CacheDatabase::accountKey(QStringLiteral("w1"), h.ann));
    EXPECT_EQ(h.app->outboxRuntime(), nullptr);
    EXPECT_EQ(h.app->activeWorkspaceId(), std::nullopt);

    // Back in reach: the next confirmation brings the context and the account's outbox.
    h.server.clearFaults();
    // The retry waits on the fake clock, so nothing happens until it moves. The faults are cleared
    // first, so that this first retry already gets an answer.
    h.clock.advance(kConfirmationRetryFirst);
    ASSERT_TRUE(h.waitAttached(QStringLiteral("w1")));
    EXPECT_EQ(h.app->activeWorkspaceId(), QStringLiteral("w1"));
    EXPECT_TRUE(h.app->chats().contains(QStringLiteral("g1")));
}

TEST_F(RootSession, AnUnconfirmedStartWhoseConfirmationNamesAnotherWorkspaceSwitchesToIt)
{
    h.signIn();
    ASSERT_TRUE(runUntil([&] { return h.cachedChatRows() == 1; }));
    h.dropApp();

    h.server.dropAll(QStringLiteral("/*"));
    h.makeApp();
    h.app->start();
    ASSERT_TRUE(runUntil([&] { return h.app->chats().contains(QStringLiteral("g1")); }));

    // Meanwhile Ann left w1 (and w2 has no chats): the confirmation makes w2 active. The
    // services switch to it (leaving w1, confirming again) rather than carrying w1's list over,
    // and w1's cached chat is never written under w2's key.
    h.authState.memberships.removeIf([&](const FakeMembership &m) {
        // Takes away Ann's membership in w1 alone, which leaves w2 as the one workspace the
        // confirmation can name.
        return m.userId == h.ann && m.workspaceId == QStringLiteral("w1");
    });
    // With no chats on the server, a g1 seen after the switch could only have been carried over
    // from w1's cache.
    h.chatsState.chats.clear();
    h.server.clearFaults();
    // Forgets the attempts made while the server was out of reach, so that the count of
    // confirmations below starts at zero.
    h.server.clearRequests();
    h.clock.advance(kConfirmationRetryFirst);
    ASSERT_TRUE(h.waitAttached(QStringLiteral("w2")));
    EXPECT_EQ(h.app->activeWorkspaceId(), QStringLiteral("w2"));
    // One confirmation names w2 while the services still stand on w1, and one more follows the
    // switch: two in all.
    EXPECT_EQ(h.server.requestCount(QStringLiteral("/v1/session/me")), 2);
    ASSERT_TRUE(runUntil([&] { return h.app->chats().phase() == ChatListPhase::live; }));
    EXPECT_FALSE(h.app->chats().contains(QStringLiteral("g1")));
    EXPECT_EQ(h.rowsOf(QStringLiteral("SELECT 1 FROM chats WHERE account_key = ?"),
                       {CacheDatabase::accountKey(QStringLiteral("w2"), h.ann)}),
              0);
}

TEST_F(RootSession, AStoredSessionRefusedAtStartLeavesNoChatsReadAheadForTheNextSignIn)
{
    h.signIn();
    ASSERT_TRUE(runUntil([&] { return h.cachedChatRows() == 1; }));
    h.dropApp();

    // The server refuses the stored session at the next start: the person's cached rows go,
    // while the start reads the stored account's list ahead.
    for (FakeSession &session : h.authState.sessions)
        session.revoked = true;
    // The server's list is empty from here on, so a g1 after the new sign-in could come only from
    // the rows read ahead.
    h.chatsState.chats.clear();
    h.makeApp();
    h.app->start();
    ASSERT_TRUE(runUntil([&] { return h.status() == AuthStatus::Unauthenticated; }));
    ASSERT_TRUE(runUntil([&] { return h.accountRows() == 0; }));

    // Signed in again, the list is the server's (empty), not the one read before the sign-out.
    test::waitFor(h.app->auth().signInWithPassword(QString::fromLatin1(RootHarness::kEmail),
                                                   QString::fromUtf8(RootHarness::kPassword)));
    ASSERT_TRUE(h.waitAttached(QStringLiteral("w1")));
    ASSERT_TRUE(runUntil([&] { return h.app->chats().phase() == ChatListPhase::live; }));
    // A read-ahead that ends late would put its chats in now, after the list went live; draining
    // gives it that chance before the check.
    drainEventLoop();
    EXPECT_FALSE(h.app->chats().contains(QStringLiteral("g1")));
}

TEST_F(RootSession, AnOutsideInviteLinkIsOfferedButNeverAccepted)
{
    h.signIn();
    // The two links carry different tokens, one of a's and one of b's, so they are two separate
    // invites.
    const QString token(43, QLatin1Char('a'));
    // Drops what the sign-in sent, so the loop below sees only requests made from the links'
    // arrival on. It checks the end of the path and so covers both kinds of invite.
    h.server.clearRequests();
    h.links.deliver(QUrl(QStringLiteral("quillora://chat-invite/") + token));
    h.links.deliver(QUrl(QStringLiteral("quillora://invite/") + QString(43, QLatin1Char('b'))));
    drainEventLoop();
    for (const FakeRequest &request : h.server.requests())
        EXPECT_FALSE(request.path.endsWith(QStringLiteral("/accept"))) << request.path.toStdString();
    EXPECT_EQ(h.app->activeWorkspaceId(), QStringLiteral("w1"));
}

// A root run by a host program: the host's side of the channels outlives the root.
struct RootHosted : ::testing::Test {
    // The two ends of one link: the root speaks through application, the tests through host. Both
    // stand before the harness, and members are destroyed in reverse order, so the channels are
    // still there while the root shuts down.
    LoopbackMessenger application;
    LoopbackMessenger host;
    MethodChannel links{QStringLiteral("dev.vyt.quillora/links"), host};
    MethodChannel idle{QStringLiteral("dev.vyt.quillora/system-idle"), host};
    int idleAsked = 0;
    RootHarness h;

    RootHosted()
    {
        LoopbackMessenger::link(application, host);
        // Plays the host's idle channel. It reports zero idle milliseconds and counts the
        // questions, which shows that the root asks the host and not the machine.
        idle.setMethodCallHandler([this](codec::MethodCall call) -> QCoro::Task<codec::MethodResult> {
            if (call.method == "idleMilliseconds")
                ++idleAsked;
            co_return codec::MethodResult::success(codec::Value(std::int64_t(0)));
        });
        h.hostMessenger = &application;
        // The root made by the harness constructor got no messenger. It has to be dropped and made
        // again to receive the one set above.
        h.dropApp();
        h.makeApp();
    }

    void postLink(const QString &link)
    {
        // The wait covers the answer on the channel, not the handling of the link, so tests go on
        // to wait for the inbox's phase.
        test::waitFor(links.invokeMethod(QStringLiteral("linkReceived"), codec::Value(link.toStdString())));
    }
    // The token of the last invite the inbox asked the server to describe.
    std::optional<QString> lastPreviewed()
    {
        // Goes through the requests from first to last and keeps overwriting, so the latest
        // preview wins; without a preview the result is empty.
        std::optional<QString> token;
        for (const FakeRequest &request : h.server.requests()) {
            if (request.path == u"/v1/workspace/invites/preview")
                token = lenientString(request.jsonBody(), "token");
        }
        return token;
    }
    // A usable invite of the workspace; its link's token.
    QString seedInvite(const QString &id) { return h.workspaceState.addInvite(id); }
};

TEST_F(RootHosted, ALinkHandedOverWhileSignedOutWaitsForSignInAndANewerOneReplacesIt)
{
    const QString first = seedInvite(QStringLiteral("i-first"));
    const QString second = seedInvite(QStringLiteral("i-second"));
    h.app->start();
    ASSERT_TRUE(runUntil([&] { return h.status() == AuthStatus::Unauthenticated; }));
    InviteInbox &inbox = h.app->inviteInbox();

    postLink(QStringLiteral("quillora://invite/") + first);
    ASSERT_TRUE(runUntil([&] { return inbox.phase() == InviteInboxPhase::needsSignIn; }));
    EXPECT_EQ(lastPreviewed(), first);
    postLink(QStringLiteral("quillora://invite/") + second);
    // Both conditions are needed. The phase is still needsSignIn from the first link, so alone it
    // would hold at once, before the second link had been looked at.
    ASSERT_TRUE(runUntil([&] {
        return lastPreviewed() == second && inbox.phase() == InviteInboxPhase::needsSignIn;
    }));

    h.signIn();
    ASSERT_TRUE(runUntil([&] { return inbox.phase() == InviteInboxPhase::ready; }));
    // The older link does not come back with the sign-in: the last token described is still the
    // second one.
    EXPECT_EQ(lastPreviewed(), second);
    EXPECT_TRUE(inbox.isShown());
    for (const FakeRequest &request : h.server.requests())
        EXPECT_FALSE(request.path.endsWith(QStringLiteral("/accept"))) << request.path.toStdString();
}

TEST_F(RootHosted, TheStartsLinkIsOfferedAndTheHostsChannelsReplaceTheMachinesOwn)
{
    const QString token = seedInvite(QStringLiteral("i-start"));
    // Set before signIn() starts the root, so this is the link the program was started with and
    // not one handed over while it runs.
    h.links.setInitialLink(QUrl(QStringLiteral("quillora://invite/") + token));
    h.signIn();
    ASSERT_TRUE(runUntil([&] { return h.app->inviteInbox().phase() == InviteInboxPhase::ready; }));
    EXPECT_EQ(lastPreviewed(), token);
    ASSERT_TRUE(runUntil([&] { return idleAsked > 0; })) << "the idle time is the host's";
    for (const QByteArray &line : h.diagnostics())
        EXPECT_FALSE(line.contains(" host.missing")) << line.toStdString();
}

TEST_F(RootSession, WithoutAHostTheDiagnosticsLogSaysOnceWhatFallsBack)
{
    h.signIn();
    h.dropApp();
    h.makeApp();
    h.app->start();
    // The stored session is restored here without a password. signIn() would not do, as it waits
    // for the signed-out state first.
    ASSERT_TRUE(runUntil([&] { return h.status() == AuthStatus::Authenticated; }));
    ASSERT_TRUE(runUntil([&] { return h.diagnostics().size() >= 2; }));
    int missing = 0;
    for (const QByteArray &line : h.diagnostics()) {
        if (line.contains(" host.missing ")) {
            // The log lies in the profile and outlives the root, so it holds the records of both
            // starts: one from signIn() and one from the second root, which makes two.
            ++missing;
            // The end of the line is compared word for word, so a new channel or another fallback
            // changes this text as well.
            EXPECT_TRUE(line.endsWith(" host.missing updater=off idle=system power=none "
                                      "capture=system links=start-only"))
                << line.toStdString();
        }
    }
    EXPECT_EQ(missing, 2) << "once for each start";
    EXPECT_EQ(h.app->updater(), nullptr);
}

TEST_F(RootSession, OwnWorkspacesListsTheActiveMemberships)
{
    // Ann belongs to this third workspace too, yet it must not appear in the list. It is set up
    // before the sign-in, so the server already knows it when the root asks.
    h.authState.addWorkspace(QStringLiteral("w3"), std::nullopt, true);
    h.authState.addMembership(h.ann, QStringLiteral("w3"));
    h.signIn();
    const QList<ChatInviteHome> homes = h.app->ownWorkspaces();
    QStringList ids;
    for (const ChatInviteHome &home : homes)
        ids << home.id + QLatin1Char('=') + home.name;
    // Comparing whole lists also fixes the order, w1 before w2, and the names.
    EXPECT_EQ(ids, QStringList({QStringLiteral("w1=Команда"), QStringLiteral("w2=Второе")}));
}

TEST_F(RootSession, UpdateShutdownStopsTheWorkAndKeepsThePartition)
{
    h.signIn();
    BackgroundDelivery *delivery = h.app->backgroundDelivery();
    ASSERT_TRUE(delivery && delivery->isRunning());
    // An upload under way: storage holds its answer.
    h.storage.hold();
    const PickedFile picture = stagePicture();
    enqueuePicture(picture);
    // One held answer means that the upload has reached storage and cannot finish, so the stop
    // below meets it halfway.
    ASSERT_TRUE(pumpUntil([&] { return h.storage.heldCount() == 1; }));
    // Kept as a reference across the stop and read again afterwards. This works because
    // stopForUpdate() ends the work but leaves the account's outbox in place, where a workspace
    // switch would replace it.
    const DurableAttachmentExecutor &executor = *h.app->accountOutbox()->attachmentExecutor;
    ASSERT_EQ(executor.runningTransports(), 1);

    EXPECT_TRUE(test::waitFor(h.app->stopForUpdate()));
    EXPECT_EQ(h.app->realtime().status(), RealtimeStatus::Disconnected);
    EXPECT_FALSE(delivery->isRunning());
    EXPECT_EQ(executor.runningTransports(), 0) << "the running upload was aborted";
    // The runtime is still reachable but disposed; after a sign-out the accessor gives none.
    EXPECT_TRUE(h.app->outboxRuntime()->isDisposed());
    // The unfinished upload keeps its file: the next start resumes it.
    EXPECT_TRUE(QFile::exists(picture.locator));
    // Lets storage answer what it held before the harness is taken down.
    h.storage.release();
}

TEST_F(RootSession, BackgroundDeliveryReportsUnopenedChatsOfTheAttachedAccountOnly)
{
    h.signIn();
    waitLive();
    const qint64 sequence = announceNewMessage(QStringLiteral("ты тут?"));
    // The fake clock has not moved, so the debounce cannot have run out, however slow the machine
    // is.
    EXPECT_EQ(deliveredReports(), 0) << "the debounce holds the report back";
    passDebounce();
    ASSERT_TRUE(runUntil([&] { return deliveredReports() == 1; }));
    EXPECT_EQ(h.messagesState.chat(QStringLiteral("g1"))->deliveredSequence.value(h.ann), sequence);

    // A switch stops the old account's delivery with a report still waiting for its debounce.
    QPointer<BackgroundDelivery> old = h.app->backgroundDelivery();
    // The clock is left alone after this message, so its report is still waiting when the switch
    // comes.
    const qint64 beforeSwitch = announceNewMessage(QStringLiteral("и ещё"));
    test::waitFor(h.app->adoptJoinedWorkspace(QStringLiteral("w2")));
    ASSERT_TRUE(h.waitAttached(QStringLiteral("w2")));
    EXPECT_FALSE(old) << "the old account's delivery is stopped and gone";
    // The new account has a delivery of its own, already running.
    ASSERT_TRUE(h.app->backgroundDelivery());
    EXPECT_TRUE(h.app->backgroundDelivery()->isRunning());

    // The new account's delivery reports what came before the switch. Its report is several
    // requests long, so the count below is taken only once it has reached the server.
    waitLive();
    // The new delivery has a debounce of its own, counted on the same fake clock, so the clock has
    // to move once more.
    passDebounce();
    // Asks for the position the server recorded, not for a number of requests: reaching
    // beforeSwitch shows that the message announced under w1 was not lost.
    ASSERT_TRUE(runUntil([&] {
        return h.messagesState.chat(QStringLiteral("g1"))->deliveredSequence.value(h.ann)
               == beforeSwitch;
    }));

    // After a sign-out nothing is reported at all.
    announceNewMessage(QStringLiteral("последнее"));
    // The message just announced has a report waiting for its debounce. Passing the debounce after
    // the sign-out would send it if the delivery were still alive, and the count would then exceed
    // this one.
    const int before = deliveredReports();
    test::waitFor(h.app->auth().signOut());
    EXPECT_FALSE(h.app->backgroundDelivery());
    passDebounce();
    drainEventLoop();
    EXPECT_EQ(deliveredReports(), before);
}

TEST_F(RootSession, AnAttachmentSentThroughTheRootsQueueIsUploadedAndCarriedByItsMessage)
{
    h.signIn();
    const PickedFile picture = stagePicture();
    std::optional<QString> attachmentId;
    const DurableOutboxOperation upload = enqueuePicture(picture, &attachmentId);
    ASSERT_TRUE(attachmentId);
    // The messages service knows the attachment the upload creates.
    h.messagesState.addAttachment(*attachmentId, picture.name, picture.mimeType, picture.byteSize);
    // The last argument names the upload's operation as one the message depends on, so that the
    // message does not go out ahead of the attachment it refers to.
    test::waitFor(h.app->outboxRuntime()->enqueue(
        QStringLiteral("g1"), newUuidV7(), h.clock.now(),
        MessageOutboxPayload::ofAttachment(*attachmentId, QStringLiteral("image")),
        {upload.operationId}));
    ASSERT_TRUE(pumpUntil([&] { return serverHasAttachment(*attachmentId); }));
    EXPECT_EQ(h.server.requestCount(QStringLiteral("/v1/uploads"), "POST"), 1);
    EXPECT_EQ(h.server.requestCount(QStringLiteral("/v1/uploads/:id/complete"), "POST"), 1);
    // One upload with one transfer: the pumping wakes the outbox many times, and none of those
    // wakes may send the file again.
    ASSERT_EQ(h.storage.puts().size(), 1);
    EXPECT_EQ(h.storage.puts().first().received, picture.byteSize);
    // Once its message committed the upload is consumed, and the client's own copy goes.
    ASSERT_TRUE(runUntil([&] { return !QFile::exists(picture.locator); }));
}

TEST_F(RootSession, SigningOutDiscardsTheStagedFilesOfUnsentAttachments)
{
    h.signIn();
    const PickedFile picture = stagePicture();
    // Queued without a pump, so the file is still needed by an unsent operation when the sign-out
    // comes.
    enqueuePicture(picture);
    ASSERT_TRUE(QFile::exists(picture.locator));
    ASSERT_GE(h.operationRows(), 1);

    test::waitFor(h.app->auth().signOut());
    EXPECT_FALSE(QFile::exists(picture.locator));
    EXPECT_EQ(h.operationRows(), 0);
    EXPECT_FALSE(h.app->attachmentQueue());
    EXPECT_FALSE(h.app->cacheScope().durableAttachments);
}

TEST_F(RootSession, AChatsUploadTrayQueuesThroughTheAttachedAccount)
{
    NoFileDialog dialogs;
    // The staging folder is taken from a root that has not been started, so the intake does not
    // depend on an attached account.
    AttachmentIntake intake(dialogs, h.app->stagingFolder());
    UploadTrayFactory trays(*h.app, intake);
    // Before an account is attached the tray uploads by itself.
    auto early = trays.create(QStringLiteral("g1"));
    ASSERT_TRUE(early);
    EXPECT_FALSE(early->hasQueue());

    h.signIn();
    auto tray = trays.create(QStringLiteral("g1"));
    ASSERT_TRUE(tray);
    EXPECT_TRUE(tray->hasQueue());
    EXPECT_EQ(tray->chatId(), QStringLiteral("g1"));
    ASSERT_TRUE(test::waitFor(tray->attachPhotograph(QByteArray(512, 'p'))));
    // Taken after the photograph was attached, so the growth by one below belongs to takeForSend()
    // alone.
    const int before = h.operationRows();
    const QList<PendingUpload> sent = test::waitFor(tray->takeForSend());
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(h.operationRows(), before + 1);
    // The photograph came as bytes without a file of its own; the upload reads it from a copy in
    // the client's folder.
    EXPECT_TRUE(h.app->stagingFolder()->owns(sent.first().file.locator));
    tray->dispose();

    // The tray made before the attach takes the account's queue at its next intake.
    ASSERT_TRUE(test::waitFor(early->attachPhotograph(QByteArray(256, 'e'))));
    // The same tray answered false before the sign-in. It looks for the queue again when it takes
    // something in, so a screen opened early need not make a new tray.
    EXPECT_TRUE(early->hasQueue());
    ASSERT_EQ(test::waitFor(early->takeForSend()).size(), 1);
    early->dispose();
}

// Needs no root: the registry is filled directly. The check for a line break makes sure that the
// text is more than a single line.
TEST(AssetLicences, TheRegistryListsOneEntryOfTheApplicationsAssets)
{
    LicenceRegistry registry;
    registerAssetLicences(registry);
    const QList<LicenceEntry> entries = registry.entries();
    ASSERT_EQ(entries.size(), 1);
    EXPECT_FALSE(entries.first().text.isEmpty());
    EXPECT_TRUE(entries.first().text.contains(QLatin1Char('\n')));
}

TEST_F(RootSession, TheGifStoreKeepsTheAccountsRecentGifsAndForgetsTheWorkspace)
{
    h.signIn();
    GifStore &gifs = h.app->gifs();
    const GifItem gif{QStringLiteral("klipy"), QStringLiteral("g1"),
                      QStringLiteral("https://media.example/g1.gif"),
                      QStringLiteral("https://media.example/g1-full.gif"), 200, 200};
    test::waitFor(gifs.remember(gif));
    // The attached account's recent GIFs hold it.
    const std::shared_ptr<CacheDatabase> database = h.openedCache();
    // A copy of w1's key, since the attached key changes with the switch and is gone after the
    // sign-out.
    const QString firstAccount = *h.app->attachedAccountKey();
    // A reader of its own, bound to w1's key on the same database. It shows what is stored for
    // that account whichever account the GIF store is working for.
    RecentGifsCache recentsOfFirst(database->database(), firstAccount, h.clock);
    EXPECT_EQ(test::waitFor(recentsOfFirst.read()).size(), 1);

    // Leaving the workspace forgets its search; the next account's recents are its own.
    gifs.searchFor(QStringLiteral("кот"));
    test::waitFor(h.app->adoptJoinedWorkspace(QStringLiteral("w2")));
    ASSERT_TRUE(h.waitAttached(QStringLiteral("w2")));
    drainEventLoop();
    // The reference taken before the switch is still the root's store: its content is reset, the
    // object stays.
    EXPECT_TRUE(gifs.query().isEmpty());
    EXPECT_TRUE(gifs.recents().isEmpty());

    // Sign-out clears the store and lets go of the cache: a later pick is stored nowhere.
    test::waitFor(h.app->auth().signOut());
    EXPECT_TRUE(gifs.items().isEmpty());
    EXPECT_EQ(gifs.phase(), GifPhase::idle);
    test::waitFor(gifs.remember(gif));
    // The pick is still remembered in memory, so the store stays usable while signed out.
    EXPECT_EQ(gifs.recents().size(), 1);
    // The sign-out removed the row stored earlier, and the late pick did not bring one back under
    // the old account.
    EXPECT_TRUE(test::waitFor(recentsOfFirst.read()).isEmpty());
}

} // namespace
} // namespace quillora::test
