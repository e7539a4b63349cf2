#pragma once
// The composition root on a temporary profile against the loopback workspace server: real
// HTTP, WebSocket and SQLite, in-memory secure store and preferences, the fake clock. The
// person Ann ("ann@example.com") is a member of two workspaces, "w1" (Команда) and "w2"
// (Второе), and has a group chat with Boris in w1.

#include "app/root/quillora_app.h"
#include "core/diagnostics/diagnostic_log.h"
#include "event_loop.h"
#include "fake_media_client.h"
#include "fake_media_room.h"
#include "fake_app_lifecycle.h"
#include "fake_clock.h"
#include "fake_server.h"
#include "fake_server_auth.h"
#include "fake_server_chats.h"
#include "fake_server_config.h"
#include "fake_server_gazebos.h"
#include "fake_server_messages.h"
#include "fake_server_realtime.h"
#include "fake_server_uploads.h"
#include "fake_server_users.h"
#include "fake_server_workspace.h"
#include "features/auth/data/auth_repository.h"
#include "core/storage/sqlite_database.h"
#include "features/cache/data/cache_database.h"
#include "features/realtime/data/qt_socket_transport.h"
#include "in_memory_preferences.h"
#include "in_memory_secure_store.h"
#include "temp_dir.h"

#include <QDir>
#include <QFile>

#include <memory>

namespace quillora::test {

class SilentSoundOutput final : public SoundOutput {
public:
    QCoro::Task<> play(MessageSound, Admitted) override { co_return; }
    QCoro::Task<> dispose() override { co_return; }
};

// Hands out the harness's fake rooms, so tests see every room the call made.
class SharedRoomFactory final : public GazeboMediaRoomFactory {
public:
    explicit SharedRoomFactory(FakeMediaRoomFactory &rooms) : m_rooms(rooms) {}
    std::shared_ptr<GazeboMediaRoom> create() override { return m_rooms.create(); }

private:
    FakeMediaRoomFactory &m_rooms;
};

struct RootHarness {
    FakeWorkspaceServer server;
    FakeClock clock;
    FakeAuthState &authState = installAuthRoutes(server, clock);
    FakeChatsState &chatsState = installChatsRoutes(server, clock);
    FakeMessagesState &messagesState = installMessagesRoutes(server, clock);
    FakeRealtimeState &realtimeState = installRealtimeRoutes(server, clock);
    FakeUsersState &usersState = installUsersRoutes(server);
    FakeWorkspaceState &workspaceState = installWorkspaceRoutes(server, clock);
    FakeGazebosState &gazebosState = installGazeboRoutes(server, clock);
    FakeConfigState &configState = installConfigRoutes(server);
    FakeUploadStorage storage;
    FakeUploadsState &uploadsState = installUploadsRoutes(server, storage);

    TempDir profile;
    AppPaths paths = AppPaths::underRoot(profile.path());
    InMemoryPreferences preferences;
    InMemorySecureStore secureStore;
    FakeAppLifecycle lifecycle{AppLifecycleState::Resumed};
    QueuedIncomingLinkSource links;
    SilentSoundOutput sounds;
    FakeMediaRoomFactory rooms;
    // The host's channels and the updater feed; none by default (no host, no updater).
    BinaryMessenger *hostMessenger = nullptr;
    // The window's overlays and page stack; none by default (screens' models get their own).
    Overlays *overlays = nullptr;
    PageStack *pages = nullptr;
    QString updateFeedUrl;
    // The media client of the call; none: the harness's fake rooms stand in for its rooms.
    std::function<std::unique_ptr<MediaClient>()> newMediaClient;
    // The program's wait for the first frame; none: the root does that work as it starts.
    std::function<void(std::function<void()>)> afterFirstFrame;
    QString ann;
    std::unique_ptr<QuilloraApp> app;

    static constexpr const char *kEmail = "ann@example.com";
    static constexpr const char *kPassword = "пароль-1";

    RootHarness()
    {
        // The root's diagnostics records go to the profile, never the tester's own folder.
        setDiagnosticDirectory([root = profile.path()] { return root; });
        ann = authState.addAccount(QString::fromLatin1(kEmail), QString::fromUtf8(kPassword),
                                   QStringLiteral("Анна"));
        authState.addWorkspace(QStringLiteral("w1"), QStringLiteral("Команда"));
        authState.addWorkspace(QStringLiteral("w2"), QStringLiteral("Второе"));
        authState.addMembership(ann, QStringLiteral("w1"), QStringLiteral("owner"));
        authState.addMembership(ann, QStringLiteral("w2"), QStringLiteral("member"));
        usersState.addUser(ann, QStringLiteral("Анна"), QString::fromLatin1(kEmail));
        usersState.addUser(QStringLiteral("u2"), QStringLiteral("Борис"));
        chatsState.addChat(QStringLiteral("g1"), QStringLiteral("group"), QStringLiteral("Команда"),
                           {{ann, QStringLiteral("Анна"), QStringLiteral("owner")},
                            {QStringLiteral("u2"), QStringLiteral("Борис")}});
        messagesState.addChat(QStringLiteral("g1"), {ann, QStringLiteral("u2")});
        gazebosState.accountId = ann;
        makeApp();
    }
    ~RootHarness()
    {
        dropApp();
        setDiagnosticDirectory({});
    }

