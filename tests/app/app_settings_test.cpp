// The deployment settings: where the server address comes from, and that the updater's feed and
// key come only from places the machine's administrator controls, and only over https; plain http
// to the server is taken only for this computer itself.

#include "app/app_settings.h"
#include "temp_dir.h"

#include <QHash>
#include <QSettings>

#include <gtest/gtest.h>

using namespace quillora;

namespace {

// The settings sources of one test case: INI files in a temporary folder and an in-memory table in
// place of the process environment. It has to outlive the DeploymentSources it hands out, because
// their environment lookup captures `this`.
struct SettingsSources {
    test::TempDir folder;
    QHash<QString, QString> environment;

    // Values can be read through the returned object at once, without a sync(). Use a different
    // name for each source: two QSettings on one file would share their values.
    std::shared_ptr<QSettings> file(const QString &name, const QHash<QString, QString> &values)
    {
        auto settings = std::make_shared<QSettings>(folder.filePath(name), QSettings::IniFormat);
        // The slash in a key separates group and name, so "server/url" becomes `url` under
        // [server].
        for (auto it = values.begin(); it != values.end(); ++it)
            settings->setValue(it.key(), it.value());
        return settings;
    }
    DeploymentSources sources()
    {
        DeploymentSources sources;
        // The table is searched at each call, so a variable inserted after sources() still counts.
        // A name that is not in it gives a null QString, as an unset variable.
        sources.environment = [this](const char *name) { return environment.value(QString::fromLatin1(name)); };
        return sources;
    }
};

// The person's, machine and install files all use these same two names, so only the values tell
// which file was read.
const QString kFeedKey = QStringLiteral("updates/feedUrl");
const QString kKeyKey = QStringLiteral("updates/publicKey");

} // namespace

// Sources are added from the weakest to the strongest and the settings derived anew each time. The
// weaker ones stay in place, so every step proves an override and not just a fallback.
TEST(AppSettings, TheServerComesFromTheCommandLineThenTheEnvironmentThenThePersonsFile)
{
    SettingsSources s;
    DeploymentSources sources = s.sources();
    sources.userFile = s.file("user.ini", {{"server/url", "https://file.example"},
                                           {"invites/domain", "file.example"}});
    EXPECT_EQ(AppSettings::from(sources).serverUrl, QUrl("https://file.example"));
    EXPECT_EQ(AppSettings::from(sources).inviteDomain, "file.example");
    s.environment.insert("QUILLORA_SERVER_URL", "https://environment.example");
    EXPECT_EQ(AppSettings::from(sources).serverUrl, QUrl("https://environment.example"));
    sources.serverFromCommandLine = "https://command-line.example";
    EXPECT_EQ(AppSettings::from(sources).serverUrl, QUrl("https://command-line.example"));
}

// Each source carries its own feed and key, so the result shows where it came from. Both are
// expected from the same source: a feed from one place with a key from another would fail the
// case.
TEST(AppSettings, TheUpdateFeedComesOnlyFromTrustedPlacesAndOnlyOverHttps)
{
    const QString personal = "https://elsewhere.example/feed.xml";
    const QString machine = "https://updates.example/machine.xml";
    const QString installed = "https://updates.example/installed.xml";
    const QString environment = "https://localhost.example/dev.xml";
    struct Case {
        const char *name;
        bool developmentBuild;
        bool inEnvironment;
        // Without a value the source is not set at all, which differs from a file that lacks the
        // feed.
        std::optional<QString> machineFeed;
        std::optional<QString> installFeed;
        QString feed;
        QString key;
    };
    // Empty results mean that no feed is accepted. In the fourth row the environment, machine and
    // install folder all name one: a release build skips the first and takes machine.xml with
    // "machine-key". In the seventh, "install-key" is present but has to vanish together with its
    // http feed. The last address has no scheme, so it is not https either.
    const Case cases[] = {
        {"the person's own file alone names nothing", false, false, std::nullopt, std::nullopt, "", ""},
        {"a release build ignores the environment", false, true, std::nullopt, std::nullopt, "", ""},
        {"the install folder", false, true, std::nullopt, installed, installed, "install-key"},
        {"the machine-wide configuration first", false, true, machine, installed, machine, "machine-key"},
        {"a development build lets the environment name it", true, true, machine, installed, environment,
         "environment-key"},
        {"a development build without it reads the trusted places", true, false, std::nullopt, installed,
         installed, "install-key"},
        {"a plain http feed is refused with its key", false, false, std::nullopt,
         "http://updates.example/feed.xml", "", ""},
        {"so is one that is no address at all", false, false, "updates.example/feed.xml", std::nullopt, "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Fresh for each row, so no file or variable of an earlier case carries over.
        SettingsSources s;
        if (c.inEnvironment) {
            s.environment.insert("QUILLORA_UPDATE_FEED", environment);
            s.environment.insert("QUILLORA_UPDATE_KEY", "environment-key");
        }
        DeploymentSources sources = s.sources();
        sources.developmentBuild = c.developmentBuild;
        // Present in every row, so each one also checks that the person's own file never supplies
        // the feed or the key.
        sources.userFile = s.file("user.ini", {{kFeedKey, personal}, {kKeyKey, "personal-key"}});
        if (c.machineFeed)
            sources.machine = s.file("machine.ini", {{kFeedKey, *c.machineFeed}, {kKeyKey, "machine-key"}});
        if (c.installFeed)
            sources.installFile = s.file("install.ini", {{kFeedKey, *c.installFeed}, {kKeyKey, "install-key"}});
        const AppSettings settings = AppSettings::from(sources);
        EXPECT_EQ(settings.updateFeedUrl, c.feed);
        EXPECT_EQ(settings.updatePublicKey, c.key);
    }
}

TEST(AppSettings, PlainHttpToAnotherComputerIsRefusedWithTheReason)
{
    struct Case {
        const char *address;
        bool refused;
    };
    const Case cases[] = {
        {"https://workspace.example", false},
        {"http://127.0.0.1:8080", false},
        {"http://localhost:8080", false},
        {"http://workspace.example", true},
        {"HTTP://10.0.0.5:8080", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.address);
        SettingsSources s;
        DeploymentSources sources = s.sources();
        sources.serverFromCommandLine = QString::fromLatin1(c.address);
        const AppSettings settings = AppSettings::from(sources);
        // A refused address is still reported as given; the refusal shows only in serverProblem,
        // which is empty for an accepted one.
        EXPECT_EQ(settings.serverUrl, QUrl(QString::fromLatin1(c.address)));
        EXPECT_EQ(settings.serverProblem,
                  c.refused ? QStringLiteral(
                                  "Сервер указан без шифрования (http). Укажите адрес https://")
                            : QString());
    }
}
