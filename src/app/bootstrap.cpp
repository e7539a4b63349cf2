#include "app/bootstrap.h"

#include "core/platform/desktop_url_opener.h"

#include "app/accessibility_settings.h"
#include "app/app_scope.h"
#include "app/app_services.h"
#include "app/app_settings.h"
#include "app/gallery.h"
#include "app/launch_options.h"
#include "app/russian_locale.h"
#include "app/open/open_target_runner.h"
#include "app/process_secure_store.h"
#include "app/deferred_media.h"
#include "app/demo_file_dialog.h"
#include "app/demo_microphone.h"
#include "app/product_media_client.h"
#include "app/root/asset_licences.h"
#include "app/root/quillora_app.h"
#include "app/route_page_preload.h"
#include "app/startup_warm_up.h"
#include "app/text_warm_up.h"
#include "app/window_screenshot.h"
#include "core/async/spawn.h"
#include "core/diagnostics/diagnostic_log.h"
#include "core/platform/keychain_secure_store.h"
#include "core/platform/qt_app_lifecycle.h"
#include "core/platform/qt_platform_brightness.h"
#include "core/platform/platform_screen_reader.h"
#include "core/platform/qt_platform_motion.h"
#include "core/platform/settings_preferences.h"
#include "ui/kit/overlay_host.h"
#include "ui/kit/page_stack_host.h"
#include "ui/kit/qml_types/app_theme.h"
#include "ui/kit/qml_types/ui_kit.h"
#include "features/attachments/data/attachment_clipboard.h"
#include "features/attachments/presentation/attachments_scope.h"
#include "features/attachments/presentation/attachment_image_provider.h"
#include "features/attachments/presentation/avatar_image_provider.h"
#include "features/gazebos/presentation/call/qml_types/capture_thumbnail_images.h"
#include "features/attachments/presentation/gif_preview_item.h"
#include "features/attachments/presentation/gif_scope.h"
#include "features/attachments/presentation/qml_types/attachment_views.h"
#include "features/attachments/presentation/quick_file_dialog.h"
#include "features/auth/data/auth_repository.h"
#include "features/chats/presentation/chat_list_model.h"
#include "features/home/presentation/home_view_model.h"
#include "features/notifications/data/audio_sound_output.h"
#include "features/realtime/data/network_monitor.h"
#include "features/realtime/data/qt_socket_transport.h"
#include "features/users/data/desktop_presence_sources.h"
#include "features/workspace/data/incoming_link_source.h"
#include "ui/theme/active_theme.h"
#include "ui/theme/theme_controller.h"

#include <QDir>
#include <QEventLoop>
#include <QTimer>
#include <QTextStream>
#include <QGuiApplication>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickWindow>

#include <chrono>
#include <memory>
#include <utility>
#include <vector>

