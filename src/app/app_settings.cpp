/*
 * Gathers a run's deployment values from their sources and settles each into one plain result.
 * `read` does the platform work, opening the settings files and wrapping the environment, then
 * hands them to `from`, which decides using nothing but the sources it is given. The server
 * address and invite domain go through `firstOf`, while the update feed and key take a separate
 * path that leaves out the command line and the user file.
 */
#include "app/app_settings.h"

#include "core/net/clear_text_policy.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QSettings>


namespace quillora {

namespace {

const QString kFileName = QStringLiteral("deployment.ini");

QString valueIn(const std::shared_ptr<QSettings> &settings, const QString &key)
{
    return settings ? settings->value(key).toString() : QString();
}

// An empty value counts as not given: with no command line value, "A" in the environment and "B"
// in the file, the result is "A".
QString firstOf(const QString &commandLine, const QString &fromEnvironment,
                const std::shared_ptr<QSettings> &file, const QString &key)
{
    if (!commandLine.isEmpty())
        return commandLine;
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    return valueIn(file, key);
}

// The feed and the key of the first trusted place that names a feed.
std::pair<QString, QString> updateSettings(const DeploymentSources &sources)
{
    const QString feedKey = QStringLiteral("updates/feedUrl");
    const QString keyKey = QStringLiteral("updates/publicKey");
    if (sources.developmentBuild && sources.environment) {
        const QString feed = sources.environment("QUILLORA_UPDATE_FEED");
        if (!feed.isEmpty())
            return {feed, sources.environment("QUILLORA_UPDATE_KEY")};
    }
    // Feed and key come from the same place as a pair. If the machine settings name a feed but no
    // key, the key stays empty even when the install file has one.
    for (const std::shared_ptr<QSettings> &trusted : {sources.machine, sources.installFile}) {
        const QString feed = valueIn(trusted, feedKey);
        if (!feed.isEmpty())
            return {feed, valueIn(trusted, keyKey)};
    }
    return {};
}

} // namespace

AppSettings AppSettings::from(const DeploymentSources &sources)
{
    const auto environment = [&sources](const char *name) {
        return sources.environment ? sources.environment(name) : QString();
    };
    AppSettings settings;
    settings.serverUrl = QUrl(firstOf(sources.serverFromCommandLine, environment("QUILLORA_SERVER_URL"),
                                      sources.userFile, QStringLiteral("server/url")));
    if (refusesClearText(settings.serverUrl))
        settings.serverProblem = kClearTextServerRefused;
    settings.inviteDomain = firstOf({}, environment("QUILLORA_INVITE_DOMAIN"), sources.userFile,
                                    QStringLiteral("invites/domain"));
    auto [feed, key] = updateSettings(sources);
    // Strict parsing leaves a malformed address without a scheme, so it is refused like plain
    // http. The key is cleared along with the feed.
    if (!feed.isEmpty() && QUrl(feed, QUrl::StrictMode).scheme() != u"https") {
        // The feed's address is a deployment setting, not a secret.
        qWarning().noquote() << "the update feed" << feed << "is not https: the updater stays off";
        feed.clear();
        key.clear();
    }
    settings.updateFeedUrl = feed;
    settings.updatePublicKey = key;
    return settings;
}

AppSettings AppSettings::read(const AppPaths &paths, const QString &serverFromCommandLine)
{
    DeploymentSources sources;
    sources.serverFromCommandLine = serverFromCommandLine;
    sources.environment = [](const char *name) { return qEnvironmentVariable(name); };
    // Without a support folder `userFile` stays null, which `valueIn` reads as empty.
    if (paths.applicationSupport())
        sources.userFile = std::make_shared<QSettings>(
            QDir(*paths.applicationSupport()).filePath(kFileName), QSettings::IniFormat);
    // `applicationDirPath` needs the application object, so it must exist before this call.
    sources.installFile = std::make_shared<QSettings>(
        QDir(QCoreApplication::applicationDirPath()).filePath(kFileName), QSettings::IniFormat);
    sources.machine = std::make_shared<QSettings>(QSettings::NativeFormat, QSettings::SystemScope,
                                                  QStringLiteral("Quillora"), QStringLiteral("Quillora"));
#if defined(QUILLORA_DEVELOPMENT_BUILD)
    sources.developmentBuild = true;
#endif
    return from(sources);
}

} // namespace quillora
