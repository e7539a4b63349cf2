// The local demo workspace server: the loopback fake server of the tests, seeded with a small
// workspace, run as a program of its own. It prints its address as one line
// "QUILLORA_SERVER_URL=http://127.0.0.1:<port>" once it listens and serves until it is stopped.
// The demo account's e-mail and password come from the environment (QUILLORA_DEMO_EMAIL,
// QUILLORA_DEMO_PASSWORD); scripts/run --demo and the end-to-end flows set both.
//
//   quillora_demo_server [--seed NAME] [--test-hooks]
//
// --seed picks the workspace it starts with (demo_workspace.h; "default" when absent);
// --test-hooks adds the /_test/ routes through which an end-to-end flow reads and steers it
// (demo_test_hooks.h). The default seed also starts the loopback media server with a gazebo
// where a headless participant speaks (demo_call.h): without --test-hooks unless
// QUILLORA_DEMO_CALLS=0, with them only when QUILLORA_DEMO_CALLS=1; with the hooks,
// GET /_test/media then answers the media server's rooms.

#include "core/time/clock.h"
#include "demo_call.h"
#include "demo_test_hooks.h"
#include "demo_workspace.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

#include "test_media_server.h"

int main(int argc, char **argv)
{
    using namespace quillora;
    using namespace quillora::test;

    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption seedOption(
        QStringLiteral("seed"),
        QStringLiteral("The workspace to start with: %1.").arg(demoSeedNames().join(u", ")),
        QStringLiteral("NAME"), QStringLiteral("default"));
    const QCommandLineOption hooksOption(
        QStringLiteral("test-hooks"),
        QStringLiteral("Serve the /_test/ routes that end-to-end flows read and steer."));
    parser.addOptions({seedOption, hooksOption});
    parser.process(app);

    const QString email =
        qEnvironmentVariable("QUILLORA_DEMO_EMAIL", QStringLiteral("anna@quillora.local"));
    const QString password = qEnvironmentVariable("QUILLORA_DEMO_PASSWORD");
    QTextStream err(stderr);
    if (password.isEmpty()) {
        err << "QUILLORA_DEMO_PASSWORD is not set\n";
        return 2;
    }
    SystemClock clock;
    FakeWorkspaceServer server;
    if (server.port() == 0)
        return 1;
    DemoWorkspace demo = installDemoRoutes(server, clock);
    if (!seedDemo(demo, parser.value(seedOption), email, password)) {
        err << "unknown seed " << parser.value(seedOption) << "; known: "
            << demoSeedNames().join(u", ") << '\n';
        return 2;
    }
    if (parser.isSet(hooksOption))
        installDemoTestHooks(demo);
    // The demo workspace's call on the default seed: on for a person's demo, on for the flows
    // only when they ask (QUILLORA_DEMO_CALLS=1), off with QUILLORA_DEMO_CALLS=0.
    const QString calls = qEnvironmentVariable("QUILLORA_DEMO_CALLS");
    const bool withCalls = calls.isEmpty() ? !parser.isSet(hooksOption) : calls == u"1";
    std::unique_ptr<TestMediaServer> media;
    if (parser.value(seedOption) == QLatin1String("default") && withCalls) {
        media = startDemoCall(demo);
        if (!media)
            err << "the demo media server did not start; calls stay unavailable\n";
        // What the media server holds (its rooms, each participant's tracks and their mutes),
        // for a flow to check what a call published.
        if (media && parser.isSet(hooksOption))
            server.on("GET", QStringLiteral("/_test/media"), [&media](const FakeRequest &) {
                Json state = media->state();
                // The end of what it wrote to its standard error, for a flow's failure message.
                if (state.is_object())
                    state["errors"] = media->errors().right(4000).toStdString();
                return FakeResponse::json(state);
            });
    }
    QTextStream out(stdout);
    out << "QUILLORA_SERVER_URL=" << server.baseUrl().toString() << Qt::endl;
    return app.exec();
}