namespace quillora {

namespace {

// How long a quitting run waits for the cache to settle.
constexpr std::chrono::seconds kCacheSettleLimit{10};
// How long a quitting run waits for a running call's leave (its own steps are bounded to 3 s
// each on the clock; this is the backstop).
constexpr std::chrono::seconds kCallLeaveLimit{15};
// How long after the first frame the start-up's freed memory is handed back: time for the first
// route's page to be made and drawn.
constexpr std::chrono::seconds kStartupSettled{2};

// The place `--open` names; none, said on the error stream, when it cannot be opened in this
// run: only a signed-in demo run reaches the home.
std::optional<ResolvedOpenTarget> openTargetOf(const LaunchOptions &options)
{
    QTextStream err(stderr);
    if (!options.demo || options.gallery) {
        err << "--open is only for a demo run (--demo)" << Qt::endl;
        return std::nullopt;
    }
    if (qEnvironmentVariable("QUILLORA_DEMO_EMAIL").isEmpty()
        || qEnvironmentVariable("QUILLORA_DEMO_PASSWORD").isEmpty()) {
        err << "--open needs the demo account signed in (not with --fresh)" << Qt::endl;
        return std::nullopt;
    }
    QString error;
    auto target = OpenTargets::resolve(options.open, &error);
    if (!target)
        err << "--open: " << error << Qt::endl;
    return target;
}

// The screenshot of a signed-in demo run waits until the home page shows its rows.
// `account`: an e-mail of the demo workspace to sign in with instead of the demo person's (an
// `--open` target's); the password is the demo's.
void signInDemoAccount(QuilloraApp &root, const QString &account)
{
    const QString email =
        account.isEmpty() ? qEnvironmentVariable("QUILLORA_DEMO_EMAIL") : account;
    const QString password = qEnvironmentVariable("QUILLORA_DEMO_PASSWORD");
    if (email.isEmpty() || password.isEmpty())
        return;
    auto signIn = [&root, email, password, asked = std::make_shared<bool>(false)] {
        if (*asked || root.auth().status() != AuthStatus::Unauthenticated)
            return;
        *asked = true;
        spawn(root.auth().signInWithPassword(email, password), "demo sign-in");
    };
    QObject::connect(&root.auth(), &AuthRepository::changed, &root, signIn);
    signIn();
}

// Whether the window will draw with the software scene graph, as the run asks for it.
bool softwareSceneGraph()
{
    const QString asked = QQuickWindow::sceneGraphBackend().isEmpty()
        ? qEnvironmentVariable("QT_QUICK_BACKEND")
        : QQuickWindow::sceneGraphBackend();
    return asked == QLatin1String("software");
}

// Ends `loop` once `settling` has completed (or at once, when it already had).
QCoro::Task<> quitWhenSettled(QCoro::Task<> settling, std::shared_ptr<bool> settled,
                              QPointer<QEventLoop> loop)
{
    co_await std::move(settling);
    *settled = true;
    if (loop)
        loop->quit();
}

// Runs the event loop until `settling` has completed or `limit` has passed; false when it was
// still running.
bool settleWithin(QCoro::Task<> settling, std::chrono::seconds limit, const char *what)
{
    QEventLoop loop;
    auto settled = std::make_shared<bool>(false);
    spawn(quitWhenSettled(std::move(settling), settled, &loop), what);
    if (*settled)
        return true;
    QTimer::singleShot(limit, &loop, &QEventLoop::quit);
    loop.exec();
    return *settled;
}

// A call still running when the client quits is left before the root goes: its media room runs
// on the root's media client and the leave signal on its HTTP client. The leave bounds each of
// its steps; this bounds the whole in real time as well.
void shutDown(QuilloraApp &root)
{
    if (!settleWithin(root.shutDown(), kCallLeaveLimit, "leave the call before quitting")) {
        QTextStream(stderr) << "the call was still leaving when the client quit" << Qt::endl;
        root.dispose();
    }
}

// The cache file opens, and the signed-in account attaches to it, on the database's worker. A
// run that quits early (a picture taken as soon as its place is drawn) lets both end before the
// root goes, so neither resumes over a root that is gone. Bounded: a stuck disk does not keep
// the process alive.
void settleCache(QuilloraApp &root)
{
    // The restore of the stored session comes first: its end may start the account's attach.
    if (!settleWithin(root.settleSessionRestore(), kCacheSettleLimit,
                      "restore the session before quitting"))
        QTextStream(stderr) << "the stored session was still being read when the client quit"
                            << Qt::endl;
    if (!settleWithin(root.settleCache(), kCacheSettleLimit, "settle the cache before quitting"))
        QTextStream(stderr) << "the cache was still busy when the client quit" << Qt::endl;
}

} // namespace

int runApplication(int argc, char **argv)
{
    // 1. The toolkit's binding.
    QGuiApplication app(argc, argv);
    // A run that only prints its help ends inside the parsing.
    LaunchOptions options = LaunchOptions::forLauncher(QCoreApplication::arguments());
    Completer<int> ended;
    QCoro::Task<int> session = runSession(
        std::move(options), ApplicationHost{.messenger = nullptr, .adoptView = {}, .ended = ended.future()});
    if (!session.isReady())
        ended.complete(app.exec());
    return QCoro::waitFor(std::move(session));
}

QCoro::Task<int> runSession(LaunchOptions options, ApplicationHost host)
{
    QCoreApplication::setOrganizationName(QStringLiteral("Quillora"));
    QCoreApplication::setApplicationName(QStringLiteral("Quillora"));
    // Russian is the only language of the application: its dates and numbers follow it,
    // whatever the machine's locale.
    useRussianLocale();
    if (options.configuredServer) {
        const AppPaths paths = options.profile.isEmpty() ? AppPaths::standard()
                                                         : AppPaths::underRoot(options.profile);
        QTextStream(stdout) << AppSettings::read(paths, options.server).serverUrl.toString()
                            << Qt::endl;
        co_return 0;
    }
    StartupWarmUp warmUp;
    std::optional<ResolvedOpenTarget> openTarget;
    if (!options.open.isEmpty()) {
        openTarget = openTargetOf(options);
        if (!openTarget)
            co_return 2;
    }

    // Made after the application object, so the folders carry its names; outlives the engine.
    AppServices services(options.profile.isEmpty() ? AppPaths::standard()
                                                   : AppPaths::underRoot(options.profile));
    // The diagnostics log lies beside the run's other data: a profile's run writes into the
    // profile, never into the person's own folder.
    const DiagnosticDirectoryScope diagnostics(services.paths.applicationSupport());

    // 2. The licence of the application's own assets.
    LicenceRegistry licences;
    registerAssetLicences(licences);
    // 3. The push service has no client on this platform: nothing to initialise, and the root
    //    gets neither a push registration nor a push inbox.

    // The bundled fonts are being registered by the warm-up.
    QGuiApplication::setFont(QFont(QStringLiteral("Inter")));
    if (options.gallery) {
        warmUp.waitForFonts();
        co_return runGallery(options.screenshot, services.clock);
    }

    // 4. The sound output, once for the whole run.
    const std::unique_ptr<AudioSoundOutput> soundOutput = AudioSoundOutput::create(services.clock);

    // The theme: the stored mode, the system brightness and the theme in force.
    SettingsPreferences preferences(SettingsPreferences::defaultFilePath(services.paths));
    QtPlatformBrightness platformBrightness;
    QtPlatformMotion platformMotion;
    const std::unique_ptr<PlatformScreenReader> screenReader = createPlatformScreenReader();
    ThemeController themeController(preferences);
    ActiveTheme activeTheme(themeController, platformBrightness, services.clock);
    OverlayHost overlays(services.clock);
    PageStackHost pages;

    const AppSettings settings = AppSettings::read(services.paths, options.server);
    if (!settings.serverProblem.isEmpty())
        QTextStream(stderr) << settings.serverProblem << Qt::endl;
    std::unique_ptr<SecureStore> secureStore;
    if (options.demo)
        secureStore = std::make_unique<ProcessSecureStore>();
    else
        secureStore = std::make_unique<KeychainSecureStore>();
    QtAppLifecycle lifecycle(qGuiApp);
    // The link that started the application; the host hands over the later ones.
    QueuedIncomingLinkSource incomingLinks;
    incomingLinks.setInitialLink(options.link);
    DesktopUrlOpener messageLinks;
    // The platform's connectivity backend is a plug-in that the first screen does not need: the
    // realtime connection follows it once the first frame is drawn and the connection has first
    // started (signed out, it never does).
    std::vector<QPointer<DeferredNetworkMonitor>> networkMonitors;
    bool firstFrameDrawn = false;
    // Work of the root that waits for the first frame (AppEnvironment::afterFirstFrame).
    std::vector<std::function<void()>> firstFrameWork;

    // 5. The root with the sound output, and no push registration or inbox.
    QuilloraApp root(AppEnvironment{
        .clock = services.clock,
        .paths = services.paths,
        .cacheLocator = services.cacheLocator(),
        .preferences = preferences,
        .secureStore = *secureStore,
        .lifecycle = lifecycle,
        .incomingLinks = incomingLinks,
        .soundOutput = *soundOutput,
        .overlays = &overlays,
        .pages = &pages,
        .serverBaseUrl = settings.serverUrl,
        .socketUrl = {},
        .inviteWebDomain = settings.inviteDomain,
        .updateFeedUrl = settings.updateFeedUrl,
        .updatePublicKey = settings.updatePublicKey,
        .newHttpClient = {},
        .realtimeEnvironment =
            [&networkMonitors, &firstFrameDrawn] {
                RealtimeEnvironment environment;
                environment.transport = std::make_unique<QtSocketTransport>();
                auto network = std::make_unique<DeferredNetworkMonitor>();
                if (firstFrameDrawn)
                    network->followWhenWatched(createNetworkMonitor);
                else
                    networkMonitors.emplace_back(network.get());
                environment.network = std::move(network);
                return environment;
            },
        .newIdleSource = [] { return createSystemIdleSource(nullptr); },
        .newPowerSource = [] { return createDesktopPowerSource(nullptr); },
        .hostMessenger = host.messenger,
        // Calls connect to the media server their ticket names.
        // A demo run may speak through a generated voice where the machine has no microphone.
        .newMediaClient = [&services, &options]() -> std::unique_ptr<MediaClient> {
            if (options.demo && qEnvironmentVariable("QUILLORA_DEMO_MICROPHONE") == u"1")
                return std::make_unique<ProductMediaClient>(
                    services.clock, demoMicrophoneEngine(),
                    std::make_unique<DeferredMediaHardware>(
                        [] { return std::make_unique<DemoMicrophoneHardware>(); }));
            return std::make_unique<ProductMediaClient>(services.clock);
        },
        .links = &messageLinks,
        .afterFirstFrame =
            [&firstFrameWork, &firstFrameDrawn](std::function<void()> work) {
                if (firstFrameDrawn)
                    work();
                else
                    firstFrameWork.push_back(std::move(work));
            },
    });
    // The root makes its services in their order; screens' models come after them.
    root.start();
    if (options.demo)
        signInDemoAccount(root, openTarget ? openTarget->target->demoAccount : QString());
    ChatListModel chatRows(root.chats(), services.clock);
    PlatformAttachmentClipboard clipboard(root.clipboardFolder());
    AttachmentsScope attachments(root.attachments(), root.saver(), clipboard,
                                 [&root] { return root.sessionToken(); });

    // The engine lays out text from its first document on.
    warmUp.waitForFonts();
    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    // `--open`: acts on the home the page makes, once it has attached and the list is live.
    std::unique_ptr<OpenTargetRunner> opener;
    if (openTarget) {
        opener = std::make_unique<OpenTargetRunner>(*openTarget, root.chats(), root.directory(),
                                                    services.clock, &overlays, &pages, &root);
        QObject::connect(AppScope::forEngine(engine), &AppScope::homeCreated, opener.get(),
                         &OpenTargetRunner::follow);
        QObject::connect(opener.get(), &OpenTargetRunner::failed, QCoreApplication::instance(), [](const QString &why) {
            QTextStream(stderr) << "--open: " << why << Qt::endl;
            QCoreApplication::exit(3);
        });
    }
    AppTheme::forEngine(engine)->follow(&activeTheme);
    UiKit *kit = UiKit::forEngine(engine);
    kit->setOverlays(&overlays);
    kit->setPages(&pages);
    followAccessibilitySettings(platformMotion, *screenReader, *kit, *overlays.toasts());
    installAvatarImages(engine, &attachments);
    installCaptureThumbnails(engine);
    installAttachmentImages(engine, &attachments);
    AttachmentViews *attachmentViews = AttachmentViews::forEngine(engine);
    attachmentViews->setScope(&attachments);
    attachmentViews->setOverlays(&overlays);
    // The player's copies stay in a folder of this account's own, never the shared one.
    if (const auto &support = services.paths.applicationSupport())
        attachmentViews->setVideo(&services.clock, QDir(*support).filePath(QStringLiteral("video-playback")));
    if (opener) {
        OpenMedia media;
        media.openAlbum = [attachmentViews](QList<Attachment> album, Attachment tapped,
                                            std::function<void(QObject *)> opened) {
            attachmentViews->openAlbum(std::move(album), std::move(tapped), std::move(opened));
        };
        media.staging = root.stagingFolder();
        opener->setMedia(std::move(media));
    }
    // The upload trays' file picker: the toolkit's file dialog over the main window.
    QuickFileDialog fileDialogs(engine, [&engine]() -> QWindow * {
        const QList<QObject *> windows = engine.rootObjects();
        return windows.isEmpty() ? nullptr : qobject_cast<QWindow *>(windows.constFirst());
    });
    // A scripted demo run names the files its dialog answers with (Qt's own dialog picks one).
    const std::unique_ptr<DemoFileDialog> demoFileDialog =
        options.demo ? DemoFileDialog::fromEnvironment() : nullptr;
    root.useFileDialogs(demoFileDialog ? static_cast<FileDialogPort *>(demoFileDialog.get()) : &fileDialogs);
    AppScope::forEngine(engine)->setAttachments(&attachments);
    AppScope::forEngine(engine)->setServerProblem(settings.serverProblem);
    installGifPreviews(engine, &root.attachments());
    root.gifScope().setOverlays(&overlays);
    AppScope::forEngine(engine)->setRoot(&root, &chatRows);

    // 6. Run the application.
    QObject::connect(&engine, &QQmlApplicationEngine::objectCreationFailed, QCoreApplication::instance(),
                     [] { QCoreApplication::exit(1); }, Qt::QueuedConnection);
    // A host shows the window once it has made it its own.
    if (host.adoptView)
        engine.setInitialProperties({{QStringLiteral("visible"), false}});
    const QUrl mainDocument(QStringLiteral("qrc:/Quillora/qml/Main.qml"));
    // The window's document compiles on the engine's loader thread, and after it the page the
    // start most likely turns to. Meanwhile the UI thread takes its events rather than waiting:
    // the stored sign-in, read since the root started, is often known by then, and the window
    // opens on the page it leads to instead of the start-up placeholder. Not under a host: its
    // call to make the engine must not run the application's events, which would send the host
    // messages before it can take them.
    const QQmlComponent compiling(&engine, mainDocument, QQmlComponent::Asynchronous);
    RoutePagePreload routePage(engine, root);
    if (compiling.isLoading() && !host.adoptView) {
        QEventLoop loading;
        QObject::connect(&compiling, &QQmlComponent::statusChanged, &loading, &QEventLoop::quit);
        // One text style a turn, so the loader thread's calls to the UI thread wait little.
        TextWarmUp text(softwareSceneGraph());
        QTimer turns;
        QObject::connect(&turns, &QTimer::timeout, &loading, [&text, &turns] {
            if (!text.next())
                turns.stop();
        });
        turns.start(0);
        loading.exec(QEventLoop::ExcludeUserInputEvents);
    }
    engine.load(mainDocument);
    if (engine.rootObjects().isEmpty())
        co_return 1;

    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().constFirst());
    if (!window)
        co_return 1;
    // For the start-up measurement (bench/startup): the moments of the first frame and of each
    // route's first page.
    if (qEnvironmentVariableIsSet("QUILLORA_REPORT_FIRST_FRAME"))
        reportFrames(*window);
    afterFirstFrame(*window, [&networkMonitors, &firstFrameDrawn, &firstFrameWork] {
        firstFrameDrawn = true;
        for (const QPointer<DeferredNetworkMonitor> &monitor : std::exchange(networkMonitors, {})) {
            if (monitor)
                monitor->followWhenWatched(createNetworkMonitor);
        }
        for (const std::function<void()> &work : std::exchange(firstFrameWork, {}))
            work();
        QTimer::singleShot(kStartupSettled, releaseStartupHeap);
    });
    if (opener) {
        QObject::connect(opener.get(), &OpenTargetRunner::shown, window,
                         [window, file = options.screenshot, target = options.open] {
                             whenDrawn(*window, [window, file, target] {
                                 if (!file.isEmpty())
                                     saveFrameAndQuit(*window, file);
                                 else
                                     QTextStream(stderr) << "opened " << target << Qt::endl;
                             });
                         });
    } else if (!options.screenshot.isEmpty()) {
        saveFirstFrame(*window, options.screenshot);
    }
    if (host.adoptView)
        host.adoptView(*window);
    const int code = co_await host.ended;
    root.useFileDialogs(nullptr);
    shutDown(root);
    settleCache(root);
    co_return code;
}

} // namespace quillora
