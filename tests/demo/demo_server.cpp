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
// (demo_test_hooks.h).

#include "core/time/clock.h"
#include "demo_test_hooks.h"
#include "demo_workspace.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

using namespace quillora;
using namespace quillora::test;

int main(int argc, char **argv)
{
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
    QTextStream out(stdout);
    out << "QUILLORA_SERVER_URL=" << server.baseUrl().toString() << Qt::endl;
    return app.exec();
}