    // The lines of the diagnostics log so far.
    QList<QByteArray> diagnostics() const
    {
        QFile log(profile.filePath(QLatin1String(kDiagnosticLogName)));
        return log.open(QIODevice::ReadOnly) ? log.readAll().trimmed().split('\n') : QList<QByteArray>();
    }

    void makeApp()
    {
        app = std::make_unique<QuilloraApp>(AppEnvironment{
            .clock = clock,
            .paths = paths,
            .cacheLocator = databaseLocator(paths),
            .preferences = preferences,
            .secureStore = secureStore,
            .lifecycle = lifecycle,
            .incomingLinks = links,
            .soundOutput = sounds,
            .overlays = overlays,
            .pages = pages,
            .serverBaseUrl = server.baseUrl(),
            .socketUrl = {},
            .inviteWebDomain = QStringLiteral("quillora.example"),
            .updateFeedUrl = updateFeedUrl,
            .updatePublicKey = {},
            .newHttpClient = {},
            .realtimeEnvironment =
                [] {
                    RealtimeEnvironment environment;
                    environment.transport = std::make_unique<QtSocketTransport>();
                    return environment;
                },
            .newIdleSource = {},
            .newPowerSource = {},
            .hostMessenger = hostMessenger,
            .newMediaClient = newMediaClient,
            .newMediaRoomFactory =
                newMediaClient ? std::function<std::unique_ptr<GazeboMediaRoomFactory>()>()
                               : [this]() -> std::unique_ptr<GazeboMediaRoomFactory> {
                return std::make_unique<SharedRoomFactory>(rooms);
            },
            .newMediaHardware = [] { return std::make_unique<FakeMediaHardware>(); },
            .afterFirstFrame = afterFirstFrame,
        });
    }
    // Shuts the root down as the program does at exit (a running call is left first) and lets
    // what it left behind finish (the cache stays on disk).
    void dropApp()
    {
        if (!app)
            return;
        if (auto database = openedCache())
            test::waitFor(database->close());
        test::waitFor(app->shutDown());
        app.reset();
        drainEventLoop();
        // What the root released with deleteLater outside any event delivery (its replies, its
        // sockets) is only deleted on request while no event loop runs: without this it stayed
        // to the process's end, as work of the network thread still open.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    std::shared_ptr<CacheDatabase> openedCache() { return test::waitFor(app->cache()); }

    AuthStatus status() const { return app->auth().status(); }

    // Starts the root and signs Ann in with her password; waits until her account cache and
    // outbox are attached.
    void signIn()
    {
        app->start();
        ASSERT_TRUE(runUntil([&] { return status() == AuthStatus::Unauthenticated; }));
        test::waitFor(app->auth().signInWithPassword(QString::fromLatin1(kEmail),
                                                     QString::fromUtf8(kPassword)));
        ASSERT_EQ(status(), AuthStatus::Authenticated);
        ASSERT_TRUE(waitAttached(QStringLiteral("w1")));
    }

    bool waitAttached(const QString &workspaceId)
    {
        const QString key = CacheDatabase::accountKey(workspaceId, ann);
        return runUntil([&] {
            return app->attachedAccountKey() == key && app->outboxRuntime()
                   && app->outboxRuntime()->partition().workspaceId == workspaceId
                   && !app->runningAttach();
        });
    }

    // Rows of a table that belong to Ann (by user id or by an account key of hers).
    int rowsOf(const QString &sql, const std::vector<SqlValue> &values = {})
    {
        auto database = openedCache();
        return test::waitFor(database->database()->run([sql, values](SqliteConnection &c) {
            return int(c.query(sql, values).size());
        }));
    }
    int accountRows() { return rowsOf(QStringLiteral("SELECT 1 FROM accounts WHERE user_id = ?"), {ann}); }
    int cachedChatRows()
    {
        return rowsOf(QStringLiteral("SELECT 1 FROM chats WHERE account_key LIKE ?"),
                      {QStringLiteral("%:") + ann});
    }
    int partitionRows()
    {
        return rowsOf(QStringLiteral("SELECT 1 FROM outbox_partitions"));
    }
    int operationRows()
    {
        return rowsOf(QStringLiteral("SELECT 1 FROM durable_outbox_operations"));
    }
};

} // namespace quillora::test
