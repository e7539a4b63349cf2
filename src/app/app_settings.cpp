#include "app/app_settings.h"

#include "core/net/clear_text_policy.h"

#include <QDir>
#include <QSettings>

namespace quillora {

namespace {

QString firstOf(const QString &commandLine, const char *environment, const QSettings *file,
                const QString &key)
{
    if (!commandLine.isEmpty())
        return commandLine;
    const QString fromEnvironment = qEnvironmentVariable(environment);
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    return file ? file->value(key).toString() : QString();
}

} // namespace

AppSettings AppSettings::read(const AppPaths &paths, const QString &serverFromCommandLine)
{
    std::unique_ptr<QSettings> file;
    if (paths.applicationSupport())
        file = std::make_unique<QSettings>(
            QDir(*paths.applicationSupport()).filePath(QStringLiteral("deployment.ini")),
            QSettings::IniFormat);
    AppSettings settings;
    settings.serverUrl = QUrl(firstOf(serverFromCommandLine, "QUILLORA_SERVER_URL", file.get(),
                                      QStringLiteral("server/url")));
    if (refusesClearText(settings.serverUrl))
        settings.serverProblem = kClearTextServerRefused;
    settings.inviteDomain =
        firstOf({}, "QUILLORA_INVITE_DOMAIN", file.get(), QStringLiteral("invites/domain"));
    settings.updateFeedUrl =
        firstOf({}, "QUILLORA_UPDATE_FEED", file.get(), QStringLiteral("updates/feedUrl"));
    settings.updatePublicKey =
        firstOf({}, "QUILLORA_UPDATE_KEY", file.get(), QStringLiteral("updates/publicKey"));
    return settings;
}

} // namespace quillora
