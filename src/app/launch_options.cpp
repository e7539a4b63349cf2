/*
 * Turns an argument list into LaunchOptions in two passes. EntryArguments first separates a link
 * from the options, then a QCommandLineParser reads whatever options are left. The launcher and a
 * hosted run share the option definitions and the link handling, but differ in which options they
 * register and in how they treat errors.
 */
#include "app/launch_options.h"

#include "app/entry_arguments.h"

#include <QCommandLineParser>

namespace quillora {

namespace {

// A third argument, the value's name, makes an option take a value; those without one, such as
// kDemo, are plain flags.
const QCommandLineOption kServer(QStringLiteral("server"),
                                 QStringLiteral("The workspace server's address."),
                                 QStringLiteral("URL"));
const QCommandLineOption kProfile(QStringLiteral("profile"),
                                  QStringLiteral("Keep this run's data under DIR."),
                                  QStringLiteral("DIR"));
const QCommandLineOption kDemo(
    QStringLiteral("demo"),
    QStringLiteral("Run against the local demo server: secrets stay in memory, and the demo "
                   "account from QUILLORA_DEMO_EMAIL/QUILLORA_DEMO_PASSWORD signs in."));
const QCommandLineOption kScreenshot(QStringLiteral("screenshot"),
                                     QStringLiteral("Save the first drawn frame to FILE and quit."),
                                     QStringLiteral("FILE"));
const QCommandLineOption kGallery(QStringLiteral("gallery"),
                                  QStringLiteral("Show the UI kit in both themes."));
const QCommandLineOption kOpen(
    QStringLiteral("open"),
    QStringLiteral("With --demo: open this place of the home once signed in (chat:<title>, "
                   "archive, ...); with --screenshot, the picture is taken once it is drawn."),
    QStringLiteral("TARGET"));
const QCommandLineOption kConfiguredServer(
    QStringLiteral("configured-server"),
    QStringLiteral("Print the workspace server's address this run would use (--server, "
                   "QUILLORA_SERVER_URL or deployment.ini; an empty line when none) and quit."));

LaunchOptions withLink(const EntryArguments &entry)
{
    LaunchOptions options;
    // StrictMode does not repair a malformed link: the QUrl comes out invalid, yet the optional is
    // set. Code that uses the link has to check isValid() as well as its presence.
    if (entry.link)
        options.link = QUrl(*entry.link, QUrl::StrictMode);
    options.ignoredArguments = entry.ignored;
    return options;
}

} // namespace

LaunchOptions LaunchOptions::forLauncher(const QStringList &commandLine)
{
    // constFirst() must not be called on an empty list; mid(1) below copes with one and gives an
    // empty list.
    const QString program = commandLine.isEmpty() ? QString() : commandLine.constFirst();
    const EntryArguments entry = EntryArguments::from(commandLine.mid(1));
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOptions({kScreenshot, kGallery, kServer, kProfile, kDemo, kOpen, kConfiguredServer});
    // The program name is put back in front because the parser skips the first element; without it
    // the first real option would be lost.
    parser.process(QStringList(program) + entry.options);
    LaunchOptions options = withLink(entry);
    options.screenshot = parser.value(kScreenshot);
    options.gallery = parser.isSet(kGallery);
    options.server = parser.value(kServer);
    options.profile = parser.value(kProfile);
    options.demo = parser.isSet(kDemo);
    options.open = parser.value(kOpen);
    options.configuredServer = parser.isSet(kConfiguredServer);
    return options;
}

LaunchOptions LaunchOptions::forHost(const QStringList &arguments)
{
    const EntryArguments entry = EntryArguments::from(arguments);
    QCommandLineParser parser;
    // There is no help option here, and parse() reports an error through its result, where
    // process() would exit the host's process.
    parser.addOptions({kServer, kProfile, kDemo});
    // A malformed argument list still gives whatever options it holds.
    (void)parser.parse(QStringList(QStringLiteral("quillora")) + entry.options);
    // The fields not set below keep their defaults, so a hosted run has no screenshot, gallery or
    // open target.
    LaunchOptions options = withLink(entry);
    options.server = parser.value(kServer);
    options.profile = parser.value(kProfile);
    options.demo = parser.isSet(kDemo);
    return options;
}

} // namespace quillora
