// The engine interface of the application library (quillora_engine.h): the host program
// creates the application with its entry arguments, adopts the application's window as its
// view, and talks to it over named channels; destroying the engine runs the application's
// orderly shutdown. One engine at a time, on the thread that created it; nothing here lets an
// exception reach the host.

#define QUILLORA_ENGINE_IMPLEMENTATION
#include "quillora_engine.h"

#include "app/bootstrap.h"
#include "app/engine/engine_messenger.h"
#include "app/engine/engine_view.h"
#include "app/launch_options.h"

#include <QCoroTask>
#include <QGuiApplication>
#include <QPointer>
#include <QQuickWindow>
#include <QTextStream>

#include <cstdio>
#include <memory>
#include <optional>

struct QuilloraEngine {
    // The toolkit's application object, when the host had none (it never has on Windows).
    std::unique_ptr<QGuiApplication> ownApplication;
    std::unique_ptr<quillora::EngineMessenger> messenger;
    quillora::Completer<int> ended;
    std::optional<QCoro::Task<int>> session;
    QPointer<QQuickWindow> window;
    std::unique_ptr<quillora::EngineView> view;
};

namespace {

using namespace quillora;

QuilloraEngine *g_engine = nullptr;

// The toolkit reads its own options from the command line it is given: it gets only a program
// name, so nothing the host passes on (a link among it) reaches them.
int g_toolkitArgumentCount = 1;
char g_programName[] = "quillora";
char *g_toolkitArguments[] = {g_programName, nullptr};

void report(const char *what)
{
    QTextStream(stderr) << "[engine] " << what << Qt::endl;
}

// Ends the run and waits for its shutdown; the engine object itself stays.
void finish(QuilloraEngine &engine)
{
    engine.view.reset();
    if (engine.messenger)
        engine.messenger->close();
    engine.ended.complete(0);
    if (engine.session)
        QCoro::waitFor(std::move(*engine.session));
    engine.session.reset();
    engine.messenger.reset();
    engine.ownApplication.reset();
}

QStringList entryArguments(const QuilloraEngineConfig &config)
{
    QStringList arguments;
    for (int i = 0; i < config.argument_count; ++i)
        arguments.append(QString::fromUtf8(config.arguments[i] ? config.arguments[i] : ""));
    return arguments;
}

QuilloraEngine *create(const QuilloraEngineConfig &config)
{
    auto engine = std::make_unique<QuilloraEngine>();
    if (!QCoreApplication::instance())
        engine->ownApplication =
            std::make_unique<QGuiApplication>(g_toolkitArgumentCount, g_toolkitArguments);
    else if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return nullptr;
    engine->messenger = std::make_unique<EngineMessenger>();
    QuilloraEngine *self = engine.get();
    engine->session.emplace(runSession(
        LaunchOptions::forHost(entryArguments(config)),
        ApplicationHost{.messenger = engine->messenger.get(),
                        .adoptView = [self](QQuickWindow &window) { self->window = &window; },
                        .ended = engine->ended.future()}));
    if (engine->session->isReady() || !engine->window) {
        report("the application could not start");
        finish(*engine);
        return nullptr;
    }
    const qreal ratio = engine->window->devicePixelRatio();
    if (config.width > 0 && config.height > 0)
        engine->window->resize(qRound(config.width / ratio), qRound(config.height / ratio));
    engine->view = std::make_unique<EngineView>(*engine->window);
    return engine.release();
}

} // namespace

extern "C" {

int quillora_engine_abi_version(void)
{
    return QUILLORA_ENGINE_ABI_VERSION;
}

QuilloraEngine *quillora_engine_create(const QuilloraEngineConfig *config)
{
    if (!config || config->struct_size < sizeof(QuilloraEngineConfig) || g_engine
        || config->argument_count < 0 || (config->argument_count > 0 && !config->arguments)) {
        return nullptr;
    }
    try {
        g_engine = create(*config);
    } catch (const std::exception &error) {
        report(error.what());
        g_engine = nullptr;
    }
    return g_engine;
}

void quillora_engine_destroy(QuilloraEngine *engine)
{
    if (!engine)
        return;
    try {
        finish(*engine);
    } catch (const std::exception &error) {
        report(error.what());
    }
    if (g_engine == engine)
        g_engine = nullptr;
    delete engine;
}

void *quillora_engine_view_window(QuilloraEngine *engine)
{
    return engine && engine->view ? engine->view->nativeWindow() : nullptr;
}

void quillora_engine_set_next_frame_callback(QuilloraEngine *engine, QuilloraFrameCallback callback,
                                             void *user_data)
{
    if (engine && engine->view)
        engine->view->setNextFrameCallback(callback, user_data);
}

void quillora_engine_force_redraw(QuilloraEngine *engine)
{
    if (engine && engine->view)
        engine->view->forceRedraw();
}

void quillora_engine_set_message_handler(QuilloraEngine *engine, QuilloraMessageHandler handler,
                                         void *user_data)
{
    if (engine && engine->messenger)
        engine->messenger->setHostHandler(handler, user_data);
}

int quillora_engine_post_message(QuilloraEngine *engine, const char *channel, const uint8_t *message,
                                 size_t message_size, QuilloraReplyCallback on_reply, void *user_data)
{
    if (!engine || !engine->messenger || !channel || (!message && message_size > 0))
        return 0;
    try {
        const QByteArray bytes(reinterpret_cast<const char *>(message),
                               static_cast<qsizetype>(message_size));
        return engine->messenger->post(QString::fromUtf8(channel), bytes, on_reply, user_data) ? 1
                                                                                                : 0;
    } catch (const std::exception &error) {
        report(error.what());
        return 0;
    }
}

void quillora_engine_send_reply(QuilloraReply *reply, const uint8_t *data, size_t data_size)
{
    const QByteArray answer = data ? QByteArray(reinterpret_cast<const char *>(data),
                                                static_cast<qsizetype>(data_size))
                                   : QByteArray();
    EngineMessenger::answer(reply, answer);
}

int quillora_engine_handle_window_message(QuilloraEngine *, void *, uint32_t, uintptr_t, intptr_t,
                                          intptr_t *)
{
    // The toolkit's own windows take their messages from the message loop directly.
    return 0;
}

void quillora_engine_reload_system_fonts(QuilloraEngine *)
{
    // The toolkit's platform font database follows the system's font changes by itself.
}

void quillora_engine_resync_output_streams(void)
{
#if defined(_WIN32)
    // The host attached a console after the library was loaded.
    std::freopen("CONOUT$", "w", stdout);
    std::freopen("CONOUT$", "w", stderr);
#endif
}

} // extern "C"
