#pragma once
// The deployment settings of a run: the workspace server's address and the other values a
// deployment chooses. They live outside the source tree and are empty by default.
//
// The server address and the web domain of invite links, the first that gives a value:
//   1. the command line: --server URL
//   2. the environment: QUILLORA_SERVER_URL, QUILLORA_INVITE_DOMAIN
//   3. the file "deployment.ini" in the application-support folder, keys "server/url",
//      "invites/domain"
//
// The updater's feed and public key decide what code the updater installs, so they come only
// from places that only the machine's administrator can change:
//   1. the machine-wide configuration (on Windows HKEY_LOCAL_MACHINE\Software\Quillora\Quillora,
//      elsewhere the system's Quillora.conf), keys "updates/feedUrl", "updates/publicKey"
//   2. "deployment.ini" in the install folder (beside the program), the same keys
// never from the person's own folder; the environment (QUILLORA_UPDATE_FEED,
// QUILLORA_UPDATE_KEY) only in a development build, ahead of both. A feed that is not https is
// refused (the updater stays off). Nothing secret is compiled in.

#include "core/platform/app_paths.h"

#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

class QSettings;

namespace quillora {

// Where the settings are read from; the product fills it from the platform (AppSettings::read).
struct DeploymentSources {
    QString serverFromCommandLine;
    // A variable of the process's environment; empty when unset.
    std::function<QString(const char *name)> environment;
    // The person's own deployment.ini (application-support folder); none without one.
    std::shared_ptr<QSettings> userFile;
    // deployment.ini in the install folder, and the machine-wide configuration; none without.
    std::shared_ptr<QSettings> installFile;
    std::shared_ptr<QSettings> machine;
    // A development build reads the update feed and key from the environment as well.
    bool developmentBuild = false;
};

struct AppSettings {
    QUrl serverUrl;
    // Why `serverUrl` may not be used, in the person's words; empty when it may. Plain http is
    // refused but for this computer itself (clear_text_policy.h): every request to such an
    // address is refused too.
    QString serverProblem;
    QString inviteDomain;
    QString updateFeedUrl;
    QString updatePublicKey;

    // Read once at start-up, before the window exists.
    static AppSettings read(const AppPaths &paths, const QString &serverFromCommandLine);
    static AppSettings from(const DeploymentSources &sources);
};

} // namespace quillora
