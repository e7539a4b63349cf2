#pragma once
// The deployment settings of a run: the workspace server's address and the other values a
// deployment chooses. They live outside the source tree and are empty by default:
//   1. the command line: --server URL
//   2. the environment: QUILLORA_SERVER_URL, QUILLORA_INVITE_DOMAIN, QUILLORA_UPDATE_FEED,
//      QUILLORA_UPDATE_KEY
//   3. the file "deployment.ini" in the application-support folder, keys "server/url",
//      "invites/domain", "updates/feedUrl", "updates/publicKey"
// The first source that gives a value wins. Nothing secret is compiled in.

#include "core/platform/app_paths.h"

#include <QString>
#include <QUrl>

namespace quillora {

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
};

} // namespace quillora
