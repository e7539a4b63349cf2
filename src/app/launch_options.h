#pragma once
// The options of one run of the application, from the launcher's command line or from the
// entry arguments a host program hands the engine. A start that carries a link takes the link
// alone (EntryArguments).

#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace quillora {

struct LaunchOptions {
    QString screenshot;
    bool gallery = false;
    QString server;
    QString profile;
    bool demo = false;
    QString open;
    // Print the server address this run would use and quit (the launcher alone).
    bool configuredServer = false;
    // The link that started the application, when the start carries one.
    std::optional<QUrl> link;
    // Arguments left out because the start carries a link.
    int ignoredArguments = 0;

    // The launcher's command line, program name first. `--help` and a malformed option end the
    // process, as a command-line program does.
    static LaunchOptions forLauncher(const QStringList &commandLine);
    // A host program's entry arguments (no program name). A hosted run knows only `--server`,
    // `--profile` and `--demo`; anything else is left out and never ends the host's process.
    static LaunchOptions forHost(const QStringList &arguments);
};

} // namespace quillora
